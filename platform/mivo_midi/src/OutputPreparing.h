#pragma once

#include <mivo_midi/ClockState.h>
#include <mivo_midi/MidiBuffer.h>
#include <mivo_midi/MidiOutput.h>
#include <mivo_midi/TimeSource.h>

#include "PulseReport.h"
#include "PulseScheduler.h"
#include "SendItem.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mivo_midi::detail {

class OutputReports;
class OutputSender;
class OutputTransport;

// The preparing (output) thread: it answers the transport (priming, arming,
// disarming, refills), asks the player for buffers of one MIDI clock each,
// follows the clock to the time of each buffer, and hands every event of it,
// stamped with its own time within the clock, to the sender a look-ahead ahead
// of time. Each pulse's report is deferred until it sounds. It keeps the pulses
// it handed over lately, so that a new tempo can hand them over again retimed
// and a refill can find where to fill from. Its callbacks may wait for the
// player's locks; when it stops by itself it waits for the player's lock to
// report the stop, and meanwhile what a lock holder asks of it is done on the
// holder's thread (see MidiOutput).
class OutputPreparing {
public:
    using TimePoint = TimeSource::TimePoint;

    struct Callbacks {
        MidiOutput::FillBufferCallback fillBuffer;
        MidiOutput::OutputStoppedCallback outputStopped;
        MidiOutput::ConductorIdleOffCallback conductorIdleOff;
        MidiOutput::CheckCaesuraCallback checkCaesura;
    };

    OutputPreparing(Callbacks callbacks, std::recursive_mutex* playerLock, OutputTransport& transport,
        OutputReports& reports, OutputSender& sender);
    ~OutputPreparing();
    OutputPreparing(const OutputPreparing&) = delete;
    OutputPreparing& operator=(const OutputPreparing&) = delete;

    // --- Its owner ---
    // The thread starts over the clock (which outlives it); it hands each pulse
    // over `lookAhead` before its time.
    void Start(MidiClock& clock, std::shared_ptr<TimeSource> time, TimeSource::Duration lookAhead);
    // Once the transport was told to quit: returns when the thread has ended.
    void Join();
    bool IsRunning() const { return running_.load(); }
    bool OnThread() const { return running_.load() && threadId_.load() == std::this_thread::get_id(); }
    std::chrono::nanoseconds CpuTime() const;

    // --- Any thread ---
    bool IsFillingOnThisThread() const { return fillingThread_.load() == std::this_thread::get_id(); }
    // The priming asked for of the transport is filled: by the thread, or at
    // once where it cannot (on the thread itself, or while it waits for the
    // player's lock); answered at once when there is no thread.
    void Prime();
    // On the thread itself: the priming asked for is filled now (true); false
    // elsewhere.
    bool PrimeIfOnThread();
    // While the thread waits for the player's lock and no sending thread sends,
    // the commands and what is due are sent on this thread (true).
    bool SendWhileParked();
    // An error met here: from the thread through the notifier's preallocated
    // error ring, else at once.
    void Report(const char* what, const char* detail = nullptr);

private:
    // The pulses handed over lately, oldest first, kept so that a flush can hand
    // them over again (retimed) or find the position and timing the refill
    // starts from.
    struct HandedPulse {
        std::uint64_t seq = 0;
        std::uint64_t epoch = 0;
        PulseScheduler before; // the scheduler as it was before this pulse
        MidiBuffer buffer = MidiBuffer(0);
    };
    static constexpr std::size_t kHandedKept = 256;

    void ThreadMain();
    void DoPrime();
    bool FillOne();
    void FillAhead();
    void ClearRing();
    MidiBuffer& Front() { return ring_[ringHead_]; }
    MidiBuffer& Filled(std::size_t i) { return ring_[(ringHead_ + i) % ring_.size()]; }
    HandedPulse& Handed(std::size_t i) { return handed_[(handedHead_ + i) % handed_.size()]; }
    const HandedPulse& Handed(std::size_t i) const { return handed_[(handedHead_ + i) % handed_.size()]; }

