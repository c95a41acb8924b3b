// The preparing (output) thread of MidiOutput: fills the buffers ahead, follows
// the clock, and hands each MIDI clock to the thread that sends.

#include <mivo_core/mivo_midi/MidiEvent.h>
#include <mivo_midi/MidiOutput.h>

#include "ClockLink.h"
#include "ControllerNumbers.h"
#include "Diagnostics.h"
#include "MidiOutputThreadState.h"
#include "OutputCommand.h"
#include "OutputReports.h"
#include "OutputTransport.h"
#include "PulseReport.h"
#include "PulseScheduler.h"
#include "RealtimePriority.h"
#include "SendItem.h"
#include "SpscRing.h"
#include "StatusNotifier.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace mivo_midi {

using detail::OutputCommand;
using detail::PulseReport;
using detail::SendItem;
using detail::StatusNotifier;
using TimePoint = TimeSource::TimePoint;

void MidiOutput::ClearRing()
{
    ringHead_ = 0;
    ringCount_ = 0;
    state_->preparing.nextIsFirst = true;
    state_->preparing.pulsesBeforeRelease = 0;
}

bool MidiOutput::FillOne()
{
    if (ringCount_ >= ring_.size()) {
        return false;
    }
    if (ringCount_ > 0 && ring_[(ringHead_ + ringCount_ - 1) % ring_.size()].GetIsLastBuffer()) {
        return false; // nothing comes after the end of the song
    }
    MidiBuffer& slot = ring_[(ringHead_ + ringCount_) % ring_.size()];
    slot.Clear();
    slot.SetIsFirstBuffer(state_->preparing.nextIsFirst);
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
        fillBuffer_(slot);
    } catch (const std::exception& e) {
        ReportFromOutputThread("filling a MIDI buffer failed", e.what());
        return false;
    } catch (...) {
        ReportFromOutputThread("filling a MIDI buffer failed");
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
    state_->preparing.nextIsFirst = false;
    return true;
}

void MidiOutput::FillAhead()
{
    while (ringCount_ < kLookAhead + 1 && FillOne()) { }
}

