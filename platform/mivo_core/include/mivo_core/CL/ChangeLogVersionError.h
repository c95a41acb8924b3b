#pragma once

#include <kit/Exceptions.h>

namespace CL {

// A changelog file could not be understood: not a changelog, damaged, cut short,
// or of a layout this program cannot read. The message is a sentence that names
// the file and says why.
class ChangeLogVersionError : public kit::RuntimeError {
public:
    explicit ChangeLogVersionError(const std::string& message);
    ~ChangeLogVersionError() override;
};

} // namespace CL
