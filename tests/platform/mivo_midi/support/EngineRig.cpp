/*
 * Wires up the engine the way the player does, for tests. The constructor builds the time source,
 * clock, how-to-play, streams, song feeder and an output whose callbacks fill buffers from the
 * feeder, log GUI ticks, count idle-offs and signal stops. Prime and then Arm start playback (Play
 * does both), WaitForStop blocks until the stopped callback, and Recorded and GuiTicks read back
 * what happened.
 */
#include "EngineRig.h"

#include <mivo_midi/SteadyTimeSource.h>

namespace mivo_midi::test {

std::shared_ptr<ManualTimeSource> MakeManualTime(ManualTimeSource::Mode mode)
{
    return std::make_shared<ManualTimeSource>(mode);
}

std::set<std::pair<int, int>> HangingNotes(const std::vector<RecordedEvent>& events)
{
    // Events are replayed in order: a note-on adds its (channel, note) and a note-off removes it.
    // Two note-ons of one key followed by one note-off leave nothing, since the set holds the key
    // once.
    std::set<std::pair<int, int>> sounding;
    for (const RecordedEvent& e : events) {
        if (e.IsNoteOn()) {
            sounding.insert({ e.Channel(), e.data1 });
        } else if (e.IsNoteOff()) {
            sounding.erase({ e.Channel(), e.data1 });
        }
    }
    return sounding;
}

EngineRig::EngineRig(const ShowData& show, const std::string& songNumber, Config config)
{
    time = config.time ? config.time : std::make_shared<SteadyTimeSource>();
    clock = std::make_unique<StandardMidiClockImpl>(time);
    howToPlay = std::make_unique<HowToPlayWithMidiClock>(controls, *clock);
    streams = std::make_unique<MidiStreamCollection>(show);
    feeder = std::make_unique<SongFeeder>(streams->GetMidiStream(songNumber), *howToPlay, controls);
    // Without a caesura check, no tick counts as a caesura.
    auto check = config.checkCaesura ? config.checkCaesura : [](unsigned int) { return false; };
    output = std::make_unique<MidiOutputWin32>(
        config.kind,
        [this, afterFill = config.afterFill](MidiBuffer& buffer) {
            feeder->Fill(buffer);
            if (afterFill) {
                afterFill(buffer);
            }
        },
        [this](unsigned int tick) {
            std::lock_guard lock(mutex_);
            guiTicks_.push_back(tick);
        },
        [this] {
            if (onStopped) {
                onStopped();
            }
            // The count goes up before the notify under mutex_, and WaitForStop tests it under
            // that mutex, so no stop is missed.
            stops_.fetch_add(1);
            std::lock_guard lock(mutex_);
            stopped_.notify_all();
        },
        [this] { idleOffCalls.fetch_add(1); }, check, *clock, &playerLock);
    output->SetOptions(config.options);
    if (config.cueSounded) {
        output->SetCueCallback(config.cueSounded);
    }
    output->Initialize(config.kind);
}

EngineRig::~EngineRig()
{
    // The player's order: the clock goes first, then the output.
    clock.reset();
    output.reset();
}

void EngineRig::Prime(unsigned int tick)
{
    feeder->Seek(tick);
    std::unique_lock lock(output->outputLock);
    output->Seek(tick);
    // Priming can carry on after PrimeBuffers returns, so the lock is released during each 1 ms
    // poll to let the priming work take it.
    output->PrimeBuffers(lock);
    while (output->GetPrimeBuffersInProgress()) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
    }
}

void EngineRig::Arm(bool continuous)
{
    feeder->ArmClock(*clock);
    output->ArmPlayback();
    if (continuous) {
        clock->ContinuousMode();
    }
}

bool EngineRig::WaitForStop(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    const int before = stops_.load();
    // Any earlier stop counts, so after the first stop every call returns true at once.
    if (before > 0) {
        return true;
    }
    return stopped_.wait_for(lock, limit, [&] { return stops_.load() > 0; });
}

std::vector<RecordedEvent> EngineRig::Recorded() const
{
    RecorderSink* recorder = output->GetRecorder();
    return recorder ? recorder->GetEvents() : std::vector<RecordedEvent> {};
}

std::vector<unsigned int> EngineRig::GuiTicks() const
{
    std::lock_guard lock(mutex_);
    return guiTicks_;
}

} // namespace mivo_midi::test
