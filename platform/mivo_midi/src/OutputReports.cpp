/*
 * Keeps the pulse reports the preparing thread defers in a 64-entry ring, in the order they are
 * handed over. DeliverDue stops at the first one not yet due, so it relies on that order. Each
 * report, once told, becomes a GUI tick delayed by a set number of pulses plus status posts to the
 * notifier: target and actual tempo, click, downbeat and time code. A caesura report only sets the
 * tick and posts the caesura. Every post is skipped while there is no notifier (before Start,
 * after Forget). Only SetTimeCodeCallback, Start and Forget take timeCodeMutex_.
 */
#include "OutputReports.h"

#include "StatusNotifier.h"

#include <cmath>
#include <exception>

namespace mivo_midi::detail {

OutputReports::OutputReports(GuiTickCallback guiTick)
    : guiTick_(std::move(guiTick))
{
}

OutputReports::~OutputReports() = default;

void OutputReports::SetTimeCodeCallback(std::function<void(double, double, double)> callback)
{
    // Kept and also passed to a running notifier, which is why this may be called at any time.
    std::lock_guard lock(timeCodeMutex_);
    timeCode_ = std::move(callback);
    if (notifier_) {
        notifier_->SetTimeCodeCallback(timeCode_);
    }
}

void OutputReports::Start(MidiClock* clock, bool tellAtOnce, bool realTimeCues)
{
    std::lock_guard lock(timeCodeMutex_);
    notifier_ = std::make_unique<StatusNotifier>(clock, [this](const std::string& text) { Error(text); });
    notifier_->SetTimeCodeCallback(timeCode_);
    notifier_->SetRampEndedCallback(rampEnded_);
    if (tellAtOnce) {
        notifier_->TellAtOnce();
    }
    notifier_->StartCueThread(cueSounded_, realTimeCues);
}

void OutputReports::Stop()
{
    if (notifier_) {
        notifier_->Stop();
    }
}

void OutputReports::Forget()
{
    std::lock_guard lock(timeCodeMutex_);
    notifier_.reset();
}

void OutputReports::DecreaseGuiDelay()
{
    int delay = guiDelay_.load();
    // On failure compare_exchange_weak reloads `delay`, so racing callers keep the value within
    // 0..kMaxGuiDelay.
    while (delay > 0 && !guiDelay_.compare_exchange_weak(delay, delay - 1)) { }
}

void OutputReports::IncreaseGuiDelay()
{
    int delay = guiDelay_.load();
    while (delay < kMaxGuiDelay && !guiDelay_.compare_exchange_weak(delay, delay + 1)) { }
}

void OutputReports::Defer(const PulseReport& report)
{
    // The oldest is told before its time rather than lost.
    if (pendingCount_ == pending_.size()) {
        // More pulses ahead than reports kept: the oldest is told now.
        const PulseReport oldest = pending_[pendingHead_];
        pendingHead_ = (pendingHead_ + 1) % pending_.size();
        --pendingCount_;
        Deliver(oldest);
    }
    pending_[(pendingHead_ + pendingCount_) % pending_.size()] = report;
    ++pendingCount_;
}

void OutputReports::DeliverDue(TimePoint now)
{
    while (pendingCount_ > 0 && pending_[pendingHead_].at <= now) {
        const PulseReport report = pending_[pendingHead_];
        pendingHead_ = (pendingHead_ + 1) % pending_.size();
        --pendingCount_;
        Deliver(report);
    }
}

void OutputReports::DropPending(TimePoint now)
{
    DeliverDue(now);
    // The ring restarts empty at slot 0.
    pendingHead_ = 0;
    pendingCount_ = 0;
}

// Compacts in place, keeping order. Only Pulse reports with a later seq go; caesura reports stay.
// For example, seqs 4, 5, 6 plus a caesura with `seq` 4 keep 4 and the caesura.
void OutputReports::DropAfter(std::uint64_t seq)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pendingCount_; ++i) {
        const PulseReport report = pending_[(pendingHead_ + i) % pending_.size()];
        if (report.kind == PulseReport::Pulse && report.seq > seq) {
            continue;
        }
        pending_[(pendingHead_ + kept++) % pending_.size()] = report;
    }
    pendingCount_ = kept;
}

