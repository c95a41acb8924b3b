// The transport hand-shake of MidiOutput: priming, arming and disarming, asked
// for on the player's threads and answered by the preparing thread.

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

#include <algorithm>
#include <cmath>
#include <exception>

namespace mivo_midi {

using detail::OutputCommand;
using detail::PulseReport;
using detail::SendItem;
using detail::StatusNotifier;
using TimePoint = TimeSource::TimePoint;

bool MidiOutput::PlaybackIsActive() const
{
    return transport_->IsActive();
}

bool MidiOutput::GetPrimeBuffersInProgress() const
{
    bool overdue = false;
    const bool inProgress = transport_->PrimeInProgress(ThreadWait(), overdue);
    if (overdue) {
        ReportEngineError("priming the MIDI output did not finish within "
            + std::to_string(ThreadWait().count()) + " ms; playback is armed without it");
    }
    return inProgress;
}

bool MidiOutput::WaitForPriming()
{
    if (OnOutputThread()) {
        // Nobody else fills for this thread: what is asked of it is done now.
        if (transport_->Look().primeAsked) {
            DoPrime();
        }
        return true;
    }
    if (transport_->WaitForPriming(ThreadWait())) {
        return true;
    }
    // Reports the overdue request and lets it count as done.
    return !GetPrimeBuffersInProgress();
}

void MidiOutput::PrimeBuffers(std::unique_lock<std::recursive_mutex>& lock)
{
    (void)lock; // outputLock is held by the caller; the output never takes it.
    if (OnOutputThread()) {
        transport_->AskPrime();
        DoPrime();
        return;
    }
    std::lock_guard park(parkMutex_);
    transport_->AskPrime();
    if (!threadRunning_.load()) {
        transport_->PrimeDone(transport_->TakePrime());
        return;
    }
    if (parked_) {
        // The thread waits for the player's lock and fills nothing until it has it.
        DoPrime();
        return;
    }
    timeSource_->Wake();
}

void MidiOutput::DoPrime()
{
    // Not under outputLock: the player waits for the end of priming holding it.
    const std::uint64_t request = transport_->TakePrime();
    // Where the seek before this request put the output: a seek made while the
    // prime fills has the last word on where playback starts.
    const unsigned int seekedTick = reports_->Tick();
    ClearRing();
    FillAhead();
    // Told before the prime counts as done: whoever waited for it and seeks next
    // must not find its tick overwritten by this older one afterwards.
    if (ringCount_ > 0 && !transport_->IsPlaying()) {
        reports_->ReplaceTick(seekedTick, Front().GetTickIndex());
    }
    transport_->PrimeDone(request);
}

void MidiOutput::Seek(unsigned int tick)
{
    if (!transport_->IsPlaying()) {
        reports_->SetTick(tick);
    }
}

bool MidiOutput::ArmPlayback()
{
    if (!threadRunning_.load()) {
        return false;
    }
    transport_->Arm(timeSource_->Now());
    timeSource_->Wake();
    return true;
}

void MidiOutput::DisarmPlayback()
{
    transport_->Disarm();
    if (!threadRunning_.load() || OnOutputThread()) {
        return; // the output thread stops when it looks next
    }
    timeSource_->Wake();
    if (!transport_->WaitUntilStopped(ThreadWait())) {
        ReportEngineError("the MIDI output thread did not stop within " + std::to_string(ThreadWait().count())
            + " ms; going on without waiting for it");
    }
}

unsigned int MidiOutput::GetTickIndex() const
{
    return reports_->Tick();
}

} // namespace mivo_midi
