// The sending thread of MidiOutput and the preparing thread's side of the ring
// that feeds it.

#include <mivo_midi/MidiOutput.h>

#include "Diagnostics.h"
#include "MidiOutputThreadState.h"
#include "OutputCommand.h"
#include "OutputReports.h"
#include "OutputTransport.h"
#include "PulseReport.h"
#include "RealtimePriority.h"
#include "SendItem.h"
#include "SpscRing.h"
#include "StatusNotifier.h"

#include <sys/prctl.h>

#include <algorithm>

namespace mivo_midi {

using detail::PulseReport;
using detail::SendItem;
using TimePoint = TimeSource::TimePoint;

// ---------------------------------------------------------------- sending thread

void MidiOutput::StartSender()
{
    senderQuit_.store(false);
    sender_ = std::thread([this] { SenderMain(); });
    senderRunning_.store(true);
    if (options_.realTimePriority) {
        const std::string refused = detail::RequestRealtimePriorityFor(sender_.native_handle(), "sending");
        // Said once (the system's limits hold for every output the process
        // makes) and only on standard error: on most desktops no real-time
        // priority is granted, the look-ahead rides out what that costs, and a
        // dialog at every start would tell the rehearsal team nothing they can act on.
        if (!refused.empty() && detail::FirstTime("no-realtime:sending")) {
            detail::ReportError(refused);
        }
    }
}

void MidiOutput::StopSender()
{
    if (!sender_.joinable()) {
        return;
    }
    senderRunning_.store(false);
    senderQuit_.store(true);
    senderWait_->Wake();
    sender_.join();
    senderId_.store(std::thread::id());
}

void MidiOutput::WakeSender()
{
    if (senderThreaded_) {
        senderWait_->Wake();
    } else {
        timeSource_->Wake();
    }
}

// Sending thread only. Everything it touches is preallocated; it calls the sink,
// reads the time and waits, and nothing else.
void MidiOutput::SenderMain()
{
    senderId_.store(std::this_thread::get_id());
    // Wake-ups as close to the deadline as the kernel can (default slack is 50 us).
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    TimeSource& time = *timeSource_;
    while (!senderQuit_.load(std::memory_order_acquire)) {
        const TimePoint next = SendDue(time.Now());
        if (next == TimePoint::max()) {
            senderWait_->WaitUntil(CapByGainRamp(TimePoint::max()));
        } else {
            SenderSleepUntil(CapByGainRamp(next), state_->sending.queue.item.epoch);
        }
    }
}

TimePoint MidiOutput::SendDue(TimePoint now)
{
    ProcessCommands();
    UpdateMasterGain(now);
    ThreadState::Sending::Queue& q = state_->sending.queue;
    while (true) {
        const std::uint64_t cut = cutRequested_.load(std::memory_order_acquire);
        if (cut != q.cutSeen) {
            q.cutSeen = cut;
            q.cutLow = q.started;
            q.cutHigh = cutUpTo_.load(std::memory_order_acquire);
            cutFrom_.store(q.started, std::memory_order_relaxed);
            cutAcked_.store(cut, std::memory_order_release);
            if (senderThreaded_) {
                timeSource_->Wake(); // the preparing thread waits for the answer
            }
        }
        SendItem& item = q.item;
        if (!q.have) {
            q.have = sendRing_->Pop(item);
            if (!q.have) {
                return TimePoint::max();
            }
        }
        if (item.kind == SendItem::Silence) {
            SilenceAll(now);
            silencedEpoch_.store(item.epoch, std::memory_order_release);
            if (senderThreaded_) {
                timeSource_->Wake(); // the preparing thread waits for it
            }
            q.have = false;
            continue;
        }
        if (item.epoch != flushEpoch_.load(std::memory_order_acquire)) {
            q.have = false; // flushed: a stop or a new start dropped it
            continue;
        }
        if (item.kind == SendItem::Pulse) {
            q.dropping = item.seq > q.cutLow && item.seq <= q.cutHigh;
        }
        if (q.dropping && item.kind != SendItem::Release) {
            q.have = false; // cut: handed over again, or refilled
            continue;
        }
        if (now < item.Time()) {
            return item.Time();
        }
        if (item.handedOver > item.at) {
            lateHandovers_.fetch_add(1, std::memory_order_relaxed);
        }
        if (item.kind == SendItem::Pulse) {
            reports_->SetTick(item.tick);
            q.started = item.seq;
            sink_->AdvanceTo(item.Time());
        } else if (item.kind == SendItem::Release) {
            ReleaseSounding(item.Time());
        } else {
            SendEvent(item.event, item.Time());
        }
        q.have = false;
    }
}

TimePoint MidiOutput::DriveSender()
{
    if (senderThreaded_) {
        return TimePoint::max();
    }
    return CapByGainRamp(SendDue(timeSource_->Now()));
}

void MidiOutput::SenderSleepUntil(TimePoint until, std::uint64_t epoch)
{
    TimeSource& time = *timeSource_;
    const auto spin = std::chrono::microseconds(options_.spinMicroseconds);
    if (until - time.Now() > spin) {
        senderWait_->WaitUntil(until - spin);
        return; // the loop looks at its commands and comes back for the rest
    }
    while (time.Now() < until) {
        if (!commands_->Empty() || senderQuit_.load(std::memory_order_relaxed)
            || flushEpoch_.load(std::memory_order_relaxed) != epoch
            || cutRequested_.load(std::memory_order_relaxed) != cutAcked_.load(std::memory_order_relaxed)) {
            return;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

// ---------------------------------------------------------------- preparing side

bool MidiOutput::PushToSender(SendItem item)
{
    item.handedOver = timeSource_->Now().time_since_epoch().count();
    while (!sendRing_->Push(item)) {
        // A full ring is a look-ahead longer than the ring: wait for room.
        WakeSender();
        const detail::OutputTransport::View transport = transport_->Look();
        if (transport.quit || !transport.armed
            || transport.armGeneration != state_->preparing.seenOutputArm) {
            return false;
        }
        const TimePoint next = DriveSender();
        timeSource_->WaitUntil(std::min(next, timeSource_->Now() + std::chrono::milliseconds(1)));
    }
    return true;
}

void MidiOutput::FlushAndSilence()
{
    SendItem item;
    item.kind = SendItem::Silence;
    item.epoch = flushEpoch_.fetch_add(1) + 1;
    while (!sendRing_->Push(item)) {
        WakeSender(); // the ring is full of what is now dropped at once
        DriveSender();
        std::this_thread::yield();
    }
    WakeSender();
    DriveSender();
    while (silencedEpoch_.load(std::memory_order_acquire) < item.epoch) {
        // The sending thread wakes this thread's time source when it has silenced.
        timeSource_->WaitUntil(timeSource_->Now() + std::chrono::milliseconds(20));
    }
}

void MidiOutput::PrepareWaitUntil(TimePoint until)
{
    const TimePoint sendNext = DriveSender();
    timeSource_->WaitUntil(std::min({ until, reports_->NextTime(), sendNext }));
}

} // namespace mivo_midi
