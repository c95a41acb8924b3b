/*
 * Turns the command-line words into ShowPlayerOptions, a help request or one error sentence, and
 * supplies the help text. ParseArguments reads the words once, checking each option as it comes,
 * then checks how they combine: a show folder is given, exactly one of --song and --show, and
 * --wav or --port agree with the output kind and imply it. The first problem found ends the parse,
 * and --help returns at once when it is reached.
 */
#include "ShowPlayerOptions.h"

#include <map>

namespace mivo::show_player {
namespace {

using Output = ShowPlayerOptions::Output;

// Built on first use. Lookups are exact, so "--output WAV" is rejected.
const std::map<std::string, Output>& OutputNames()
{
    static const std::map<std::string, Output> names {
        { "automatic", Output::Automatic },
        { "synth", Output::Synth },
        { "midi", Output::Midi },
        { "wav", Output::Wav },
        { "recorder", Output::Recorder },
    };
    return names;
}

// No options are set, so main reports the sentence as bad arguments; help stays false.
ParsedArguments Error(std::string sentence)
{
    ParsedArguments parsed;
    parsed.error = std::move(sentence);
    return parsed;
}

// Only digits pass, with no sign or space, so the std::stoul call in ParseArguments cannot throw;
// "007" passes and reads as 7.
bool IsDecimal(const std::string& text)
{
    // Nine digits at most: the number fits an unsigned int.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& arguments)
{
    ShowPlayerOptions options;
    std::optional<Output> output;
    bool haveFolder = false;
    bool haveSong = false;

    // takeValue may advance i, so a consumed value word is not read again as an option or folder.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        // Only words starting with "--" are split, at the first '=': "--wav=a=b.wav" gives the
        // name "--wav" and the value "a=b.wav". "-h=x" is not split and ends as an unknown option.
        if (name.rfind("--", 0) == 0) {
            const auto equals = name.find('=');
            if (equals != std::string::npos) {
                value = name.substr(equals + 1);
                name.erase(equals);
            }
        }
        // The attached value wins; otherwise the next word is taken whatever it looks like, so
        // "--song --show" makes the song "--show".
        auto takeValue = [&]() -> std::optional<std::string> {
            if (value) {
                return value;
            }
            // At the end of the list there is no value, and the caller reports the option as
            // incomplete.
            if (i + 1 >= arguments.size()) {
                return std::nullopt;
            }
            return arguments[++i];
        };
        // True when no "=value" was attached, so "--show=1" is an error.
        auto flagOnly = [&]() { return !value.has_value(); };

        // Returns before any later word is checked, but an earlier bad word has already ended the
        // parse: "--bogus --help" reports the unknown option.
        if (name == "--help" || name == "-h") {
            ParsedArguments parsed;
            parsed.help = true;
            return parsed;
        }
        if (name == "--song") {
            const auto song = takeValue();
            // "--song=" gives an empty value, which is refused here.
            if (!song || song->empty()) {
                return Error("--song needs a song number.");
            }
            if (haveSong) {
                return Error("--song is given twice.");
            }
            options.song = *song;
            haveSong = true;
        } else if (name == "--show") {
            if (!flagOnly()) {
                return Error("--show takes no value.");
            }
            options.wholeShow = true;
        } else if (name == "--attacca") {
            if (!flagOnly()) {
                return Error("--attacca takes no value.");
            }
            options.forceAttacca = true;
        } else if (name == "--output") {
            const auto kind = takeValue();
            if (!kind) {
                return Error("--output needs one of automatic, synth, midi, wav, recorder.");
            }
            const auto found = OutputNames().find(*kind);
            if (found == OutputNames().end()) {
                return Error(
                    "--output \"" + *kind + "\" is not one of automatic, synth, midi, wav, recorder.");
            }
            // Repeating the same kind is accepted; only two different kinds are an error.
            if (output && *output != found->second) {
                return Error("--output is given twice.");
            }
            output = found->second;
        } else if (name == "--wav") {
            const auto file = takeValue();
            if (!file || file->empty()) {
                return Error("--wav needs a file name.");
            }
            // An empty wavFile means "not given", which is why "--wav=" is refused above.
            if (!options.wavFile.empty()) {
                return Error("--wav is given twice.");
            }
            options.wavFile = *file;
        } else if (name == "--port") {
            const auto port = takeValue();
            if (!port || !IsDecimal(*port)) {
                return Error("--port needs the number of a MIDI output port (0, 1, ...).");
            }
            if (options.port) {
                return Error("--port is given twice.");
            }
            options.port = static_cast<unsigned int>(std::stoul(*port));
        } else if (!name.empty() && name[0] == '-' && name != "-") {
            return Error("Unknown option \"" + name + "\".");
        } else {
            // A second plain word is an error, not a replacement for the first.
            if (haveFolder) {
                return Error("Only one show folder can be played (\"" + name + "\" is one too many).");
            }
            options.showFolder = name;
            haveFolder = true;
        }
    }

    // An empty argument reaches the folder branch and sets haveFolder, so the empty name is
    // checked separately.
    if (!haveFolder || options.showFolder.empty()) {
        return Error("No show folder is given.");
    }
    // Both given or neither given is the same error.
    if (haveSong == options.wholeShow) {
        return Error("Give either --song N or --show.");
    }
    // --wav and --port name their output kind; another one beside them is a mistake.
    if (!options.wavFile.empty()) {
        // "--wav out.wav --output synth" fails here; with no --output, the kind becomes Wav.
        if (output && *output != Output::Wav) {
            return Error("--wav renders to a file: it goes with --output wav only.");
        }
        output = Output::Wav;
    }
    // With both --wav and --port, the check above has already set Wav, so this reports the --port
    // conflict.
    if (options.port) {
        if (output && *output != Output::Midi) {
            return Error("--port chooses a MIDI port: it goes with --output midi only.");
        }
        output = Output::Midi;
    }
    options.output = output.value_or(Output::Automatic);
    // Only an explicit "--output wav" can get here without a file.
    if (options.output == Output::Wav && options.wavFile.empty()) {
        return Error("--output wav needs --wav FILE.");
    }

    ParsedArguments parsed;
    parsed.options = std::move(options);
    return parsed;
}

std::string UsageText()
{
    return R"(Usage: mivo_show_player SHOW_FOLDER (--song N | --show) [options]

Plays a show folder through the MIDI engine, as the program does, and prints
every position notification the player sends, one line each ("SongLoaded 1",
"BarBeat    1  1", "Playhead 480", "Stopped", ...).

  --song N          play song N; where the song is marked attacca, playback
                    runs on into the next song as in the program
  --show            play the whole show from its first song: a song marked
                    attacca runs into the next, any other stops at its end and
                    the next song is then started
  --attacca         make every song (but skipped ones) attacca for this run;
                    nothing is saved
  --output KIND     automatic (default), synth, midi, wav or recorder
  --wav FILE        render into the WAV file FILE (implies --output wav); the
                    clock runs as fast as the machine can, so the render takes
                    a fraction of the music's time
  --port N          play to MIDI output port N, counted from 0 (implies
                    --output midi); without it the first port is used
  -h, --help        show this text

The edits played are those of the newest version of the show's changelog
that reads; newer versions that do not are named on standard error, with what
is wrong with them.

A caesura stop is continued at once and an endless vamp is left after its
first pass, so a run never waits for an operator.

Exit status: 0 when the run ended, 2 for bad arguments, 1 when the show
cannot be played (one line on standard error says why), 130 when stopped by
Ctrl-C (playback is stopped and a render's file completed first).
)";
}

} // namespace mivo::show_player
