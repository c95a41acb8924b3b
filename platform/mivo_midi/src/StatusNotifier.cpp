/*
 * Moves status reports and error text off the output and sending threads onto a notifier thread
 * that calls the listeners. The producers only push into lock-free rings and release the posted_
 * semaphore. Each producer has its own status ring and its own error ring, because an SpscRing
 * takes exactly one pusher. Cues get a separate thread and ring. With tellAtOnce_, ramp ends and
 * cues are handled directly on the sending thread. Stop ends the cue thread first and the notifier
 * thread second.
 */
#include "StatusNotifier.h"

#include "Diagnostics.h"
#include "RealtimePriority.h"

#include <mivo_midi/MidiClock.h>

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>

#include <cstdio>
#include <exception>

namespace mivo_midi::detail {

StatusNotifier::StatusNotifier(MidiClock* clock, ErrorReporter reportError)
    : clock_(clock)
    , reportError_(std::move(reportError))
{
    thread_ = std::thread([this] { Run(); });
}

StatusNotifier::~StatusNotifier()
{
    Stop();
}

bool StatusNotifier::Post(const Status& status)
{
    // A full ring loses the status; the false return leaves the reaction to the caller.
    if (!ring_.Push(status)) {
        return false;
    }
    // There is one release per push, but Run drains every ring on each wake, so surplus permits
    // only cause empty passes.
    posted_.release();
    return true;
}

bool StatusNotifier::PostFromSender(const Status& status)
{
    // Only ramp ends are handled at once; every other kind still goes through the ring.
    if (tellAtOnce_ && status.kind == Status::RampEnded) {
        if (rampEnded_) {
            try {
                rampEnded_(status.armGeneration);
            } catch (const std::exception& e) {
                Report(std::string("handling the end of a gain ramp failed: ") + e.what());
            }
        }
        return true;
    }
    if (!senderRing_.Push(status)) {
        return false;
    }
    posted_.release();
    return true;
}

bool StatusNotifier::PostError(const char* what, const char* detail)
{
    return PushError(errors_, what, detail);
}

bool StatusNotifier::PostErrorFromSender(const char* what, const char* detail)
{
    return PushError(senderErrors_, what, detail);
}

bool StatusNotifier::PushError(ErrorRing& ring, const char* what, const char* detail)
{
    ErrorText error;
    if (detail) {
        // snprintf cuts text that does not fit the fixed buffer and always terminates it.
        std::snprintf(error.text, sizeof error.text, "%s: %s", what, detail);
    } else {
        std::snprintf(error.text, sizeof error.text, "%s", what);
    }
    if (!ring.Push(error)) {
        return false;
    }
    posted_.release();
    return true;
}

void StatusNotifier::Report(const std::string& text) const
{
    detail::Report(reportError_, text);
}

void StatusNotifier::SetTimeCodeCallback(std::function<void(double, double, double)> callback)
{
    std::lock_guard lock(callbackMutex_);
    // Deliver copies the callback under this mutex and calls it outside the lock, so a slow
    // listener never blocks this setter.
    hasTimeCode_.store(static_cast<bool>(callback), std::memory_order_release);
    timeCode_ = std::move(callback);
}

void StatusNotifier::StartCueThread(std::function<void(std::uint32_t)> callback, bool realTime)
{
    // The cue handler is set only once; an empty callback or a second call changes nothing.
    if (!callback || cueThread_.joinable()) {
        return;
    }
    cueSounded_ = std::move(callback);
    // In this mode no thread is started; PostCueFromSender tells cues directly.
    if (tellAtOnce_) {
        return;
    }
    cueThread_ = std::thread([this] { RunCues(); });
    if (realTime) {
        // Priority is requested through the native handle; a refusal is reported only the first
        // time.
        const std::string refused = RequestRealtimePriorityFor(cueThread_.native_handle(), "cue");
        if (!refused.empty() && FirstTime("no-realtime:cue")) {
            ReportError(refused);
        }
    }
}

bool StatusNotifier::PostCueFromSender(std::uint32_t cue)
{
    if (tellAtOnce_) {
        if (cueSounded_) {
            TellCue(cue);
        }
        return true;
    }
    // This fails when no cue thread runs or the ring is full.
    if (!cueThread_.joinable() || !cues_.Push(cue)) {
        return false;
    }
    cuesPosted_.release();
    return true;
}

void StatusNotifier::TellCue(std::uint32_t cue)
{
    try {
        cueSounded_(cue);
    } catch (const std::exception& e) {
        Report(std::string("telling an OSC cue failed: ") + e.what());
    }
}

void StatusNotifier::RunCues()
{
    while (true) {
        cuesPosted_.acquire();
        std::uint32_t cue = 0;
        while (cues_.Pop(cue)) {
            TellCue(cue);
        }
        // Stop is checked only after draining, so cues pushed before Stop are still told.
        if (stopCues_.load(std::memory_order_acquire) && cues_.Empty()) {
            return;
        }
    }
}

void StatusNotifier::Stop()
{
    if (cueThread_.joinable()) {
        stopCues_.store(true, std::memory_order_release);
        // The release wakes the thread blocked in acquire so it can see the stop flag.
        cuesPosted_.release();
        cueThread_.join();
    }
    if (!thread_.joinable()) {
        return;
    }
    stop_.store(true, std::memory_order_release);
    posted_.release();
    thread_.join();
}

void StatusNotifier::Run()
{
    // Program changes are merged per track over one drain and announced once per wake. Example:
    // values 5 then 7 for track 3 leave {3: 7}.
    std::map<unsigned short, unsigned char> programs;
    while (true) {
        posted_.acquire();
        Status status;
        // The sending thread's first: a cue among them is due the moment it came.
        while (senderRing_.Pop(status) || ring_.Pop(status)) {
            try {
                Deliver(status, programs);
            } catch (const std::exception& e) {
                Report(std::string("a status listener failed: ") + e.what());
            }
        }
        if (!programs.empty()) {
            try {
                notify::callbackDispatcher.Notify(notify::names::currentProgramIds, &programs);
            } catch (const std::exception& e) {
                Report(std::string("a program listener failed: ") + e.what());
            }
            programs.clear();
        }
        ErrorText error;
        while (errors_.Pop(error) || senderErrors_.Pop(error)) {
            Report(error.text);
        }
        // The thread exits only when stop is set and all four rings are empty.
        if (stop_.load(std::memory_order_acquire) && ring_.Empty() && senderRing_.Empty() && errors_.Empty()
            && senderErrors_.Empty()) {
            return;
        }
    }
}

void StatusNotifier::Deliver(const Status& status, std::map<unsigned short, unsigned char>& programs)
{
    switch (status.kind) {
    case Status::Program:
        programs[status.trackId] = status.value;
        break;
    case Status::TargetTempo: {
        double bpm = status.a;
        notify::callbackDispatcher.Notify(notify::names::reportTargetTempo, &bpm);
        break;
    }
    case Status::ActualTempo: {
        double bpm = status.a;
        notify::callbackDispatcher.Notify(notify::names::reportActualTempo, &bpm);
        break;
    }
    case Status::HitCaesura: {
        std::uint64_t armGeneration = status.armGeneration;
        notify::callbackDispatcher.Notify(notify::names::hit_caesura, &armGeneration);
        break;
    }
    case Status::TimeCode: {
        std::function<void(double, double, double)> callback;
        {
            std::lock_guard lock(callbackMutex_);
            // A copy is taken so the call runs without the lock.
            callback = timeCode_;
        }
        if (callback) {
            callback(status.a, status.b, status.c);
        }
        break;
    }
    case Status::Click:
        if (clock_) {
            clock_->FireClickCallback();
        }
        break;
    case Status::Downbeat:
        if (clock_) {
            clock_->FireDownbeatCallback();
        }
        break;
    case Status::RampEnded:
        // Ramp ends reach this point only when tellAtOnce_ is off.
        if (rampEnded_) {
            rampEnded_(status.armGeneration);
        }
        break;
    }
}

} // namespace mivo_midi::detail
