#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mivo::show_player {

// What the command line asks of mivo_show_player.
struct ShowPlayerOptions {
    enum class Output { Automatic, Synth, Midi, Wav, Recorder };

    std::string showFolder;
    // The one song to play; empty with wholeShow.
    std::string song;
    bool wholeShow = false;
    // Every song runs into the next for this run (nothing is saved).
    bool forceAttacca = false;
    Output output = Output::Automatic;
    std::string wavFile;
    std::optional<unsigned int> port;
};

// The outcome of reading the command line: options to run with, a request for
// the help text, or a sentence saying what is wrong with the arguments.
struct ParsedArguments {
    std::optional<ShowPlayerOptions> options;
    bool help = false;
    std::string error;
};

ParsedArguments ParseArguments(const std::vector<std::string>& arguments);

// The --help text.
std::string UsageText();

} // namespace mivo::show_player
