#include <mivo_midi_app_core/StandardMidiPlayer.h>

#include <kit/Exceptions.h>

StandardMidiPlayer::StandardMidiPlayer(unsigned char outputKind, const std::string& name)
    : StandardMidiPlayer(outputKind, name, nullptr)
{
}

StandardMidiPlayer::StandardMidiPlayer(
    unsigned char outputKind, const std::string& name, std::shared_ptr<mivo_midi::TimeSource> timeSource)
    : MidiPlayer(name)
{
    CreateMidiClock(std::move(timeSource));
    CreateMidiOutput(outputKind);
}

StandardMidiPlayer::~StandardMidiPlayer()
{
    StandardMidiPlayer::Shutdown();
}

void StandardMidiPlayer::CreateMidiClock(std::shared_ptr<mivo_midi::TimeSource> timeSource)
{
    auto clock = timeSource ? std::make_unique<mivo_midi::StandardMidiClockImpl>(std::move(timeSource))
                            : std::make_unique<mivo_midi::StandardMidiClockImpl>();
    std::lock_guard lock(playerLock);
    midiClock = std::move(clock);
}

MidiClock& StandardMidiPlayer::GetMidiClock()
{
    if (!midiClock) {
        throw kit::RuntimeError("the MIDI clock has been shut down");
    }
    return *midiClock;
}

void StandardMidiPlayer::Shutdown()
{
    StopFades_(); // before the lock, which a running fade completion may need
    // The output (and its thread) goes first, so nothing plays on a vanished clock.
    MidiPlayer::Shutdown();
    std::unique_ptr<mivo_midi::StandardMidiClockImpl> clock;
    {
        std::lock_guard lock(playerLock);
        std::lock_guard base(playerMutex);
        clock = std::move(midiClock);
    }
    // Destroyed without playerLock, as the output was: a clock joins the thread
    // of an output still built over it.
    clock.reset();
}
