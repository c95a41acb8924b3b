// Flushing what the preparing thread has prepared ahead: a tempo change retimes
// the pulses handed over already, a refill (a transposition, reloaded edits, a
// seek) drops them and fills again from the first clock not yet heard.

#include "OutputPreparing.h"

#include <mivo_midi/MidiClock.h>

#include "OutputReports.h"
#include "OutputSender.h"
#include "OutputTransport.h"

#include <algorithm>

namespace mivo_midi::detail {

using TimePoint = TimeSource::TimePoint;

// Serves one refill request. While playing, it cuts the sender after the last pulse handed over
// and drops the deferred reports of the pulses the cut removed. The pulses that precede the last
// song start among what is dropped are handed over again. It then answers the transport with the
// tick to refill from. When not playing, it answers at once with no refill and no tick.
void OutputPreparing::HandleRefillRequest()
{
    const std::uint64_t request = transport_.TakeRefill();
    std::optional<unsigned int> tick;
    const bool refill = transport_.IsPlaying();
    if (refill) {
        // The scheduler as it stands after the last pulse prepared; the else branch restores it
        // after HandOverAgain has moved it.
        const PulseScheduler scheduled = scheduler_;
        std::uint64_t started = 0;
        // Stays handedCount_ when Cut returns false or nothing of this run follows `started`: then
        // only filled buffers count as dropped.
        std::size_t first = handedCount_;
        if (sender_.Cut(lastSeq_, started)) {
            first = FirstHandedAfter(started);
            if (first < handedCount_) {
                reports_.DropAfter(started);
            }
        }
        // What is dropped: the pulses handed over from `first`, then the buffers
        // filled. The fill position stands in the song of the last
        // of them: what comes before that song's start (an attacca's song
        // before) stays as prepared, and the refill starts at the song's start.
        const std::size_t handedDropped = handedCount_ - first;
        const std::size_t filledDropped = ringCount_;
        // Indexes everything dropped as one sequence: the handed pulses from `first`, then the
        // filled buffers in ring order. For example, with 3 handed and 2 filled dropped, i 0..2
        // are Handed(first..first+2) and i 3..4 are Filled(0..1).
        auto droppedAt = [&](std::size_t i) -> const MidiBuffer& {
            return i < handedDropped ? Handed(first + i).buffer : Filled(i - handedDropped);
        };
        std::size_t from = 0;
        // Starts at 1 because a song start at index 0 gives the same `from` as none. A later song
        // start overrides an earlier one, so `from` ends as the last one.
        for (std::size_t i = 1; i < handedDropped + filledDropped; ++i) {
            if (droppedAt(i).GetStartsSong()) {
                from = i;
            }
        }
        // The song start (or the first dropped pulse) is among the handed pulses. For example,
        // with first 5 and from 2, pulses 5 and 6 are handed over again, 7 kept pulses remain, and
        // filling resumes at pulse 7's tick with its saved scheduler.
        if (from < handedDropped) {
            const HandedPulse& resume = Handed(first + from);
            tick = resume.buffer.GetTickIndex();
            const PulseScheduler before = resume.before;
            HandOverAgain(first, first + from);
            scheduler_ = before; // the refill plays at the times they had
            // Beats and periods the clock brought since are applied again.
            clockVersion_ = clock_->GetVersion() + 1;
            handedCount_ = first + from;
            // Every filled buffer lies after the song start, so the ring is emptied and the
            // release comes at the very next pulse.
            ringCount_ = 0;
            pulsesBeforeRelease_ = 0;
        } else {
            // The song start is among the filled buffers: every dropped handed pulse is handed
            // over again. For example, with 2 handed dropped and from 4, 2 filled buffers are
            // kept. If 3 were filled, filling resumes at Filled(2)'s tick.
            HandOverAgain(first, handedCount_);
            scheduler_ = scheduled;
            const std::size_t filledKept = from - handedDropped;
            // False only when nothing at all was dropped (from 0, no handed or filled), and then
            // no tick is answered.
            if (filledDropped > filledKept) {
                tick = Filled(filledKept).GetTickIndex();
            }
            ringCount_ = std::min(ringCount_, filledKept);
            // The buffers kept before the song's start sound first.
            pulsesBeforeRelease_ = filledKept;
        }
        nextIsFirst_ = true;
        releaseAtNextPulse_ = true;
    }
    transport_.AnswerRefill(request, refill, tick);
}

// Each pulse starts from the scheduler saved before it, so it keeps its old time. The first
// failure ends the loop, and the pulses after it are not handed over.
void OutputPreparing::HandOverAgain(std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        scheduler_ = Handed(i).before;
        if (!HandOverAtNextPulse(i)) {
            return;
        }
    }
}

// The pulse gets a fresh seq and the sender's current epoch, so that later cuts and
// FirstHandedAfter see it as handed over anew. EndPulse runs only when the hand-over succeeded.
bool OutputPreparing::HandOverAtNextPulse(std::size_t index)
{
    HandedPulse& pulse = Handed(index);
    const auto pulseTime = scheduler_.NextPulseTime();
    if (!pulseTime) {
        return false;
    }
    pulse.seq = ++lastSeq_;
    pulse.epoch = sender_.Epoch();
    const double spacing = scheduler_.BeginPulse(pulse.buffer.GetClockTime());
    if (!HandOverPulse(pulse.buffer, *pulseTime, spacing, pulse.seq,
            MakePulseReport(pulse.buffer, *pulseTime, spacing))) {
        return false;
    }
    scheduler_.EndPulse();
    return true;
}

