#pragma once

#include <mivo_core/CL/SongGeometry.h>
#include <mivo_core/cmn/MivoEvent.h>

#include <optional>
#include <string>

namespace CL::detail {

// Longest event id the editor accepts, in bytes.
constexpr std::size_t kMaxEventIdBytes = 256;

// Whether the event's id is held to the id rules: an id the editor gives an
// event is; an id the event already had (a changelog written elsewhere may
// hold one the rules refuse) is kept as it is.
enum class IdRules { Check, Keep };

// What is wrong with an event that is to be stored in the given song, as a
// sentence for the user; empty when it may be stored. `geometry` may be null (the
// song's extent is then not checked).
std::optional<std::string> FindEventProblem(const cmn::MivoEvent& event, const std::string& songNumber,
    const SongGeometry* geometry, IdRules idRules);

// True when the text holds a control character (below 0x20, or 0x7f).
bool HasControlCharacter(const std::string& text);

// True when the text can stand as a file name inside the show folder: not empty,
// no '/', '\\' or NUL, not "." or "..".
bool IsBareFileName(const std::string& text);

} // namespace CL::detail