OutputReports::TimePoint OutputReports::NextTime() const
{
    // The maximum when empty, so a waiter is bounded by something else.
    return pendingCount_ > 0 ? pending_[pendingHead_].at : TimePoint::max();
}

void OutputReports::ActualTempo(double bpm)
{
    if (!notifier_) {
        return;
    }
    StatusNotifier::Status status;
    status.kind = StatusNotifier::Status::ActualTempo;
    status.a = bpm;
    notifier_->Post(status);
    // Remembered so TellPulse posts again only on a change.
    reportedActual_ = bpm;
}

void OutputReports::CaesuraReached(std::uint64_t armGeneration)
{
    if (!notifier_) {
        return;
    }
    StatusNotifier::Status status;
    status.kind = StatusNotifier::Status::HitCaesura;
    status.armGeneration = armGeneration;
    notifier_->Post(status);
}

bool OutputReports::PostError(const char* what, const char* detail)
{
    if (!notifier_) {
        return false;
    }
    // Still true when the ring is full: the error is only counted, not reported at once.
    if (!notifier_->PostError(what, detail)) {
        droppedErrors_.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
}

void OutputReports::ProgramSent(unsigned short trackId, std::uint8_t program)
{
    if (!notifier_) {
        return;
    }
    StatusNotifier::Status status;
    status.kind = StatusNotifier::Status::Program;
    status.trackId = trackId;
    status.value = program;
    notifier_->PostFromSender(status);
}

void OutputReports::CueSounded(std::uint32_t cue)
{
    if (notifier_) {
        notifier_->PostCueFromSender(cue);
    }
}

void OutputReports::RampEnded(std::uint64_t tag)
{
    if (!notifier_) {
        return;
    }
    StatusNotifier::Status status;
    status.kind = StatusNotifier::Status::RampEnded;
    status.armGeneration = tag;
    notifier_->PostFromSender(status);
}

bool OutputReports::PostErrorFromSender(const char* what, const char* detail)
{
    if (!notifier_) {
        return false;
    }
    if (!notifier_->PostErrorFromSender(what, detail)) {
        droppedErrors_.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
}

void OutputReports::SendGuiTick(unsigned int tick)
{
    // History holds kMaxGuiDelay + 1 ticks, so the one `delay` pulses back is never overwritten.
    // For example, delay 2 at pulse 10 tells the tick of pulse 8. Nothing is told for the first
    // `delay` pulses.
    const int delay = guiDelay_.load();
    guiHistory_[guiPulses_ % guiHistory_.size()] = tick;
    const std::uint64_t pulses = guiPulses_++;
    if (!guiTick_ || pulses < static_cast<std::uint64_t>(delay)) {
        return;
    }
    try {
        guiTick_(guiHistory_[(pulses - static_cast<std::uint64_t>(delay)) % guiHistory_.size()]);
    } catch (const std::exception& e) {
        // Without a notifier the failure goes straight to the error slot.
        if (!PostError("the GUI tick failed", e.what())) {
            Error(std::string("the GUI tick failed: ") + e.what());
        }
    }
}

void OutputReports::Deliver(const PulseReport& report)
{
    if (report.kind == PulseReport::Caesura) {
        tick_.store(report.tick);
        CaesuraReached(report.armGeneration);
        return;
    }
    SendGuiTick(report.tick);
    TellPulse(report);
}

void OutputReports::TellPulse(const PulseReport& report)
{
    if (!notifier_) {
        return;
    }
    const bool conductor = report.conductor;
    // A conductor pulse uses its clock time, otherwise its spacing. At 24 clocks per quarter, a
    // period of 0.025 s gives 60 / (24 × 0.025) = 100 bpm.
    const double period = conductor ? report.clockTime : report.spacing;
    if (period > 0.0) {
        const double target = 60.0 / (24.0 * period);
        // Posted only when it moves by more than 0.005 bpm from the last one posted.
        if (std::fabs(target - reportedTarget_) > 0.005) {
            StatusNotifier::Status status;
            status.kind = StatusNotifier::Status::TargetTempo;
            status.a = target;
            notifier_->Post(status);
            reportedTarget_ = target;
        }
        if (!conductor && std::fabs(target - reportedActual_) > 0.005) {
            ActualTempo(target);
        }
    }
    // An unset click length counts as 24 clocks.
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

} // namespace mivo_midi::detail