// Not for a conductor scheduler. The pulses after the one the sender has started are handed over
// again from the scheduler saved before the first of them, with the current clock state applied.
void OutputPreparing::RetimeHandedOver()
{
    if (!transport_.IsPlaying() || scheduler_.IsConductor()) {
        return;
    }
    std::uint64_t started = 0;
    // No kept pulse of the current epoch: there is nothing to retime, so no cut is made.
    if (FirstHandedAfter(0) == handedCount_ || !sender_.Cut(lastSeq_, started)) {
        return;
    }
    const std::size_t first = FirstHandedAfter(started);
    if (first == handedCount_) {
        return;
    }
    reports_.DropAfter(started);
    // From the first pulse not started, at the time it had, with the new period.
    const PulseScheduler resume = Handed(first).before;
    const std::uint64_t next = scheduler_.PulseIndex();
    scheduler_ = resume;
    scheduler_.Apply(clockState_);
    // Stops once the scheduler has reached the pulse index it had before, so no more pulses are
    // handed over than were already.
    for (std::size_t i = first; i < handedCount_ && scheduler_.PulseIndex() < next; ++i) {
        HandedPulse& pulse = Handed(i);
        if (!scheduler_.NextPulseTime()) {
            break;
        }
        // Only a positive user clock time replaces the buffer's own, so that BeginPulse spaces its
        // events with the new period.
        if (clockState_.userClockTime > 0.0) {
            pulse.buffer.SetClockTime(clockState_.userClockTime);
        }
        // Saved so that a later retime or refill resumes this pulse at its new timing.
        pulse.before = scheduler_;
        if (!HandOverAtNextPulse(i)) {
            return;
        }
    }
}

// Scans oldest first and skips pulses of an older sender epoch; returns handedCount_ when none
// qualifies. For example, current-epoch seqs 10, 11, 12 with `seq` 11 give index 2.
std::size_t OutputPreparing::FirstHandedAfter(std::uint64_t seq) const
{
    const std::uint64_t epoch = sender_.Epoch();
    for (std::size_t i = 0; i < handedCount_; ++i) {
        const auto& pulse = Handed(i);
        if (pulse.epoch == epoch && pulse.seq > seq) {
            return i;
        }
    }
    return handedCount_;
}

void OutputPreparing::KeepHandedPulse(
    std::uint64_t seq, const PulseScheduler& before, const MidiBuffer& buffer)
{
    // Full at kHandedKept: the oldest kept pulse gives way.
    if (handedCount_ == handed_.size()) {
        handedHead_ = (handedHead_ + 1) % handed_.size();
        --handedCount_;
    }
    HandedPulse& pulse = Handed(handedCount_);
    ++handedCount_;
    pulse.seq = seq;
    pulse.epoch = sender_.Epoch();
    pulse.before = before;
    pulse.buffer = buffer;
}

// Pushes the pulse item, then one event item per buffer event, all with the same seq and epoch,
// and wakes the sender once. The report is deferred only when every push succeeded.
bool OutputPreparing::HandOverPulse(
    const MidiBuffer& buffer, TimePoint pulseTime, double spacing, std::uint64_t seq, PulseReport report)
{
    const unsigned int tick = buffer.GetTickIndex();
    // At least 1, so EventTime never divides by zero.
    const unsigned int ticksPerClock = std::max(1u, clockState_.ticksPerClock);
    SendItem item;
    item.epoch = sender_.Epoch();
    item.kind = SendItem::Pulse;
    item.tick = tick;
    item.seq = seq;
    item.at = pulseTime.time_since_epoch().count();
    if (!Push(item)) {
        return false;
    }
    item.kind = SendItem::Event;
    for (const BufferEvent& e : buffer.GetEvents()) {
        item.event = e;
        item.at = EventTime(e, tick, ticksPerClock, pulseTime, spacing).time_since_epoch().count();
        if (!Push(item)) {
            return false;
        }
    }
    sender_.Wake();
    report.seq = seq;
    reports_.Defer(report);
    return true;
}

PulseReport OutputPreparing::MakePulseReport(
    const MidiBuffer& buffer, TimePoint pulseTime, double spacing) const
{
    PulseReport report;
    report.at = pulseTime;
    report.tick = buffer.GetTickIndex();
    report.clockTime = buffer.GetClockTime();
    report.spacing = spacing;
    report.conductor = scheduler_.IsConductor();
    report.clockNumber = buffer.GetClockNumber();
    report.clocksPerClick = buffer.GetClocksPerClick();
    report.timeCodeSeconds = buffer.GetTimeCodeSeconds();
    report.nextTimeCodeSeconds = buffer.GetNextTimeCodeSeconds();
    return report;
}

TimePoint OutputPreparing::EventTime(const BufferEvent& event, unsigned int tick, unsigned int ticksPerClock,
    TimePoint pulseTime, double spacing)
{
    // Immediate events and events not after the pulse's tick sound at the pulse itself.
    if (event.immediate || event.tick <= tick) {
        return pulseTime;
    }
    // Capped below one whole clock, so an event stays before the next pulse. For example, pulse
    // tick 96, event tick 98, 4 ticks per clock and 0.02 s spacing give 0.5 × 0.02 = 10 ms after
    // the pulse.
    const double fraction = std::min(static_cast<double>(event.tick - tick) / ticksPerClock, 0.999);
    return pulseTime + SecondsToDuration(fraction * spacing);
}

void OutputPreparing::ReleaseAtPulse(TimePoint pulseTime)
{
    if (!releaseAtNextPulse_) {
        return;
    }
    // The pulses kept ahead of the song start pass first, one per call.
    if (pulsesBeforeRelease_ > 0) {
        --pulsesBeforeRelease_;
        return;
    }
    releaseAtNextPulse_ = false;
    SendItem item;
    item.epoch = sender_.Epoch();
    item.kind = SendItem::Release;
    item.at = pulseTime.time_since_epoch().count();
    Push(item);
}

} // namespace mivo_midi::detail
