// A show folder: the input is show.json, optionally followed by a line
// "--MIDI--" and the bytes of "songs/fuzz.mid". The folder also holds two small
// songs, "songs/1.mid" and "songs/2.mid". Whatever the input, reading the folder
// gives a show or throws kit::IoError.

#include "FuzzSupport.h"

#include <kit/Exceptions.h>
#include <mivo_core/mivo_midi/MidiFileWriter.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>

#include <filesystem>
#include <string>

namespace {

// Built once per process by the static lambda. Its two fixed songs give the show songs to read
// even when the fuzz input adds none.
const std::filesystem::path& ShowFolder()
{
    static const std::filesystem::path folder = [] {
        const auto path = mivo_fuzz::ScratchFolder() / "show";
        std::filesystem::create_directories(path / "songs");
        // Songs 1 and 2 differ only in their Piano track's end tick, 1440 and 2880.
        for (int song = 1; song <= 2; ++song) {
            mivo_midi::StandardMidiFile midi;
            midi.meters = { { 0, 3, 4, 24, 8 } };
            midi.tempos = { { 0, 500000 } };
            midi.tracks = { { "Piano",
                                { mivo_midi::MidiEvent::ProgramChange(0, 0, 1),
                                    mivo_midi::MidiEvent::NoteOn(0, 0, 60, 80),
                                    mivo_midi::MidiEvent::NoteOff(480, 0, 60) },
                                1440u * static_cast<std::uint32_t>(song) },
                { "Click",
                    { mivo_midi::MidiEvent::NoteOn(0, 9, 76, 100), mivo_midi::MidiEvent::NoteOff(10, 9, 76) },
                    1440 } };
            // Written with the program's own writer, so these files are readable and any refusal
            // comes from show.json or fuzz.mid.
            mivo_midi::MidiFileWriter::WriteFile(
                midi, (path / "songs" / (std::to_string(song) + ".mid")).string());
        }
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& folder = ShowFolder();
    const std::string_view input = mivo_fuzz::AsText(data, size);
    constexpr std::string_view kMidiLine = "\n--MIDI--\n";
    // Without the marker, split is npos and substr(0, npos) puts the whole input into show.json.
    const std::size_t split = input.find(kMidiLine);
    mivo_fuzz::WriteFile(folder / "show.json", input.substr(0, split));
    std::error_code ignored;
    // Clears the previous input's MIDI file; the error_code overload keeps a missing file from
    // throwing.
    std::filesystem::remove(folder / "songs" / "fuzz.mid", ignored);
    if (split != std::string_view::npos) {
        // E.g. "{}\n--MIDI--\nMThd" gives show.json "{}" and fuzz.mid "MThd".
        mivo_fuzz::WriteFile(folder / "songs" / "fuzz.mid", input.substr(split + kMidiLine.size()));
    }
    try {
        // Any exception other than kit::IoError escapes, and the fuzzer records it as a failure.
        const mivo_midi::ShowData show = mivo_midi::ShowDataReader::Read(folder.string());
        if (show.GetSongNumbers().empty()) {
            mivo_fuzz::Broken("a show that was read has songs");
        }
    } catch (const kit::IoError&) {
    }
    return 0;
}
