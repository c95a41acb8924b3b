// Flushing what MidiOutput has prepared ahead: a tempo change retimes the pulses
// handed over already, a refill (a transposition, reloaded edits) drops them and
// fills again from the first clock not yet heard.

#include <mivo_core/mivo_midi/MidiEvent.h>
#include <mivo_midi/MidiOutput.h>

#include "MidiOutputThreadState.h"
#include "OutputReports.h"
#include "OutputTransport.h"
#include "PulseReport.h"
#include "PulseScheduler.h"
#include "SendItem.h"
#include "SpscRing.h"

#include <algorithm>

namespace mivo_midi {

using detail::PulseReport;
using detail::SendItem;
using TimePoint = TimeSource::TimePoint;

// ---------------------------------------------------------------- the player's side

bool MidiOutput::BeginRefill(std::optional<unsigned int>& resumeTick)
{
    // Clearing the tick first means a caller that gets false never sees one. Holding the fill
    // comes before every early return, so each BeginRefill is paired with EndRefill, which lifts
    // the hold.
    resumeTick.reset();
    transport_->HoldFill(true);
    // Waiting here when no output thread runs, or while on that thread, could not be answered:
    // that thread is the one that answers the request.
    if (!threadRunning_.load() || OnOutputThread()) {
        return false;
    }
    const std::uint64_t request = transport_->AskRefill();
    if (request == 0) {
        return false; // nothing plays
    }
    // The preparing thread may be sleeping until its next deadline. Waking it lets it see the
    // request now.
    timeSource_->Wake();
    bool answered = false;
    // This waits at most ThreadWait(). `answered` tells a timeout apart from an answer that
    // refused.
    const bool refilled = transport_->WaitForRefill(request, ThreadWait(), answered, resumeTick);
    if (!answered) {
        ReportEngineError("the MIDI output thread did not answer a refill within "
            + std::to_string(ThreadWait().count()) + " ms; what was prepared plays out first");
    }
    return refilled;
}

void MidiOutput::EndRefill()
{
    transport_->HoldFill(false);
    timeSource_->Wake();
}

// ---------------------------------------------------------------- preparing thread

void MidiOutput::HandleRefillRequest()
{
    ThreadState::Preparing& s = state_->preparing;
    // The request is answered at the end even when nothing plays, so the waiting player is always
    // released.
    const std::uint64_t request = transport_->TakeRefill();
    std::optional<unsigned int> tick;
    const bool refill = transport_->IsPlaying();
    if (refill) {
        // This is the scheduler as it stands after everything prepared. The else branch restores
        // it after HandOverAgain has moved it.
        const detail::PulseScheduler scheduled = s.scheduler;
        std::uint64_t started = 0;
        std::size_t first = s.handedCount;
        // The sender drops every pulse it has not started, and `started` is the last seq it did
        // start. If the cut fails, `first` stays at handedCount, so no handed pulse counts as
        // dropped.
        if (CutHandedOver(started)) {
            first = FirstHandedAfter(started);
            if (first < s.handedCount) {
                reports_->DropAfter(started);
            }
        }
        // What is dropped: the pulses handed over from `first`, then the buffers
        // filled. The fill position stands in the song of the last
        // of them: what comes before that song's start (an attacca's song
        // before) stays as prepared, and the refill starts at the song's start.
        const std::size_t handedDropped = s.handedCount - first;
        const std::size_t filledDropped = ringCount_;
        // This indexes the dropped handed pulses from `first`, then the filled ring buffers, as
        // one sequence.
        auto droppedAt = [&](std::size_t i) -> const MidiBuffer& {
            return i < handedDropped ? s.handed[(s.handedHead + first + i) % s.handed.size()].buffer
                                     : ring_[(ringHead_ + i - handedDropped) % ring_.size()];
        };
        std::size_t from = 0;
        // Starting at 1 means index 0 never counts as a song start; `from` ends at the last start
        // found. Example: with 3 handed dropped, 4 filled, and a start at 5, `from` is 5 and the
        // else branch keeps 2 ring buffers.
        for (std::size_t i = 1; i < handedDropped + filledDropped; ++i) {
            if (droppedAt(i).GetStartsSong()) {
                from = i;
            }
        }
        // Here the song start, or none (from 0), lies among the handed pulses. Those before it are
        // handed over again, and the refill takes over at the resume pulse's own timing.
        if (from < handedDropped) {
            const ThreadState::HandedPulse& resume
                = s.handed[(s.handedHead + first + from) % s.handed.size()];
            tick = resume.buffer.GetTickIndex();
            const detail::PulseScheduler before = resume.before;
            HandOverAgain(first, first + from);
            s.scheduler = before; // the refill plays at the times they had
            // Beats and periods the clock brought since are applied again.
            s.clockVersion = clock_->GetVersion() + 1;
            s.handedCount = first + from;
            // Every filled buffer comes after the song start, so all of them are dropped.
            ringCount_ = 0;
            s.pulsesBeforeRelease = 0;
        } else {
            // Every dropped handed pulse precedes the song start, so all are handed over again.
            HandOverAgain(first, s.handedCount);
            s.scheduler = scheduled;
            const std::size_t filledKept = from - handedDropped;
            // When nothing was dropped at all, `from` is 0 with nothing handed or filled, and no
            // tick is given.
            if (filledDropped > filledKept) {
                tick = ring_[(ringHead_ + filledKept) % ring_.size()].GetTickIndex();
            }
            ringCount_ = std::min(ringCount_, filledKept);
            // The buffers kept before the song's start sound first.
            s.pulsesBeforeRelease = filledKept;
        }
        s.nextIsFirst = true;
        s.releaseAtNextPulse = true;
    }
    transport_->AnswerRefill(request, refill, tick);
}

// Each pulse is rescheduled from its own `before` scheduler, so it keeps the time it had. The loop
// stops at the first pulse that cannot be handed over.
void MidiOutput::HandOverAgain(std::size_t from, std::size_t to)
{
    ThreadState::Preparing& s = state_->preparing;
    for (std::size_t i = from; i < to; ++i) {
        s.scheduler = s.handed[(s.handedHead + i) % s.handed.size()].before;
        if (!HandOverAtNextPulse(i)) {
            return;
        }
    }
}

bool MidiOutput::HandOverAtNextPulse(std::size_t index)
{
    ThreadState::Preparing& s = state_->preparing;
    ThreadState::HandedPulse& pulse = s.handed[(s.handedHead + index) % s.handed.size()];
    const auto pulseTime = s.scheduler.NextPulseTime();
    if (!pulseTime) {
        return false;
    }
    // The fresh seq lies above the cut's upper bound (the old lastSeq), so the sender no longer
    // drops this pulse.
    pulse.seq = ++s.lastSeq;
    pulse.epoch = flushEpoch_.load();
    const double spacing = s.scheduler.BeginPulse(pulse.buffer.GetClockTime());
    if (!HandOverPulse(pulse.buffer, *pulseTime, spacing, pulse.seq,
            MakePulseReport(pulse.buffer, *pulseTime, spacing))) {
        return false;
    }
    s.scheduler.EndPulse();
    return true;
}

void MidiOutput::RetimeHandedOver()
{
    ThreadState::Preparing& s = state_->preparing;
    // Conductor timing is not retimed here.
    if (!transport_->IsPlaying() || s.scheduler.IsConductor()) {
        return;
    }
    std::uint64_t started = 0;
    // This returns if no handed pulse belongs to the current epoch, so there is nothing to retime
    // and no cut is requested.
    if (FirstHandedAfter(0) == s.handedCount || !CutHandedOver(started)) {
        return;
    }
    const std::size_t first = FirstHandedAfter(started);
    if (first == s.handedCount) {
        return;
    }
    reports_->DropAfter(started);
    // From the first pulse not started, at the time it had, with the new period.
    const detail::PulseScheduler resume = s.handed[(s.handedHead + first) % s.handed.size()].before;
    // Retiming stops at the pulse index the scheduler had reached, so the same pulses are replaced
    // and no more.
    const std::uint64_t next = s.scheduler.PulseIndex();
    s.scheduler = resume;
    // This brings in the new period.
    s.scheduler.Apply(s.clock);
    for (std::size_t i = first; i < s.handedCount && s.scheduler.PulseIndex() < next; ++i) {
        ThreadState::HandedPulse& pulse = s.handed[(s.handedHead + i) % s.handed.size()];
        if (!s.scheduler.NextPulseTime()) {
            break;
        }
        if (s.clock.userClockTime > 0.0) {
            pulse.buffer.SetClockTime(s.clock.userClockTime);
        }
        // Storing the retimed scheduler lets a later flush resume from the new timing.
        pulse.before = s.scheduler;
        if (!HandOverAtNextPulse(i)) {
            return;
        }
    }
}

bool MidiOutput::CutHandedOver(std::uint64_t& started)
{
    // The sender drops pulses with seq after the one it started last, up to this value, together
    // with their events.
    cutUpTo_.store(state_->preparing.lastSeq, std::memory_order_release);
    const std::uint64_t request = cutRequested_.fetch_add(1, std::memory_order_acq_rel) + 1;
    WakeSender();
    // Without a sending thread, this runs the sender's code here, which answers the cut at once.
    DriveSender();
    while (cutAcked_.load(std::memory_order_acquire) < request) {
        // A quit or a stopped sender would never answer.
        if (transport_->Look().quit || !senderRunning_.load()) {
            return false;
        }
        // The sending thread never waits for anything: it answers at once.
        timeSource_->WaitUntil(timeSource_->Now() + std::chrono::milliseconds(20));
    }
    started = cutFrom_.load(std::memory_order_relaxed);
    return true;
}

std::size_t MidiOutput::FirstHandedAfter(std::uint64_t seq) const
{
    const ThreadState::Preparing& s = state_->preparing;
    const std::uint64_t epoch = flushEpoch_.load();
    // Pulses from an earlier flush epoch are skipped. handedCount means none is after `seq`.
    for (std::size_t i = 0; i < s.handedCount; ++i) {
        const auto& pulse = s.handed[(s.handedHead + i) % s.handed.size()];
        if (pulse.epoch == epoch && pulse.seq > seq) {
            return i;
        }
    }
    return s.handedCount;
}

void MidiOutput::KeepHandedPulse(
    std::uint64_t seq, const detail::PulseScheduler& before, const MidiBuffer& buffer)
{
    ThreadState::Preparing& s = state_->preparing;
    // When full, the oldest pulse is overwritten. Example: with 256 kept and head 10, the head
    // becomes 11 and the new pulse goes in slot (11+255)%256 = 10.
    if (s.handedCount == s.handed.size()) {
        s.handedHead = (s.handedHead + 1) % s.handed.size();
        --s.handedCount;
    }
    ThreadState::HandedPulse& pulse = s.handed[(s.handedHead + s.handedCount) % s.handed.size()];
    ++s.handedCount;
    pulse.seq = seq;
    pulse.epoch = flushEpoch_.load();
    pulse.before = before;
    pulse.buffer = buffer;
}

bool MidiOutput::HandOverPulse(
    const MidiBuffer& buffer, TimePoint pulseTime, double spacing, std::uint64_t seq, PulseReport report)
{
    const unsigned int tick = buffer.GetTickIndex();
    // A minimum of 1 keeps EventTime from dividing by zero.
    const unsigned int ticksPerClock = std::max(1u, state_->preparing.clock.ticksPerClock);
    SendItem item;
    item.epoch = flushEpoch_.load();
    item.kind = SendItem::Pulse;
    item.tick = tick;
    item.seq = seq;
    item.at = pulseTime.time_since_epoch().count();
    // The Pulse item goes first: the sender decides whether to drop on each Pulse and applies that
    // to the events that follow it.
    if (!PushToSender(item)) {
        return false;
    }
    item.kind = SendItem::Event;
    for (const BufferEvent& e : buffer.GetEvents()) {
        item.event = e;
        item.at = EventTime(e, tick, ticksPerClock, pulseTime, spacing).time_since_epoch().count();
        if (!PushToSender(item)) {
            return false;
        }
    }
    WakeSender();
    report.seq = seq;
    // The report is deferred only when the whole pulse was handed over.
    reports_->Defer(report);
    return true;
}

PulseReport MidiOutput::MakePulseReport(const MidiBuffer& buffer, TimePoint pulseTime, double spacing)
{
    PulseReport report;
    report.at = pulseTime;
    report.tick = buffer.GetTickIndex();
    report.clockTime = buffer.GetClockTime();
    report.spacing = spacing;
    report.conductor = state_->preparing.scheduler.IsConductor();
    report.clockNumber = buffer.GetClockNumber();
    report.clocksPerClick = buffer.GetClocksPerClick();
    report.timeCodeSeconds = buffer.GetTimeCodeSeconds();
    report.nextTimeCodeSeconds = buffer.GetNextTimeCodeSeconds();
    return report;
}

TimePoint MidiOutput::EventTime(const BufferEvent& event, unsigned int tick, unsigned int ticksPerClock,
    TimePoint pulseTime, double spacing)
{
    // Immediate events, and those at or before the pulse's tick, sound with the pulse.
    if (event.immediate || event.tick <= tick) {
        return pulseTime;
    }
    // The cap keeps an event before the next pulse. Example: 12 ticks past, with 48 per clock and
    // 0.5 s spacing, gives 0.125 s after the pulse.
    const double fraction = std::min(static_cast<double>(event.tick - tick) / ticksPerClock, 0.999);
    return pulseTime + SecondsToDuration(fraction * spacing);
}

void MidiOutput::ReleaseAtPulse(TimePoint pulseTime)
{
    ThreadState::Preparing& s = state_->preparing;
    if (!s.releaseAtNextPulse) {
        return;
    }
    // Kept buffers before a song start play out first; each pulse counts one down.
    if (s.pulsesBeforeRelease > 0) {
        --s.pulsesBeforeRelease;
        return;
    }
    s.releaseAtNextPulse = false;
    SendItem item;
    item.epoch = flushEpoch_.load();
    // The sender keeps Release items even while it drops a cut's pulses.
    item.kind = SendItem::Release;
    item.at = pulseTime.time_since_epoch().count();
    PushToSender(item);
}

// ---------------------------------------------------------------- the thread that sends

void MidiOutput::ReleaseSounding(TimePoint when)
{
    ThreadState::Sending& s = state_->sending;
    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 0; note < 128; ++note) {
            // `owner` stores the track id + 1; a note-off with velocity 0 goes out on behalf of
            // that track.
            const std::uint32_t owner = s.sounding[channel][note];
            if (owner != 0) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kNoteOff | channel),
                    static_cast<std::uint8_t>(note), 0, static_cast<unsigned short>(owner - 1), when);
            }
        }
    }
}

} // namespace mivo_midi
