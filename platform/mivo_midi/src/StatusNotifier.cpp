#include "StatusNotifier.h"

#include "Diagnostics.h"

#include <mivo_midi/MidiClock.h>

#include <notify/CallbackDispatcher.h>
#include <notify/Names.h>

#include <exception>

namespace mivo_midi::detail {

StatusNotifier::StatusNotifier(MidiClock* clock)
    : clock_(clock)
{
    thread_ = std::thread([this] { Run(); });
}

StatusNotifier::~StatusNotifier()
{
    Stop();
}

bool StatusNotifier::Post(const Status& status)
{
    if (!ring_.Push(status)) {
        return false;
    }
    posted_.release();
    return true;
}

void StatusNotifier::SetTimeCodeCallback(std::function<void(double, double, double)> callback)
{
    std::lock_guard lock(callbackMutex_);
    hasTimeCode_.store(static_cast<bool>(callback), std::memory_order_release);
    timeCode_ = std::move(callback);
}

void StatusNotifier::Stop()
{
    if (!thread_.joinable()) {
        return;
    }
    stop_.store(true, std::memory_order_release);
    posted_.release();
    thread_.join();
}

void StatusNotifier::Run()
{
    std::map<unsigned short, unsigned char> programs;
    while (true) {
        posted_.acquire();
        Status status;
        while (ring_.Pop(status)) {
            try {
                Deliver(status, programs);
            } catch (const std::exception& e) {
                ReportError(std::string("a status listener failed: ") + e.what());
            }
        }
        if (!programs.empty()) {
            try {
                notify::callbackDispatcher.Notify(notify::names::currentProgramIds, &programs);
            } catch (const std::exception& e) {
                ReportError(std::string("a program listener failed: ") + e.what());
            }
            programs.clear();
        }
        if (stop_.load(std::memory_order_acquire) && ring_.Empty()) {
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
    }
}

} // namespace mivo_midi::detail
