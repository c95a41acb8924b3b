#include "PlayerSetup.h"

#include <mivo_bellwyn2/Bellwyn2Interface.h>

#include <mivo_player_core/EngineError.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>

#include <mivo_midi/ManualTimeSource.h>
#include <mivo_midi/MidiOutput.h>
#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/OutputKind.h>
#include <mivo_paths/UserDataBasePath.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace mivo::show_player {
namespace {

using Output = ShowPlayerOptions::Output;

unsigned char OutputKind(Output output)
{
    switch (output) {
    case Output::Synth:
        return mivo_midi::output_kind::Synthesizer;
    case Output::Midi:
        return mivo_midi::output_kind::MidiPort;
    case Output::Wav:
        return mivo_midi::output_kind::WavRender;
    case Output::Recorder:
        return mivo_midi::output_kind::Recorder;
    case Output::Automatic:
        break;
    }
    return mivo_midi::output_kind::Automatic;
}

std::string WhatIsMissing(Output output, const ShowPlayerOptions& options)
{
    switch (output) {
    case Output::Synth:
        return "The built-in synthesizer cannot play on this machine.";
    case Output::Midi:
        return "The MIDI output port cannot be opened.";
    case Output::Wav:
        return "The WAV file \"" + options.wavFile + "\" cannot be written.";
    default:
        return "The output cannot be opened.";
    }
}

// The machine's MIDI output ports, and what the engine said as it listed them
// (a JACK server that does not answer, no MIDI system at all).
std::vector<std::string> ListPorts(mivo_midi::MidiOutput& output, std::vector<std::string>& said)
{
    std::mutex mutex;
    notify::callbackDispatcher.AddCallback(&said, notify::names::engineError, [&said, &mutex](void* text) {
        std::lock_guard lock(mutex);
        said.push_back(*static_cast<const std::string*>(text));
    });
    std::vector<std::string> ports = output.GetPorts();
    notify::callbackDispatcher.RemoveCallbacksForTarget(&said);
    return ports;
}

// Port `index` of the machine's MIDI outputs, taken in place of the one the
// output opened by itself.
void ChoosePort(mivo_midi::MidiOutput& output, unsigned int index)
{
    std::vector<std::string> said;
    const std::vector<std::string> ports = ListPorts(output, said);
    if (ports.empty() && !said.empty()) {
        // Why none is listed is the error, not a machine without ports: the
        // server that has the port may only not answer.
        throw std::runtime_error(said.front());
    }
    for (const std::string& text : said) {
        NotifyEngineError(text);
    }
    if (index >= ports.size()) {
        throw std::runtime_error("There is no MIDI output port " + std::to_string(index)
            + " (the machine has " + std::to_string(ports.size()) + ").");
    }
    mivo_midi::MidiOutputOptions settings = output.GetOptions();
    settings.midiPort = ports[index];
    output.SetOptions(settings);
    output.Initialize(mivo_midi::output_kind::MidiPort);
}

} // namespace

bool RendersOffline(const ShowPlayerOptions& options)
{
    return options.output == Output::Wav;
}

std::shared_ptr<mivo::Bellwyn2Interface> MakePlayer(const ShowPlayerOptions& options)
{
    mivo_midi::MidiOutputOptions settings = mivo_midi::MidiOutputOptions::GetDefaults();
    if (RendersOffline(options)) {
        settings.wavPath = options.wavFile;
        // Nothing to keep in time with: no need for the real-time scheduler.
        settings.realTimePriority = false;
    }
    mivo_midi::MidiOutputOptions::SetDefaults(settings);

    BellwynPlayerOptions playerOptions;
    // A port is chosen by its number among the machine's ports, which the output
    // lists: it starts on the recorder and opens the port once it is known.
    playerOptions.outputKind = options.port ? mivo_midi::output_kind::Recorder : OutputKind(options.output);
    if (RendersOffline(options)) {
        playerOptions.timeSource
            = std::make_shared<mivo_midi::ManualTimeSource>(mivo_midi::ManualTimeSource::Mode::AutoAdvance);
    }
    if (RendersOffline(options)) {
        // An offline render outruns a timer that shows the newest tick 30 times a
        // second: the run shows every played tick itself, and the engine's timer
        // waits on a clock that never moves.
        gui::SetTimerTimeSource(
            std::make_shared<mivo_midi::ManualTimeSource>(mivo_midi::ManualTimeSource::Mode::Manual));
    }

    const std::string dataFolder = (mivo::paths::UserDataBasePath() / "bellwyn").string();
    auto player
        = std::make_shared<mivo::Bellwyn2Interface>(options.showFolder, dataFolder, nullptr, playerOptions);
    try {
        mivo_midi::MidiOutput& output = player->GetMidiOutput();
        if (options.port) {
            ChoosePort(output, *options.port);
        }
        const unsigned char wanted = OutputKind(options.output);
        if (wanted != mivo_midi::output_kind::Automatic && output.GetOutputKind() != wanted) {
            throw std::runtime_error(WhatIsMissing(options.output, options));
        }
    } catch (...) {
        player->Shutdown();
        throw;
    }
    return player;
}

} // namespace mivo::show_player
