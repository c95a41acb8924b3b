#pragma once

#include <kit/Exceptions.h>

namespace CL {

// The editor refused a change; the message is a sentence that says why and can be
// shown to the user. Nothing was changed.
class EditorError : public kit::RuntimeError {
public:
    explicit EditorError(const std::string& message);
    ~EditorError() override;
};

} // namespace CL
