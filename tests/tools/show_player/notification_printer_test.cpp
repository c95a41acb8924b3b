// The command-line player's notification lines, as a pipe reading them sees them.

#include "NotificationPrinter.h"

#include <mivo_core/notify/GuiDispatcher.h>

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using mivo::show_player::NotificationPrinter;
using notify::GuiEventKind;

// Remembers what had been written each time the stream was flushed.
class FlushLog : public std::stringbuf {
public:
    std::vector<std::string> flushed;

protected:
    // Called on each flush of the stream. Each entry is the whole text written so far, so the
    // expected lists grow cumulatively. Returning 0 reports success.
    int sync() override
    {
        flushed.push_back(str());
        return 0;
    }
};

TEST(NotificationPrinterTest, EachLineIsFlushedAsItIsWritten)
{
    FlushLog log;
    std::ostream out(&log);
    NotificationPrinter printer(out, nullptr);
    notify::guiDispatcher.SendSongLoaded("1");
    notify::guiDispatcher.SendPlaybackStarted();
    notify::guiDispatcher.SendPlayhead(480);
    // Three sends giving exactly three snapshots, each ending at a line end, means one flush per
    // line: no flush missed and none in mid-line.
    EXPECT_EQ(log.flushed,
        (std::vector<std::string> {
            "SongLoaded 1\n", "SongLoaded 1\nStarted\n", "SongLoaded 1\nStarted\nPlayhead 480\n" }));
}

TEST(NotificationPrinterTest, ASilentSongSaysWhyOnItsOwnLine)
{
    FlushLog log;
    std::ostream out(&log);
    NotificationPrinter printer(out, nullptr);
    notify::guiDispatcher.SendAllTracksMuted("12A");
    ASSERT_EQ(log.flushed.size(), 1u);
    const std::string line = log.flushed.front();
    // rfind at position 0 is a starts-with test.
    EXPECT_EQ(line.rfind("AllTracksMuted 12A (every track of the song starts muted", 0), 0u) << line;
    EXPECT_NE(line.find("\"Piano/Conductor\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"Bass\", "), std::string::npos) << line;
    // The only newline is the last character, so the reason stays on the event's own line.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
}

} // namespace
