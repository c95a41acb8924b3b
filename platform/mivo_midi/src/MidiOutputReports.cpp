// What the program hears of what MidiOutput has sounded: the GUI tick, tempo,
// click, downbeat and time code reports.

#include <mivo_midi/MidiEvent.h>
#include <mivo_midi/MidiOutput.h>

#include "ClockLink.h"
#include "ControllerNumbers.h"
#include "Diagnostics.h"
#include "MidiOutputThreadState.h"
#include "OutputCommand.h"
#include "PulseReport.h"
#include "PulseScheduler.h"
#include "RealtimePriority.h"
#include "SendItem.h"
#include "SpscRing.h"
#include "StatusNotifier.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace mivo_midi {

using detail::OutputCommand;
using detail::PulseReport;
using detail::SendItem;
using detail::StatusNotifier;
using TimePoint = TimeSource::TimePoint;

void MidiOutput::SetTimeCodeCallback(std::function<void(double, double, double)> callback)
{
    std::lock_guard lock(timeCodeMutex_);
    timeCode_ = std::move(callback);
    if (notifier_) {
        notifier_->SetTimeCodeCallback(timeCode_);
    }
}

void MidiOutput::DecreaseGuiDelay()
{
    int delay = guiDelay_.load();
    while (delay > 0 && !guiDelay_.compare_exchange_weak(delay, delay - 1)) { }
}

void MidiOutput::IncreaseGuiDelay()
{
    int delay = guiDelay_.load();
    while (delay < kMaxGuiDelay && !guiDelay_.compare_exchange_weak(delay, delay + 1)) { }
}

void MidiOutput::SendGuiTick(unsigned int tick)
{
    ThreadState::Preparing& s = state_->preparing;
    const int delay = guiDelay_.load();
    s.guiHistory[s.guiPulses % s.guiHistory.size()] = tick;
    const std::uint64_t pulses = s.guiPulses++;
    if (!guiTick_ || pulses < static_cast<std::uint64_t>(delay)) {
        return;
    }
    try {
        guiTick_(s.guiHistory[(pulses - static_cast<std::uint64_t>(delay)) % s.guiHistory.size()]);
    } catch (const std::exception& e) {
        ReportFromOutputThread("the GUI tick failed", e.what());
    }
}

void MidiOutput::DeliverReport(const PulseReport& report)
{
    if (report.kind == PulseReport::Caesura) {
        soundingTick_.store(report.tick);
        if (notifier_) {
            StatusNotifier::Status status;
            status.kind = StatusNotifier::Status::HitCaesura;
            status.armGeneration = report.armGeneration;
            notifier_->Post(status);
        }
        return;
    }
    SendGuiTick(report.tick);
    ReportPulse(report);
}

void MidiOutput::ReportPulse(const PulseReport& report)
{
    if (!notifier_) {
        return;
    }
    ThreadState::Preparing& s = state_->preparing;
    const bool conductor = report.conductor;
    const double period = conductor ? report.clockTime : report.spacing;
    if (period > 0.0) {
        const double target = 60.0 / (24.0 * period);
        if (std::fabs(target - s.reportedTarget) > 0.005) {
            StatusNotifier::Status status;
            status.kind = StatusNotifier::Status::TargetTempo;
            status.a = target;
            notifier_->Post(status);
            s.reportedTarget = target;
        }
        if (!conductor && std::fabs(target - s.reportedActual) > 0.005) {
            StatusNotifier::Status status;
            status.kind = StatusNotifier::Status::ActualTempo;
            status.a = target;
            notifier_->Post(status);
            s.reportedActual = target;
        }
    }
    const int clocksPerClick = report.clocksPerClick > 0 ? report.clocksPerClick : 24;
    if (report.clockNumber % clocksPerClick == 0) {
        StatusNotifier::Status status;
        status.kind = StatusNotifier::Status::Click;
        notifier_->Post(status);
    }
    if (report.clockNumber == 0) {
        StatusNotifier::Status status;
        status.kind = StatusNotifier::Status::Downbeat;
        notifier_->Post(status);
    }
    if (notifier_->HasTimeCodeCallback()) {
        StatusNotifier::Status status;
        status.kind = StatusNotifier::Status::TimeCode;
        status.a = report.timeCodeSeconds;
        status.b = report.nextTimeCodeSeconds;
        status.c = report.spacing;
        notifier_->Post(status);
    }
}

} // namespace mivo_midi
