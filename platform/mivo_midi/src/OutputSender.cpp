// The sending thread's loop and its hand-shakes with the preparing thread.

#include "OutputSender.h"

#include "Diagnostics.h"
#include "OutputReports.h"
#include "RealtimePriority.h"

#include <mivo_midi/SteadyTimeSource.h>

#include <sys/prctl.h>

#include <algorithm>

namespace mivo_midi::detail {

using TimePoint = TimeSource::TimePoint;

OutputSender::OutputSender(
    OutputReports& reports, std::shared_ptr<TimeSource> time, std::shared_ptr<TimeSource> waiter)
    : reports_(reports)
    , time_(std::move(time))
    , waiter_(waiter ? std::move(waiter) : std::make_shared<SteadyTimeSource>())
    , commands_(std::make_unique<SpscRing<OutputCommand, 4096>>())
    , items_(std::make_unique<SpscRing<SendItem, 16384>>())
{
}

OutputSender::~OutputSender()
{
    StopThread();
}

std::shared_ptr<MidiSink> OutputSender::ReplaceSink(std::shared_ptr<MidiSink> sink)
{
    std::lock_guard lock(commandMutex_);
    std::swap(sink, sink_);
    return sink;
}

void OutputSender::SetTimeSource(std::shared_ptr<TimeSource> time)
{
    std::lock_guard lock(commandMutex_);
    time_ = std::move(time);
}

void OutputSender::Open(bool ownThread, bool realTimePriority, int spinMicroseconds)
{
    ownThread_ = ownThread;
    spinMicroseconds_ = spinMicroseconds;
    {
        // From here on a command goes into the ring: a caller that is running one
        // on its own thread finishes first, and none begins while the threads run.
        std::lock_guard lock(commandMutex_);
        queued_.store(true);
    }
    if (!ownThread) {
        return;
    }
    quit_.store(false);
    thread_ = std::thread([this] { ThreadMain(); });
    running_.store(true);
    if (realTimePriority) {
        const std::string refused = RequestRealtimePriorityFor(thread_.native_handle(), "sending");
        // Said once (the system's limits hold for every output the process
        // makes) and only on standard error: on most desktops no real-time
        // priority is granted, the look-ahead rides out what that costs, and a
        // dialog at every start would tell the rehearsal team nothing they can act on.
        if (!refused.empty() && FirstTime("no-realtime:sending")) {
            ReportError(refused);
        }
    }
}

void OutputSender::Finish()
{
    StopThread();
    ProcessCommands();
    if (sink_) {
        sink_->Finish();
    }
}

void OutputSender::Close()
{
    // Commands that came in after the threads' last look go out directly.
    std::lock_guard lock(commandMutex_);
    queued_.store(false);
    ProcessCommands();
}

void OutputSender::StopThread()
{
    if (!thread_.joinable()) {
        return;
    }
    running_.store(false);
    quit_.store(true);
    waiter_->Wake();
    thread_.join();
    threadId_.store(std::thread::id());
}

std::chrono::nanoseconds OutputSender::CpuTime() const
{
    return ThreadCpuTime(thread_);
}

void OutputSender::Wake()
{
    if (ownThread_) {
        waiter_->Wake();
    } else {
        time_->Wake();
    }
}

// Sending thread only. Everything it touches is preallocated; it calls the sink,
// reads the time and waits, and nothing else.
void OutputSender::ThreadMain()
{
    threadId_.store(std::this_thread::get_id());
    // Wake-ups as close to the deadline as the kernel can (default slack is 50 us).
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    TimeSource& time = *time_;
    while (!quit_.load(std::memory_order_acquire)) {
        const TimePoint next = SendDue(time.Now());
        if (next == TimePoint::max()) {
            waiter_->WaitUntil(CapByGainRamp(TimePoint::max()));
        } else {
            SleepUntil(CapByGainRamp(next), sending_.item.epoch);
        }
    }
}

TimePoint OutputSender::SendDue(TimePoint now)
{
    ProcessCommands();
    UpdateMasterGain(now);
    Sending& s = sending_;
    while (true) {
        const std::uint64_t cut = cutRequested_.load(std::memory_order_acquire);
        if (cut != s.cutSeen) {
            s.cutSeen = cut;
            s.cutLow = s.started;
            s.cutHigh = cutUpTo_.load(std::memory_order_acquire);
            cutFrom_.store(s.started, std::memory_order_relaxed);
            cutAcked_.store(cut, std::memory_order_release);
            if (ownThread_) {
                time_->Wake(); // the preparing thread waits for the answer
            }
        }
        SendItem& item = s.item;
        if (!s.haveItem) {
            s.haveItem = items_->Pop(item);
            if (!s.haveItem) {
                return TimePoint::max();
            }
        }
        if (item.kind == SendItem::Silence) {
            SilenceAll(now);
            silencedEpoch_.store(item.epoch, std::memory_order_release);
            if (ownThread_) {
                time_->Wake(); // the preparing thread waits for it
            }
            s.haveItem = false;
            continue;
        }
        if (item.epoch != flushEpoch_.load(std::memory_order_acquire)) {
            s.haveItem = false; // flushed: a stop or a new start dropped it
            continue;
        }
        if (item.kind == SendItem::Pulse) {
            s.dropping = item.seq > s.cutLow && item.seq <= s.cutHigh;
        }
        if (s.dropping && item.kind != SendItem::Release) {
            s.haveItem = false; // cut: handed over again, or refilled
            continue;
        }
        if (now < item.Time()) {
            return item.Time();
        }
        if (item.handedOver > item.at) {
            lateHandovers_.fetch_add(1, std::memory_order_relaxed);
        }
        if (item.kind == SendItem::Pulse) {
            reports_.SetTick(item.tick);
            s.started = item.seq;
            sink_->AdvanceTo(item.Time());
        } else if (item.kind == SendItem::Release) {
            ReleaseSounding(item.Time());
        } else {
            SendEvent(item.event, item.Time());
        }
        s.haveItem = false;
    }
}

TimePoint OutputSender::Drive()
{
    if (ownThread_) {
        return TimePoint::max();
    }
    return CapByGainRamp(SendDue(time_->Now()));
}

void OutputSender::SleepUntil(TimePoint until, std::uint64_t epoch)
{
    TimeSource& time = *time_;
    const auto spin = std::chrono::microseconds(spinMicroseconds_);
    if (until - time.Now() > spin) {
        waiter_->WaitUntil(until - spin);
        return; // the loop looks at its commands and comes back for the rest
    }
    while (time.Now() < until) {
        if (!commands_->Empty() || quit_.load(std::memory_order_relaxed)
            || flushEpoch_.load(std::memory_order_relaxed) != epoch
            || cutRequested_.load(std::memory_order_relaxed) != cutAcked_.load(std::memory_order_relaxed)) {
            return;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

// ---------------------------------------------------------------- the preparing thread's side

bool OutputSender::TryPush(SendItem item)
{
    item.handedOver = time_->Now().time_since_epoch().count();
    return items_->Push(item);
}

void OutputSender::FlushAndSilence()
{
    SendItem item;
    item.kind = SendItem::Silence;
    item.epoch = flushEpoch_.fetch_add(1) + 1;
    while (!items_->Push(item)) {
        Wake(); // the ring is full of what is now dropped at once
        Drive();
        std::this_thread::yield();
    }
    Wake();
    Drive();
    while (silencedEpoch_.load(std::memory_order_acquire) < item.epoch) {
        // The sending thread wakes this thread's time source when it has silenced.
        time_->WaitUntil(time_->Now() + std::chrono::milliseconds(20));
    }
}

bool OutputSender::Cut(std::uint64_t lastSeq, std::uint64_t& started)
{
    cutUpTo_.store(lastSeq, std::memory_order_release);
    const std::uint64_t request = cutRequested_.fetch_add(1, std::memory_order_acq_rel) + 1;
    Wake();
    Drive();
    while (cutAcked_.load(std::memory_order_acquire) < request) {
        if (!running_.load()) {
            return false;
        }
        // The sending thread never waits for anything: it answers at once.
        time_->WaitUntil(time_->Now() + std::chrono::milliseconds(20));
    }
    started = cutFrom_.load(std::memory_order_relaxed);
    return true;
}

} // namespace mivo_midi::detail
