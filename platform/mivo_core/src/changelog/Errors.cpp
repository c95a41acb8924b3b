/*
 * Defines the constructors and defaulted destructors of six exception types. Each passes its
 * message up to kit::RuntimeError, either directly or, for EditorHistoryNoActionError, through
 * EditorError.
 */
#include "mivo_core/CL/ChangeLogVersionError.h"
#include "mivo_core/CL/EditorError.h"
#include "mivo_core/CL/EditorHistoryNoActionError.h"
#include "mivo_core/mivo_ext/NoNextMarker.h"
#include "mivo_core/mivo_ext/ShowEnds.h"

// Out-of-line destructors anchor the type information in this library, so that a
// catch in another library matches.
namespace CL {

EditorError::EditorError(const std::string& message)
    : kit::RuntimeError(message)
{
}
EditorError::~EditorError() = default;
// Built on EditorError, so a handler that catches EditorError also catches this error.
EditorHistoryNoActionError::EditorHistoryNoActionError(const std::string& message)
    : EditorError(message)
{
}
EditorHistoryNoActionError::~EditorHistoryNoActionError() = default;
ChangeLogVersionError::ChangeLogVersionError(const std::string& message)
    : kit::RuntimeError(message)
{
}
ChangeLogVersionError::~ChangeLogVersionError() = default;

} // namespace CL

namespace mivo_ext {

EndOfShow::EndOfShow(const std::string& message)
    : kit::RuntimeError(message)
{
}
EndOfShow::~EndOfShow() = default;
StartOfShow::StartOfShow(const std::string& message)
    : kit::RuntimeError(message)
{
}
StartOfShow::~StartOfShow() = default;
NoNextMarker::NoNextMarker(const std::string& message)
    : kit::RuntimeError(message)
{
}
NoNextMarker::~NoNextMarker() = default;

} // namespace mivo_ext
