#pragma once

#include <mivo_core/CL/ChangeLog.h>

#include <functional>
#include <string>
#include <string_view>

namespace CL {

// The text of a "*.logdata" file for a changelog (docs/changelog-format.md).
class ChangeLogWriter {
public:
    // Hands the text to `sink` in pieces. Throws kit::IoError when a value
    // cannot be written (a float that is not finite), or the changelog holds
    // more than the reader reads (ChangeLogReader::kMaxEvents events, kMaxSongs
    // songs, kMaxFileBytes bytes, a text of detail::JsonTokenLength::kMaxBytes).
    static void Write(const ChangeLog& changelog, const std::function<void(std::string_view)>& sink);
    // The whole text at once.
    static std::string WriteText(const ChangeLog& changelog);
};

} // namespace CL
