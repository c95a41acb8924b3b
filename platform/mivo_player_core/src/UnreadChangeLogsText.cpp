#include <mivo_player_core/UnreadChangeLogsText.h>

#include <kit/SentenceNumbers.h>
#include <mivo_player_core/Interface.h>

#include <algorithm>
#include <cstddef>

std::string UnreadChangeLogsText(Interface& player, bool saving)
{
    const auto& unread = player.GetUnreadChangeLogs();
    if (unread.empty()) {
        return {};
    }
    // Many damaged files: the first few name the case.
    constexpr std::size_t kNamed = 3;
    std::string text;
    for (std::size_t i = 0; i < unread.size() && i < kNamed; ++i) {
        text += unread[i].reason + "\n";
    }
    if (unread.size() > kNamed) {
        text += kit::sentence_numbers::Whole(static_cast<long long>(unread.size() - kNamed))
            + " more versions cannot be read either.\n";
    }
    text += player.GetChangelogFilename().empty()
        ? "\nThe show opened without edits, as no version of them can be read."
        : "\nThe show opened with the edits of version " + player.GetLogVersion()
            + ", the newest that can be read.";
    // A file the disk failed to read is not called damaged: its content may
    // well be whole, and read at the next start.
    const auto damaged = std::count_if(
        unread.begin(), unread.end(), [](const Interface::UnreadChangeLog& file) { return file.damaged; });
    const bool one = unread.size() == 1;
    const std::string files = one ? "file" : "files";
    const std::string are = one ? "is" : "are";
    text += damaged == 0 ? " The " + files + " that could not be read " + are
        : static_cast<std::size_t>(damaged) == unread.size() ? " The damaged " + files + " " + are
                                                             : " The " + files + " above " + are;
    text += one ? " left in the show folder as it is" : " left in the show folder as they are";
    if (!saving) {
        return text + ".";
    }
    if (static_cast<std::size_t>(damaged) == unread.size()) {
        return text
            + (one ? "; a save writes a new version after it." : "; a save writes a new version after them.");
    }
    // A version saved after one that could not be read would open in its
    // place at every later start, and its edits would be lost to the team.
    return text
        + ". Until the version that could not be read can be read, no save writes a version after it, as "
          "that would hide its edits: Save keeps this session's edits in a file of the show folder instead, "
          "and the next start opens the version once it can be read.";
}
