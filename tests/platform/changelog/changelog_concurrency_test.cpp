#include <mivo_core/CL/Editor.h>
#include <mivo_core/mivo_ext/ActiveChangeLog.h>
#include <mivo_core/mivo_ext/SongOrder.h>

#include <Watchdog.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The output thread moves into the next song while the user edits: the reader
// must see whole changes (ThreadSanitizer checks that no access races).
TEST(ActiveChangeLogConcurrency, ReadersOnAnotherThreadSeeWholeEdits)
{
    mivo::test::RunWithWatchdog([] {
        CL::Editor editor;
        for (const char* song : { "1", "2", "3" }) {
            editor.SetSongGeometry(song, CL::SongGeometry { 0, 96000, {}, {}, 0, {}, {} });
        }
        editor.SelectSongLogForEditing("1");
        mivo_ext::SetActiveChangeLog(editor.GetChangeLogShared());

        std::atomic<bool> stop { false };
        std::atomic<int> reads { 0 };
        std::thread reader([&] {
            while (!stop) {
                mivo_ext::ActiveChangeLogShared active;
                std::string next = mivo_ext::get_song_after(active.Get(), "1");
                // Song 2 is skipped or not: either way the answer is a whole state.
                EXPECT_TRUE(next == "2" || next == "3") << next;
                if (const auto* log = active.Get().FindSongLog("1")) {
                    for (const auto* event : log->GetEvents()) {
                        EXPECT_LT(event->start(), event->end());
                    }
                }
                ++reads;
            }
        });
        for (int i = 0; i < 300; ++i) {
            editor.SetAttacca("2", static_cast<UInt8>(i % 2 == 0 ? 2 : 0));
            editor.AddEvent(CL::Cut(i * 10, i * 10 + 5, "C" + std::to_string(i), 0));
            editor.EditEventStartEndValues(CL::Cut(0, 0, "C" + std::to_string(i), 0), i * 10 + 1, i * 10 + 9);
            if (i % 3 == 0) {
                editor.Undo();
            }
        }
        while (reads < 10) {
            std::this_thread::yield();
        }
        stop = true;
        reader.join();
        mivo_ext::SetActiveChangeLog(nullptr);
    });
}

} // namespace
