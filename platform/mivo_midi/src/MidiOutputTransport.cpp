// The transport of MidiOutput as the player's threads see it: priming, arming,
// disarming and refills, asked for here and answered by the preparing thread.

#include <mivo_midi/MidiOutput.h>

#include "OutputPreparing.h"
#include "OutputReports.h"
#include "OutputTransport.h"

namespace mivo_midi {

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
    if (preparing_->PrimeIfOnThread()) {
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
    preparing_->Prime();
}

void MidiOutput::Seek(unsigned int tick)
{
    if (!transport_->IsPlaying()) {
        reports_->SetTick(tick);
    }
}

bool MidiOutput::ArmPlayback()
{
    if (!preparing_->IsRunning()) {
        return false;
    }
    transport_->Arm(timeSource_->Now());
    timeSource_->Wake();
    return true;
}

void MidiOutput::DisarmPlayback()
{
    transport_->Disarm();
    if (!preparing_->IsRunning() || OnOutputThread()) {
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

bool MidiOutput::BeginRefill(std::optional<unsigned int>& resumeTick)
{
    resumeTick.reset();
    transport_->HoldFill(true);
    if (!preparing_->IsRunning() || OnOutputThread()) {
        return false;
    }
    const std::uint64_t request = transport_->AskRefill();
    if (request == 0) {
        return false; // nothing plays
    }
    timeSource_->Wake();
    bool answered = false;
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

} // namespace mivo_midi