    void StartPlaying();
    void StopPlaying(bool stoppedBySelf);
    void StopBySelf(bool atCaesura);
    void CallStoppedCallback(std::uint64_t disarmGeneration);
    // False when the clock's state could not be read this instant (busy).
    bool RefreshClock();
    bool ConductorCaesuraAt(const MidiBuffer& buffer, TimePoint pulseTime);
    void PlayPulse(TimePoint pulseTime);
    // Sends (without a sending thread) and reports what falls due until `until`;
    // false when playback stopped or was armed again meanwhile.
    bool WaitWhilePlaying(TimePoint until);
    // Waits until `until`, the next report or (without a sending thread) the
    // next item to send, whichever is first.
    void WaitUntil(TimePoint until);
    // False when playback stopped or the thread quits meanwhile.
    bool Push(const SendItem& item);

    // --- Flushing what was prepared (OutputRefill.cpp) ---
    // Serves BeginRefill.
    void HandleRefillRequest();
    // The pulses handed over but not started are handed over again with the
    // period the clock has now (the user changed the tempo).
    void RetimeHandedOver();
    // The kept pulses [from, to) (oldest first) that a cut dropped are handed
    // over again as they were.
    void HandOverAgain(std::size_t from, std::size_t to);
    // The kept pulse `index` is handed over at the scheduler's next pulse; false
    // when there is none or the sender is gone.
    bool HandOverAtNextPulse(std::size_t index);
    // Index (from the oldest) of the first kept pulse of this run after `seq`.
    std::size_t FirstHandedAfter(std::uint64_t seq) const;
    void KeepHandedPulse(std::uint64_t seq, const PulseScheduler& before, const MidiBuffer& buffer);
    // The pulse and its events go to the sender, its report waits until it
    // sounds. False when playback stopped meanwhile.
    bool HandOverPulse(
        const MidiBuffer& buffer, TimePoint pulseTime, double spacing, std::uint64_t seq, PulseReport report);
    PulseReport MakePulseReport(const MidiBuffer& buffer, TimePoint pulseTime, double spacing) const;
    static TimePoint EventTime(const BufferEvent& event, unsigned int tick, unsigned int ticksPerClock,
        TimePoint pulseTime, double spacing);
    // After a refill, every note sounding goes off at the pulse (before its events).
    void ReleaseAtPulse(TimePoint pulseTime);

    Callbacks callbacks_;
    std::recursive_mutex* playerLock_;
    OutputTransport& transport_;
    OutputReports& reports_;
    OutputSender& sender_;
    MidiClock* clock_ = nullptr;
    std::shared_ptr<TimeSource> time_;
    TimeSource::Duration lookAhead_ {};

    std::thread thread_;
    std::atomic<bool> running_ { false };
    std::atomic<std::thread::id> threadId_ {};
    std::atomic<std::thread::id> fillingThread_ {};

    // While `parked_` the thread waits for the player's lock: its buffers and
    // (without a sending thread) the sender are the caller's, under parkMutex_.
    // Order: the output lock, parkMutex_, the transport's.
    std::mutex parkMutex_;
    bool parked_ = false;

    // The thread's own (or the caller's, while parked).
    std::array<MidiBuffer, MidiOutput::kLookAhead + 2> ring_;
    std::size_t ringHead_ = 0;
    std::size_t ringCount_ = 0;
    PulseScheduler scheduler_;
    ClockState clockState_ {};
    std::uint64_t clockVersion_ = 0;
    std::uint64_t seenClockArm_ = 0;
    std::uint64_t seenOutputArm_ = 0;
    std::uint64_t caesuraConsumed_ = 0;
    bool nextIsFirst_ = true;
    unsigned int lastPlayedTick_ = 0;
    bool havePlayed_ = false;
    std::vector<HandedPulse> handed_ = std::vector<HandedPulse>(kHandedKept);
    std::size_t handedHead_ = 0;
    std::size_t handedCount_ = 0;
    std::uint64_t lastSeq_ = 0; // of the pulse handed over last
    // The next pulse first releases what sounds (a refill takes over from there)...
    bool releaseAtNextPulse_ = false;
    // ... after this many pulses (a refill kept what precedes a song's start).
    std::size_t pulsesBeforeRelease_ = 0;
};

} // namespace mivo_midi::detail
