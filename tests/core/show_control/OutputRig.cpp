/*
 * Wraps a ShowControlRig with a real output thread in Recorder mode on a manual time source,
 * wiring the output's fill, stop, conductor and caesura callbacks back to the show control. Stops
 * reported by the output are counted under mutex_ as caesura stops or end stops, and WaitForStops
 * blocks on stopped_ until enough of them have arrived.
 */
#include "OutputRig.h"

#include <mivo_midi/OutputKind.h>

#include <thread>

namespace show_control_test {

OutputRig::OutputRig(const CL::ChangeLog& changelog, int songs, mivo_midi::ManualTimeSource::Mode mode,
    int threadWaitMilliseconds)
    : time(std::make_shared<mivo_midi::ManualTimeSource>(mode))
    , rig(changelog, songs, time)
{
    output = std::make_unique<mivo_midi::MidiOutputWin32>(
        mivo_midi::output_kind::Recorder,
        [this](mivo_midi::MidiBuffer& buffer) { rig.control->FillMidiBuffer(buffer); }, [](unsigned int) {},
        [this] {
            // A stop with a pending caesura counts as a caesura stop; any other stop counts as an
            // end stop.
            const bool atCaesura = rig.control->HasPendingCaesura();
            if (atCaesura) {
                rig.control->OnCaesuraStop();
            }
            std::lock_guard lock(mutex_);
            ++(atCaesura ? caesuraStops_ : endStops_);
            stopped_.notify_all();
        },
        [this] { rig.control->SetConductorModeIdle(false); },
        [this](unsigned int tick) { return rig.control->CheckCaesura(tick); }, *rig.clock, &playerLock);
    mivo_midi::MidiOutputOptions options = mivo_midi::MidiOutputOptions::GetDefaults();
    options.realTimePriority = false;
    options.threadWaitMilliseconds = threadWaitMilliseconds;
    output->SetOptions(options);
    // As the player wires it: the banner's statuses are told as their ticks sound.
    output->SetCueCallback([this](std::uint32_t cue) { rig.control->CueSounded(cue, true); });
    output->Initialize(mivo_midi::output_kind::Recorder);
}

OutputRig::~OutputRig()
{
    // mutex_ and stopped_ are declared after output and so would be destroyed before it; resetting
    // output here ends its thread, whose stop callback uses them, while they still exist.
    output.reset();
}

void OutputRig::Prime()
{
    std::unique_lock lock(output->outputLock);
    output->Seek(rig.control->GetTickIndex());
    output->PrimeBuffers(lock);
    // Polls every millisecond and drops outputLock while it sleeps, so the lock is not held across
    // the wait.
    while (output->GetPrimeBuffersInProgress()) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
    }
}

void OutputRig::Play()
{
    // Buffers are primed from the show position before anything is armed, and the clock switches
    // to continuous mode last.
    Prime();
    rig.control->ArmPlayback();
    output->ArmPlayback();
    rig.control->SetConductorMode(false);
    rig.control->SetConductorModeIdle(false);
    rig.clock->ContinuousMode();
}

bool OutputRig::WaitForStops(int count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // Returns false if the limit passes first; the count is the sum of both kinds of stop.
    return stopped_.wait_for(lock, limit, [&] { return caesuraStops_ + endStops_ >= count; });
}

int OutputRig::CaesuraStops()
{
    std::lock_guard lock(mutex_);
    return caesuraStops_;
}

int OutputRig::EndStops()
{
    std::lock_guard lock(mutex_);
    return endStops_;
}

std::vector<std::string> OutputRig::Sounding()
{
    std::vector<std::string> ticks;
    mivo_midi::RecorderSink* recorder = output->GetRecorder();
    // Without a recorder there is nothing to read, so the list is empty.
    if (!recorder) {
        return ticks;
    }
    for (const auto& e : recorder->GetEvents()) {
        if (e.IsNoteOn()) {
            const std::string tick = std::to_string(TickOfPitch(e.data1));
            ticks.push_back(rig.songsInPlay > 1 ? std::to_string(SongOfPitch(e.data1)) + ":" + tick : tick);
        }
    }
    return ticks;
}

} // namespace show_control_test
