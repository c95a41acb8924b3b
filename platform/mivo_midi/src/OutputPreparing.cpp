// The preparing (output) thread: answers the transport, fills the buffers
// ahead, follows the clock, and hands each MIDI clock to the sender.

#include "OutputPreparing.h"

#include <mivo_midi/MidiClock.h>

#include "OutputReports.h"
#include "OutputSender.h"
#include "OutputTransport.h"
#include "RealtimePriority.h"

#include <algorithm>
#include <exception>

namespace mivo_midi::detail {

using TimePoint = TimeSource::TimePoint;

OutputPreparing::OutputPreparing(Callbacks callbacks, std::recursive_mutex* playerLock,
    OutputTransport& transport, OutputReports& reports, OutputSender& sender)
    : callbacks_(std::move(callbacks))
    , playerLock_(playerLock)
    , transport_(transport)
    , reports_(reports)
    , sender_(sender)
{
}

OutputPreparing::~OutputPreparing()
{
    Join();
}

void OutputPreparing::Start(
    MidiClock& clock, std::shared_ptr<TimeSource> time, TimeSource::Duration lookAhead)
{
    clock_ = &clock;
    time_ = std::move(time);
    lookAhead_ = lookAhead;
    running_.store(true);
    thread_ = std::thread([this] { ThreadMain(); });
}

void OutputPreparing::Join()
{
    if (thread_.joinable()) {
        time_->Wake();
        thread_.join();
    }
    running_.store(false);
    threadId_.store(std::thread::id());
}

std::chrono::nanoseconds OutputPreparing::CpuTime() const
{
    return ThreadCpuTime(thread_);
}

void OutputPreparing::Report(const char* what, const char* detail)
{
    if (OnThread() && reports_.PostError(what, detail)) {
        return;
    }
    reports_.Error(detail ? std::string(what) + ": " + detail : std::string(what));
}

// ---------------------------------------------------------------- priming

void OutputPreparing::Prime()
{
    if (OnThread()) {
        transport_.AskPrime();
        DoPrime();
        return;
    }
    std::lock_guard park(parkMutex_);
    transport_.AskPrime();
    if (!running_.load()) {
        transport_.PrimeDone(transport_.TakePrime());
        return;
    }
    if (parked_) {
        // The thread waits for the player's lock and fills nothing until it has it.
        DoPrime();
        return;
    }
    time_->Wake();
}

bool OutputPreparing::PrimeIfOnThread()
{
    if (!OnThread()) {
        return false;
    }
    // Nobody else fills for this thread: what is asked of it is done now.
    if (transport_.Look().primeAsked) {
        DoPrime();
    }
    return true;
}

bool OutputPreparing::SendWhileParked()
{
    if (sender_.HasOwnThread()) {
        return false;
    }
    std::lock_guard park(parkMutex_);
    if (!parked_) {
        return false;
    }
    // The thread waits for the player's lock: its commands are ours to send.
    sender_.SendDue(time_->Now());
    return true;
}

void OutputPreparing::DoPrime()
{
    // Not under the output lock: the player waits for the end of priming holding it.
    const std::uint64_t request = transport_.TakePrime();
    // Where the seek before this request put the output: a seek made while the
    // prime fills has the last word on where playback starts.
    const unsigned int seekedTick = reports_.Tick();
    ClearRing();
    FillAhead();
    // Told before the prime counts as done: whoever waited for it and seeks next
    // must not find its tick overwritten by this older one afterwards.
    if (ringCount_ > 0 && !transport_.IsPlaying()) {
        reports_.ReplaceTick(seekedTick, Front().GetTickIndex());
    }
    transport_.PrimeDone(request);
}

// ---------------------------------------------------------------- the thread

void OutputPreparing::ClearRing()
{
    ringHead_ = 0;
    ringCount_ = 0;
    nextIsFirst_ = true;
    pulsesBeforeRelease_ = 0;
}

bool OutputPreparing::FillOne()
{
    if (ringCount_ >= ring_.size()) {
        return false;
    }
    if (ringCount_ > 0 && Filled(ringCount_ - 1).GetIsLastBuffer()) {
        return false; // nothing comes after the end of the song
    }
    MidiBuffer& slot = Filled(ringCount_);
    slot.Clear();
    slot.SetIsFirstBuffer(nextIsFirst_);
    // The period this buffer plays with is the one at its start: what the clock
    // knew before the fill, unless the fill jumped and told the clock the target's.
    // (The clock outlives the thread: its destructor joins the thread first.)
    double clockTime = clock_->GetPositionClockTime();
    const std::uint64_t jumps = clock_->GetJumpGeneration();
    struct Filling {
        explicit Filling(std::atomic<std::thread::id>& id)
            : id_(id)
            , outer_(id.exchange(std::this_thread::get_id()))
        {
        }
        ~Filling() { id_.store(outer_); }
        std::atomic<std::thread::id>& id_;
        std::thread::id outer_;
    };
    try {
        const Filling filling(fillingThread_);
        callbacks_.fillBuffer(slot);
    } catch (const std::exception& e) {
        Report("filling a MIDI buffer failed", e.what());
        return false;
    } catch (...) {
        Report("filling a MIDI buffer failed");
        return false;
    }
    if (!slot.GetHasData()) {
        return false;
    }
    if (clock_->GetJumpGeneration() != jumps) {
        clockTime = clock_->GetJumpClockTime();
    }
    slot.SetClockTime(clockTime);
    slot.SortEvents();
    ++ringCount_;
    nextIsFirst_ = false;
    return true;
}

void OutputPreparing::FillAhead()
{
    while (ringCount_ < MidiOutput::kLookAhead + 1 && FillOne()) { }
}

void OutputPreparing::ThreadMain()
{
    threadId_.store(std::this_thread::get_id());
    TimeSource& time = *time_;
    const TimeSource::Duration lookAhead = lookAhead_;
    while (true) {
        sender_.Drive();
        const OutputTransport::View transport = transport_.Look();
        if (transport.quit) {
            break;
        }
        if (transport.refillAsked) {
            HandleRefillRequest();
        }
        reports_.DeliverDue(time.Now());
        if (!transport.playing) {
            if (transport.primeAsked) {
                DoPrime();
                continue;
            }
            if (!transport.armed) {
                WaitUntil(TimePoint::max());
                continue;
            }
            StartPlaying();
            continue;
        }
        if (!transport.armed) {
            StopPlaying(false);
            continue;
        }
        if (transport.armGeneration != seenOutputArm_) {
            StartPlaying(); // armed again without a stop in between: start afresh
            continue;
        }
        if (transport.fillHeld) {
            WaitUntil(TimePoint::max()); // the caller moves the fill position
            continue;
        }
        const bool current = RefreshClock();
        const auto pulse = scheduler_.NextPulseTime();
        if (!pulse) {
            // A clock state that could not be read this instant is read again shortly.
            WaitUntil(current ? TimePoint::max() : time.Now() + std::chrono::microseconds(100));
            continue;
        }
        const TimePoint now = time.Now();
        if (now + lookAhead < *pulse) {
            WaitUntil(*pulse - lookAhead);
            continue;
        }
        if (ringCount_ == 0 && !FillOne()) {
            // Nothing to play yet (the fill produced no data): try again a clock later.
            const TimePoint retry
                = std::max(now, *pulse) + SecondsToDuration(std::max(scheduler_.Spacing(), 1e-4));
            scheduler_.Delay(retry);
            WaitUntil(retry - lookAhead);
            continue;
        }
        if (ConductorCaesuraAt(Front(), *pulse)) {
            continue;
        }
        if (Front().GetIsLastBuffer()) {
            // What was handed over plays out before the output stops.
            if (!WaitWhilePlaying(*pulse)) {
                continue;
            }
            StopBySelf(false);
            continue;
        }
        PlayPulse(*pulse);
    }
    if (transport_.IsPlaying()) {
        StopPlaying(false);
    } else {
        sender_.FlushAndSilence();
    }
    sender_.Finish();
}

bool OutputPreparing::RefreshClock()
{
    const std::uint64_t version = clock_->GetVersion();
    if (version == clockVersion_) {
        return true;
    }
    ClockState state;
    if (!clock_->TryGetState(state)) {
        return false; // busy this instant: the next look catches up
    }
    clockVersion_ = version;
    clockState_ = state;
    if (state.armGeneration != seenClockArm_) {
        seenClockArm_ = state.armGeneration;
        scheduler_.Reset(state, time_->Now());
        return true;
    }
    const auto effects = scheduler_.Apply(state);
    if (effects.firstBeat && callbacks_.conductorIdleOff) {
        try {
            callbacks_.conductorIdleOff();
        } catch (const std::exception& e) {
            Report("leaving the conductor's idle state failed", e.what());
        }
    }
    if (effects.actualBpm > 0.0) {
        reports_.ActualTempo(effects.actualBpm);
    }
    if (effects.userClockTime) {
        // Buffers filled ahead were tagged with the old period.
        for (std::size_t i = 0; i < ringCount_; ++i) {
            Filled(i).SetClockTime(state.userClockTime);
        }
        // And so were those handed over already: heard from the next clock on.
        RetimeHandedOver();
    }
    return true;
}

void OutputPreparing::StartPlaying()
{
    const OutputTransport::View transport = transport_.Look();
    if (transport.playing) {
        // Armed again while playing: what was handed over belongs to the old run.
        sender_.FlushAndSilence();
        reports_.DropPending(time_->Now());
    }
    seenOutputArm_ = transport.armGeneration;
    // Timing starts from the moment of arming, not from when this thread looked.
    const TimePoint armedAt = transport.armedAt;
    clockVersion_ = clock_->GetVersion();
    clockState_ = clock_->GetState();
    seenClockArm_ = clockState_.armGeneration;
    scheduler_.Reset(clockState_, armedAt);
    havePlayed_ = false;
    transport_.StartPlaying();
}

void OutputPreparing::StopPlaying(bool stoppedBySelf)
{
    sender_.FlushAndSilence();
    reports_.DropPending(time_->Now());
    ClearRing();
    transport_.StopPlaying(stoppedBySelf);
}

void OutputPreparing::StopBySelf(bool atCaesura)
{
    const std::uint64_t disarms = transport_.Look().disarmGeneration;
    const unsigned int ticksPerClock = std::max(1u, clockState_.ticksPerClock);
    // The sending thread is done with every pulse before the tick is set.
    sender_.FlushAndSilence();
    reports_.DropPending(time_->Now());
    if (havePlayed_) {
        reports_.SetTick(lastPlayedTick_ + ticksPerClock);
    }
    StopPlaying(true);
    if (atCaesura) {
        reports_.CaesuraReached(seenClockArm_);
    }
    CallStoppedCallback(disarms);
}

void OutputPreparing::CallStoppedCallback(std::uint64_t disarmGeneration)
{
    const std::uint64_t arms = transport_.Look().armGeneration;
    const auto movedOn = [&] {
        const OutputTransport::View transport = transport_.Look();
        return transport.quit || transport.armGeneration != arms
            || transport.disarmGeneration != disarmGeneration;
    };
    std::unique_lock<std::recursive_mutex> player;
    if (playerLock_) {
        {
            // From here until the thread has the player's lock, what the lock
            // holder asks of it is done on the holder's thread (PrimeBuffers,
            // WaitUntilIdle): so the holder never waits for this thread.
            std::lock_guard park(parkMutex_);
            if (transport_.Look().primeAsked) {
                DoPrime();
            }
            sender_.Drive();
            parked_ = true;
        }
        player = std::unique_lock(*playerLock_);
        std::lock_guard park(parkMutex_);
        parked_ = false;
    }
    // The player has armed or disarmed meanwhile: the stop is no longer news.
    if (movedOn()) {
        return;
    }
    try {
        if (callbacks_.outputStopped) {
            callbacks_.outputStopped();
        }
    } catch (const std::exception& e) {
        Report("handling the stop of the MIDI output failed", e.what());
    }
}

bool OutputPreparing::ConductorCaesuraAt(const MidiBuffer& buffer, TimePoint pulseTime)
{
    const ClockState& clock = clockState_;
    if (!scheduler_.IsConductor() || !clock.caesuraSet || clock.caesuraGeneration == caesuraConsumed_
        || buffer.GetTickIndex() != clock.caesuraTick || scheduler_.PulseIndex() == 0) {
        return false;
    }
    caesuraConsumed_ = clock.caesuraGeneration;
    scheduler_.Hold(clock.caesuraClockTime, clock.caesuraClocksPerClick);
    // Reached once what was handed over before it has sounded.
    PulseReport report;
    report.kind = PulseReport::Caesura;
    report.at = pulseTime;
    report.tick = buffer.GetTickIndex();
    report.armGeneration = seenClockArm_;
    reports_.Defer(report);
    return true;
}

bool OutputPreparing::WaitWhilePlaying(TimePoint until)
{
    TimeSource& time = *time_;
    while (true) {
        sender_.Drive();
        reports_.DeliverDue(time.Now());
        const OutputTransport::View transport = transport_.Look();
        if (transport.refillAsked) {
            HandleRefillRequest();
        }
        if (transport.quit || !transport.armed || transport.armGeneration != seenOutputArm_) {
            return false;
        }
        if (time.Now() >= until) {
            return true;
        }
        WaitUntil(until);
    }
}

void OutputPreparing::PlayPulse(TimePoint pulseTime)
{
    MidiBuffer& buffer = Front();
    const PulseScheduler before = scheduler_;
    const double spacing = scheduler_.BeginPulse(buffer.GetClockTime());
    const unsigned int tick = buffer.GetTickIndex();
    lastPlayedTick_ = tick;
    havePlayed_ = true;
    const PulseReport report = MakePulseReport(buffer, pulseTime, spacing);

    // The whole clock goes to the sending thread at once, its report waits
    // until it sounds, and the next buffers are filled meanwhile. (On a stepped
    // clock what is due at the clock edge is sent and reported first.)
    const std::uint64_t seq = ++lastSeq_;
    ReleaseAtPulse(pulseTime);
    KeepHandedPulse(seq, before, buffer);
    if (!HandOverPulse(buffer, pulseTime, spacing, seq, report)) {
        return; // stopped meanwhile: the main loop stops playing
    }
    sender_.Drive();
    reports_.DeliverDue(time_->Now());
    FillAhead();
    scheduler_.EndPulse();
    ringHead_ = (ringHead_ + 1) % ring_.size();
    --ringCount_;
    bool stop = false;
    try {
        stop = callbacks_.checkCaesura && callbacks_.checkCaesura(tick);
    } catch (const std::exception& e) {
        Report("the caesura check failed", e.what());
    }
    if (stop) {
        // The caesura stop comes when this clock is over.
        if (WaitWhilePlaying(pulseTime + SecondsToDuration(spacing))) {
            StopBySelf(true);
        }
    }
}

bool OutputPreparing::Push(const SendItem& item)
{
    while (!sender_.TryPush(item)) {
        // A full ring is a look-ahead longer than the ring: wait for room.
        sender_.Wake();
        const OutputTransport::View transport = transport_.Look();
        if (transport.quit || !transport.armed || transport.armGeneration != seenOutputArm_) {
            return false;
        }
        const TimePoint next = sender_.Drive();
        time_->WaitUntil(std::min(next, time_->Now() + std::chrono::milliseconds(1)));
    }
    return true;
}

void OutputPreparing::WaitUntil(TimePoint until)
{
    const TimePoint sendNext = sender_.Drive();
    time_->WaitUntil(std::min({ until, reports_.NextTime(), sendNext }));
}

} // namespace mivo_midi::detail
