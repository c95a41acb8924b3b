/*
 * Builds players for main-window tests whose MIDI goes to a recording sink, and counts the
 * note-ons recorded. createInterface switches off real-time priority in the shared MIDI output
 * defaults and keeps a manual clock in clock. It uses the injected midiInput factory if there is
 * one, and otherwise stubs MIDI sources to an empty list that fails to open. Each call increments
 * playersMade.
 */
#include "RecordingProduct.h"

#include <mivo_bellwyn/BellwynPlayerOptions.h>
#include <mivo_bellwyn2/Bellwyn2Interface.h>
#include <mivo_midi/MidiOutput.h>
#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/OutputKind.h>
#include <mivo_midi/RecorderSink.h>

namespace main_window_test {

std::unique_ptr<Interface> RecordingProduct::createInterface(
    const QString& showFolder, std::shared_ptr<mivo::PlayerOscCallback> oscCallback)
{
    mivo_midi::MidiOutputOptions output = mivo_midi::MidiOutputOptions::GetDefaults();
    output.realTimePriority = false;
    // This changes the defaults used by MIDI outputs created after this point.
    mivo_midi::MidiOutputOptions::SetDefaults(output);

    clock = std::make_shared<mivo_midi::ManualTimeSource>(mivo_midi::ManualTimeSource::Mode::Manual);
    BellwynPlayerOptions options;
    options.outputKind = mivo_midi::output_kind::Recorder;
    options.timeSource = clock;
    if (midiInput) {
        options.makeMidiInput = midiInput;
    } else {
        options.openMidiSource = [](int) { return false; };
        options.listMidiSources = [] { return std::vector<mivo_midi::MidiEndPoint>(); };
    }
    ++playersMade;
    return MakePlayer(showFolder.toStdString(), GetDataDirectory().toStdString(), std::move(oscCallback),
        std::move(options));
}

std::unique_ptr<Interface> RecordingProduct::MakePlayer(const std::string& showFolder,
    const std::string& dataFolder, std::shared_ptr<mivo::PlayerOscCallback> oscCallback,
    BellwynPlayerOptions options)
{
    return std::make_unique<mivo::Bellwyn2Interface>(
        showFolder, dataFolder, std::move(oscCallback), std::move(options));
}

mivo_midi::RecorderSink* RecordingProduct::Recorder(Interface& player)
{
    // Null when the player is not a BellwynInterface.
    auto* bellwyn = dynamic_cast<BellwynInterface*>(&player);
    return bellwyn == nullptr ? nullptr : bellwyn->GetMidiOutput().GetRecorder();
}

int RecordingProduct::NoteOns(Interface& player)
{
    mivo_midi::RecorderSink* recorder = Recorder(player);
    if (recorder == nullptr) {
        // -1 means the player has no recorder, which keeps it apart from zero note-ons.
        return -1;
    }
    int count = 0;
    for (const mivo_midi::RecordedEvent& event : recorder->GetEvents()) {
        if (event.IsNoteOn()) {
            ++count;
        }
    }
    return count;
}

} // namespace main_window_test
