// The transport hand-shake of MidiOutput: priming, arming and disarming, asked
// for on the player's threads and answered by the preparing thread.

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

namespace {

std::int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool MidiOutput::PlaybackIsActive() const
{
    return armed_.load() || playing_.load();
}

bool MidiOutput::GetPrimeBuffersInProgress() const
{
    if (!primeInProgress_.load()) {
        return false;
    }
    const auto waited = std::chrono::nanoseconds(SteadyNanoseconds() - primeRequestedAt_.load());
    if (waited > ThreadWait() || !threadRunning_.load()) {
        if (primeInProgress_.exchange(false)) {
            ReportEngineError("priming the MIDI output did not finish within "
                + std::to_string(ThreadWait().count()) + " ms; playback is armed without it");
        }
        return false;
    }
    return true;
}

bool MidiOutput::WaitForPriming()
{
    if (OnOutputThread()) {
        // Nobody else fills for this thread: what is asked of it is done now.
        if (primeRequested_.load() != primeHandled_.load()) {
            DoPrime();
        }
        return true;
    }
    {
        std::unique_lock lock(stateMutex_);
        if (stateChanged_.wait_for(lock, ThreadWait(),
                [this] { return !primeInProgress_.load() || !threadRunning_.load() || quit_.load(); })) {
            return true;
        }
    }
    // Reports the overdue request and lets it count as done.
    return !GetPrimeBuffersInProgress();
}

void MidiOutput::PrimeBuffers(std::unique_lock<std::recursive_mutex>& lock)
{
    (void)lock; // outputLock is held by the caller; the output never takes it.
    if (OnOutputThread()) {
        primeRequestedAt_.store(SteadyNanoseconds());
        primeInProgress_.store(true);
        primeRequested_.fetch_add(1);
        DoPrime();
        return;
    }
    std::lock_guard park(parkMutex_);
    primeRequestedAt_.store(SteadyNanoseconds());
    primeInProgress_.store(true);
    primeRequested_.fetch_add(1);
    if (!threadRunning_.load()) {
        SetPrimeDone();
        return;
    }
    if (parked_) {
        // The thread waits for the player's lock and fills nothing until it has it.
        DoPrime();
        return;
    }
    timeSource_->Wake();
}

void MidiOutput::SetPrimeDone()
{
    {
        std::lock_guard lock(stateMutex_);
        primeInProgress_.store(false);
    }
    stateChanged_.notify_all();
}

void MidiOutput::DoPrime()
{
    // Not under outputLock: the player waits for the end of priming holding it.
    const std::uint64_t request = primeRequested_.load();
    // Where the seek before this request put the output: a seek made while the
    // prime fills has the last word on where playback starts.
    unsigned int seekedTick = soundingTick_.load();
    ClearRing();
    FillAhead();
    // Told before the prime counts as done: whoever waited for it and seeks next
    // must not find its tick overwritten by this older one afterwards.
    if (ringCount_ > 0 && !playing_.load()) {
        soundingTick_.compare_exchange_strong(seekedTick, Front().GetTickIndex());
    }
    primeHandled_.store(request);
    if (primeRequested_.load() == request) {
        SetPrimeDone();
    }
}

void MidiOutput::Seek(unsigned int tick)
{
    if (!playing_.load()) {
        soundingTick_.store(tick);
    }
}

bool MidiOutput::ArmPlayback()
{
    if (!threadRunning_.load()) {
        return false;
    }
    {
        std::lock_guard lock(stateMutex_);
        armedAt_.store(timeSource_->Now().time_since_epoch().count());
        armed_.store(true);
        armGeneration_.fetch_add(1);
    }
    timeSource_->Wake();
    return true;
}

void MidiOutput::DisarmPlayback()
{
    {
        std::lock_guard lock(stateMutex_);
        armed_.store(false);
        disarmGeneration_.fetch_add(1);
    }
    if (!threadRunning_.load() || OnOutputThread()) {
        return; // the output thread stops when it looks next
    }
    timeSource_->Wake();
    std::unique_lock lock(stateMutex_);
    if (!stateChanged_.wait_for(lock, ThreadWait(), [this] { return !playing_.load() || quit_.load(); })) {
        ReportEngineError("the MIDI output thread did not stop within " + std::to_string(ThreadWait().count())
            + " ms; going on without waiting for it");
    }
}

unsigned int MidiOutput::GetTickIndex() const
{
    return soundingTick_.load();
}

} // namespace mivo_midi
