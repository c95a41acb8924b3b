#pragma once

#include "ShowPlayerOptions.h"

#include <mivo_core/notify/GuiDispatcher.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

class Interface;

namespace mivo::show_player {

// Plays a loaded show as the options say, on the calling thread, until the run
// is over: one song (and the songs it runs into), or the whole show, starting
// each song that is not run into. Nobody attends the run: a caesura stop is
// continued at once, an endless vamp is left after the pass in which the
// position is seen inside it.
//
// In real time the engine's GUI timer shows the newest position about 30 times
// a second; on an offline clock the run shows every played tick itself.
class ShowRun {
public:
    ShowRun(Interface& player, const ShowPlayerOptions& options, bool offlineClock);
    ~ShowRun();
    ShowRun(const ShowRun&) = delete;
    ShowRun& operator=(const ShowRun&) = delete;

    // Throws std::runtime_error with a sentence when the show cannot be played
    // as asked (an unknown song, a changelog that may not be changed).
    void Run();

    // A player message (any thread); the run reacts to end-of-song stops and
    // caesura pauses.
    void OnMessage(notify::GuiEventKind kind);

    // Asks the run to stop playing and end (any thread, also a signal handler).
    static void RequestStop();
    static bool StopRequested();

private:
    enum class Event { EndOfSong, CaesuraStop };

    void ForceAttacca();
    std::string FirstSong();
    // Waits a moment for player messages and handles them; false once the run
    // is over.
    bool Step();
    bool OnEndOfSong();
    void LeaveEndlessVamp();
    void RefreshGui();

    Interface& player_;
    ShowPlayerOptions options_;
    bool offline_;
    // The endless vamp last left (null once the position is outside every one).
    const void* leftVamp_ = nullptr;
    // The player said the song ended; its "stopped" message comes next.
    std::atomic<bool> endOfSongPending_ { false };

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Event> events_;

    static std::atomic<bool> stopRequested_;
};

} // namespace mivo::show_player
