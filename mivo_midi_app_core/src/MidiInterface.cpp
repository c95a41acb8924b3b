#include <mivo_midi_app_core/MidiInterface.h>

#include <mivo_midi_app_core/MidiPlayer.h>

#include <kit/Exceptions.h>
#include <kit/Path.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_security/TwoFishCipherStream.h>

#include <sstream>

namespace {

// The stream of a show that has no score package: empty, and saying so.
class NoScorePackage : public mivo_sec::CipherStream {
public:
    std::istream& GetStream() override { return stream_; }
    bool IsValid() const override { return false; }
    const std::string& ErrorMessage() const override { return message_; }

private:
    std::istringstream stream_;
    std::string message_ = "The show has no score package.";
};

std::unique_ptr<mivo_sec::CipherStream> OpenScorePackage(
    const std::string& showFolder, const std::string& scoreFileName, const std::vector<unsigned char>& key)
{
    if (scoreFileName.empty()) {
        return std::make_unique<NoScorePackage>();
    }
    return std::make_unique<mivo_sec::TwoFishCipherStream>(
        kit::path::Join(showFolder, scoreFileName), key, std::vector<unsigned char> {});
}

} // namespace

MidiInterface::MidiInterface(const std::string& showFolder, const std::string& dataFolder)
    : Interface(showFolder, dataFolder)
{
    // A beat learned, or the source that gave it gone by itself: playback waits
    // for the conductor only while one can give the beat.
    const auto keepConductBeatInStep = [this](void*) {
        try {
            GetMidiPlayer().SetHasConductBeat(GetHasConductBeat());
        } catch (const kit::RuntimeError&) {
            // Reported by another show's remote while this show's player is not
            // built yet (or gone): there is nothing to keep in step. The sender
            // (the MIDI input thread) must not see it.
        }
    };
    notify::callbackDispatcher.AddCallback(this, notify::names::midiCommandLearned, keepConductBeatInStep);
    notify::callbackDispatcher.AddCallback(this, notify::names::midiSourceClosed, keepConductBeatInStep);
}

MidiInterface::~MidiInterface()
{
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
}

mivo_sec::CipherStream* MidiInterface::GetScoreTar()
{
    // Deciphered at the first call, not with the show: the stream holds the whole
    // package, and the score view reads the pages through a stream of its own.
    if (!scoreTar) {
        scoreTar = OpenScorePackage(showFolder, scoreFileName, keyBytes);
    }
    return scoreTar.get();
}

void MidiInterface::SetMidiSource(int sourceIndex)
{
    try {
        Interface::SetMidiSource(sourceIndex);
    } catch (...) {
        // No source is open after a failure: playback must not wait for a beat.
        GetMidiPlayer().SetHasConductBeat(GetHasConductBeat());
        throw;
    }
    GetMidiPlayer().SetHasConductBeat(GetHasConductBeat());
}

void MidiInterface::AllNotesOff()
{
    GetMidiPlayer().AllNotesOff();
}

void MidiInterface::SetHighSpeed()
{
    GetMidiPlayer().SetHighSpeed();
}
