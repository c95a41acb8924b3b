#pragma once

#include <kit/Types.h>
#include <mivo_midi/TimeSource.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class Player;

namespace gui {

// Pushes the player's position to the user interface: playhead tick, bar and
// beat, key, tempo, meter, transposition, tempo scale, marker passed, page
// number and song title, each only when it changed. The ticks come from a tick
// source (the player's output queues the ticks it has played).
//
// The engine's GUI update timer: the installed update (SetGuiUpdate) refreshes
// about 30 times a second on a thread of its own, on the time source that
// SetTimerTimeSource names (real time unless a test steps it), from the moment
// it is installed until it is removed or replaced; removal joins the thread.
// Each timer refresh shows the newest of the ticks queued since the last one,
// since the output plays ticks faster than the GUI is refreshed.
class GuiUpdate {
public:
    // (tick) -> true when `tick` is a position to show.
    using TickSource = std::function<bool(unsigned int*)>;
    static constexpr int kRefreshesPerSecond = 30;

    GuiUpdate(Player& player, TickSource tickSource);
    virtual ~GuiUpdate();
    GuiUpdate(const GuiUpdate&) = delete;
    GuiUpdate& operator=(const GuiUpdate&) = delete;

    // Drops the queued ticks and shows `tick`.
    virtual void ResetAndSeekToTickIndex(unsigned int tick);
    // Drops the queued ticks; everything is sent again on the next refresh.
    virtual void Reset();
    virtual void Seek(unsigned int tick);

    // Shows the current position once (outside the timer), over the ticks
    // queued before it.
    void UpdateOnce();
    // The tick the GUI shows.
    unsigned int GetTickIndex();
    // Queues a played tick (output thread).
    void SendGuiUpdateWithTickIndex(unsigned int tick);
    // Shows `tick` now without the caesura's label being cleared.
    void SendGuiUpdateWithoutCaesura(unsigned int tick);
    // True while the next refresh should show the last position rather than ask
    // the output (set by UpdateOnce and seeks, cleared by the refresh).
    bool UseCurrentPosition();

    // One refresh: takes the next tick from the source and sends what changed.
    void Refresh();
    // The refresh timer (a thread of the engine; SetGuiUpdate starts it). With no
    // time source given it runs on the one SetTimerTimeSource names, else on real
    // time. Starting a running timer does nothing; stopping joins its thread.
    void StartTimer(std::shared_ptr<mivo_midi::TimeSource> time = nullptr);
    void StopTimer();

    // --- Read by the player's tick source (under guiUpdateMutex) ---
    std::mutex guiUpdateMutex;
    std::deque<UInt32> pendingTicks; // oldest first
    unsigned int lastTick = 0;

protected:
    // Sends every item for `tick` that differs from what was sent last; nothing
    // when a position was placed after `placed` (see Placed_).
    void SendPosition(unsigned int tick, bool force, std::uint64_t placed);

    Player* player_;

private:
    friend GuiUpdate& GetGuiUpdate();
    GuiUpdate(); // the inert stand-in used while no player is installed

    // The next tick to show from the source (or the queue); false when none.
    bool NextTick_(unsigned int* tick);
    // A timer refresh: the newest queued tick, the ones before it passed over.
    void RefreshToNewest_();
    // Shows what a refresh took from the source, unless a position was placed
    // since `placed`.
    void ShowTick_(std::uint64_t placed, bool show, unsigned int tick);
    // Sets the position the GUI shows (with `dropQueued`, the ticks queued
    // before it are dropped); returns its placement.
    std::uint64_t Place_(unsigned int tick, bool dropQueued);
    // The count of positions placed so far (seeks and direct shows).
    std::uint64_t Placed_();
    void RunTimer_(mivo_midi::TimeSource& time);

    TickSource tickSource_;
    std::uint64_t placed_ = 0; // guarded by guiUpdateMutex
    // Nothing to show until a position is set: the timer starts while the player
    // that installs this update is still being built.
    std::atomic<bool> useCurrentPosition_ { false };
    std::mutex sendMutex_; // one refresh at a time; guards the sent values
    bool haveSent_ = false;
    unsigned int sentTick_ = 0;
    std::string sentBarBeat_, sentKey_, sentTempo_, sentMeter_, sentTempoScale_, sentTitle_;
    int sentTransposition_ = 0;
    int sentPage_ = 0;
    bool sentMarkerValid_ = false;
    unsigned int sentMarker_ = 0;

    std::mutex timerMutex_; // guards timer_ and timerTime_
    std::atomic<bool> timerQuit_ { false };
    std::shared_ptr<mivo_midi::TimeSource> timerTime_;
    std::thread timer_;
};

// The process-wide GUI position source (owned here once installed). Without an
// installed one an inert instance answers, which sends nothing.
GuiUpdate& GetGuiUpdate();
// Installs `update` (null: none) and starts its timer; the update it replaces is
// destroyed first, its timer joined.
void SetGuiUpdate(std::unique_ptr<GuiUpdate> update);
// The time source of the timers started from now on; null (the default) puts
// each timer on real time. One timer at a time waits on a stepped source, which
// holds as long as only installed updates have timers.
void SetTimerTimeSource(std::shared_ptr<mivo_midi::TimeSource> time);

// "BBBBbb": the bar label in the first four characters, the beat in the last two.
std::string FormatBarBeat(const std::string& barLabel, int beat);

} // namespace gui