void MidiOutput::ThreadMain()
{
    threadId_.store(std::this_thread::get_id());
    TimeSource& time = *timeSource_;
    ThreadState::Preparing& s = state_->preparing;
    // On a stepped clock this thread sends too, each pulse as it comes: nothing
    // is handed over ahead that a test or a render would have to step through.
    const auto lookAhead = senderThreaded_ ? std::chrono::duration_cast<TimeSource::Duration>(
                               std::chrono::milliseconds(std::max(0, options_.lookAheadMilliseconds)))
                                           : TimeSource::Duration::zero();
    while (true) {
        DriveSender();
        const detail::OutputTransport::View transport = transport_->Look();
        if (transport.quit) {
            break;
        }
        if (transport.refillAsked) {
            HandleRefillRequest();
        }
        reports_->DeliverDue(time.Now());
        if (!transport.playing) {
            if (transport.primeAsked) {
                DoPrime();
                continue;
            }
            if (!transport.armed) {
                PrepareWaitUntil(TimePoint::max());
                continue;
            }
            StartPlaying();
            continue;
        }
        if (!transport.armed) {
            StopPlaying(false);
            continue;
        }
        if (transport.armGeneration != s.seenOutputArm) {
            StartPlaying(); // armed again without a stop in between: start afresh
            continue;
        }
        if (transport.fillHeld) {
            PrepareWaitUntil(TimePoint::max()); // the caller moves the fill position
            continue;
        }
        const bool current = RefreshClock();
        const auto pulse = s.scheduler.NextPulseTime();
        if (!pulse) {
            // A clock state that could not be read this instant is read again shortly.
            PrepareWaitUntil(current ? TimePoint::max() : time.Now() + std::chrono::microseconds(100));
            continue;
        }
        const TimePoint now = time.Now();
        if (now + lookAhead < *pulse) {
            PrepareWaitUntil(*pulse - lookAhead);
            continue;
        }
        if (ringCount_ == 0 && !FillOne()) {
            // Nothing to play yet (the fill produced no data): try again a clock later.
            const TimePoint retry
                = std::max(now, *pulse) + SecondsToDuration(std::max(s.scheduler.Spacing(), 1e-4));
            s.scheduler.Delay(retry);
            PrepareWaitUntil(retry - lookAhead);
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
    if (transport_->IsPlaying()) {
        StopPlaying(false);
    } else {
        FlushAndSilence();
    }
    StopSender();
    ProcessCommands();
    sink_->Finish();
}

bool MidiOutput::RefreshClock()
{
    ThreadState::Preparing& s = state_->preparing;
    const std::uint64_t version = clock_->GetVersion();
    if (version == s.clockVersion) {
        return true;
    }
    ClockState state;
    if (!clock_->TryGetState(state)) {
        return false; // busy this instant: the next look catches up
    }
    s.clockVersion = version;
    s.clock = state;
    if (state.armGeneration != s.seenClockArm) {
        s.seenClockArm = state.armGeneration;
        s.scheduler.Reset(state, timeSource_->Now());
        return true;
    }
    const auto effects = s.scheduler.Apply(state);
    if (effects.firstBeat && conductorIdleOff_) {
        try {
            conductorIdleOff_();
        } catch (const std::exception& e) {
            ReportFromOutputThread("leaving the conductor's idle state failed", e.what());
        }
    }
    if (effects.actualBpm > 0.0) {
        reports_->ActualTempo(effects.actualBpm);
    }
    if (effects.userClockTime) {
        // Buffers filled ahead were tagged with the old period.
        for (std::size_t i = 0; i < ringCount_; ++i) {
            ring_[(ringHead_ + i) % ring_.size()].SetClockTime(state.userClockTime);
        }
        // And so were those handed over already: heard from the next clock on.
        RetimeHandedOver();
    }
    return true;
}

void MidiOutput::StartPlaying()
{
    ThreadState::Preparing& s = state_->preparing;
    const detail::OutputTransport::View transport = transport_->Look();
    if (transport.playing) {
        // Armed again while playing: what was handed over belongs to the old run.
        FlushAndSilence();
        reports_->DropPending(timeSource_->Now());
    }
    s.seenOutputArm = transport.armGeneration;
    // Timing starts from the moment of arming, not from when this thread looked.
    const TimePoint armedAt = transport.armedAt;
    s.clockVersion = clock_->GetVersion();
    s.clock = clock_->GetState();
    s.seenClockArm = s.clock.armGeneration;
    s.scheduler.Reset(s.clock, armedAt);
    s.havePlayed = false;
    transport_->StartPlaying();
}

void MidiOutput::StopPlaying(bool stoppedBySelf)
{
    FlushAndSilence();
    reports_->DropPending(timeSource_->Now());
    ClearRing();
    transport_->StopPlaying(stoppedBySelf);
}

void MidiOutput::StopBySelf(bool atCaesura)
{
    ThreadState::Preparing& s = state_->preparing;
    const std::uint64_t disarms = transport_->Look().disarmGeneration;
    const unsigned int ticksPerClock = std::max(1u, s.clock.ticksPerClock);
    // The sending thread is done with every pulse before the tick is set.
    FlushAndSilence();
    reports_->DropPending(timeSource_->Now());
    if (s.havePlayed) {
        reports_->SetTick(s.lastPlayedTick + ticksPerClock);
    }
    StopPlaying(true);
    if (atCaesura) {
        reports_->CaesuraReached(s.seenClockArm);
    }
    CallStoppedCallback(disarms);
}

void MidiOutput::CallStoppedCallback(std::uint64_t disarmGeneration)
{
    const std::uint64_t arms = transport_->Look().armGeneration;
    const auto movedOn = [&] {
        const detail::OutputTransport::View transport = transport_->Look();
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
            if (transport_->Look().primeAsked) {
                DoPrime();
            }
            DriveSender();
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
        if (outputStopped_) {
            outputStopped_();
        }
    } catch (const std::exception& e) {
        ReportFromOutputThread("handling the stop of the MIDI output failed", e.what());
    }
}

bool MidiOutput::ConductorCaesuraAt(const MidiBuffer& buffer, TimePoint pulseTime)
{
    ThreadState::Preparing& s = state_->preparing;
    const ClockState& clock = s.clock;
    if (!s.scheduler.IsConductor() || !clock.caesuraSet || clock.caesuraGeneration == s.caesuraConsumed
        || buffer.GetTickIndex() != clock.caesuraTick || s.scheduler.PulseIndex() == 0) {
        return false;
    }
    s.caesuraConsumed = clock.caesuraGeneration;
    s.scheduler.Hold(clock.caesuraClockTime, clock.caesuraClocksPerClick);
    // Reached once what was handed over before it has sounded.
    PulseReport report;
    report.kind = PulseReport::Caesura;
    report.at = pulseTime;
    report.tick = buffer.GetTickIndex();
    report.armGeneration = s.seenClockArm;
    reports_->Defer(report);
    return true;
}

bool MidiOutput::WaitWhilePlaying(TimePoint until)
{
    TimeSource& time = *timeSource_;
    while (true) {
        DriveSender();
        reports_->DeliverDue(time.Now());
        const detail::OutputTransport::View transport = transport_->Look();
        if (transport.refillAsked) {
            HandleRefillRequest();
        }
        if (transport.quit || !transport.armed
            || transport.armGeneration != state_->preparing.seenOutputArm) {
            return false;
        }
        if (time.Now() >= until) {
            return true;
        }
        PrepareWaitUntil(until);
    }
}

void MidiOutput::PlayPulse(TimePoint pulseTime)
{
    ThreadState::Preparing& s = state_->preparing;
    MidiBuffer& buffer = Front();
    const detail::PulseScheduler before = s.scheduler;
    const double spacing = s.scheduler.BeginPulse(buffer.GetClockTime());
    const unsigned int tick = buffer.GetTickIndex();
    s.lastPlayedTick = tick;
    s.havePlayed = true;
    const PulseReport report = MakePulseReport(buffer, pulseTime, spacing);

    // The whole clock goes to the sending thread at once, its report waits
    // until it sounds, and the next buffers are filled meanwhile. (On a stepped
    // clock what is due at the clock edge is sent and reported first.)
    const std::uint64_t seq = ++s.lastSeq;
    ReleaseAtPulse(pulseTime);
    KeepHandedPulse(seq, before, buffer);
    if (!HandOverPulse(buffer, pulseTime, spacing, seq, report)) {
        return; // stopped meanwhile: the main loop stops playing
    }
    DriveSender();
    reports_->DeliverDue(timeSource_->Now());
    FillAhead();
    s.scheduler.EndPulse();
    ringHead_ = (ringHead_ + 1) % ring_.size();
    --ringCount_;
    bool stop = false;
    try {
        stop = checkCaesura_ && checkCaesura_(tick);
    } catch (const std::exception& e) {
        ReportFromOutputThread("the caesura check failed", e.what());
    }
    if (stop) {
        // The caesura stop comes when this clock is over.
        if (WaitWhilePlaying(pulseTime + SecondsToDuration(spacing))) {
            StopBySelf(true);
        }
    }
}

} // namespace mivo_midi
