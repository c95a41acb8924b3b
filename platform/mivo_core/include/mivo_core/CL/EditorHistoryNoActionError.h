#pragma once

#include <mivo_core/CL/EditorError.h>

namespace CL {

// The editor was asked about, or to undo or redo, an action that does not exist.
class EditorHistoryNoActionError : public EditorError {
public:
    explicit EditorHistoryNoActionError(const std::string& message);
    ~EditorHistoryNoActionError() override;
};

} // namespace CL
