#pragma once

#include <CL/ChangeLog.h>

#include <string>

namespace CL {

// Turns the text of a "*.logdata" file into a ChangeLog (docs/changelog-format.md).
// Every failure throws CL::ChangeLogVersionError with a sentence that names the
// file and says why. The text is outside input: nothing in it is trusted.
class ChangeLogReader {
public:
    // Largest changelog file read, in bytes.
    static constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;

    static ChangeLog ReadFile(const std::string& path);
    static ChangeLog ReadText(const std::string& text, const std::string& fileName);
};

} // namespace CL
