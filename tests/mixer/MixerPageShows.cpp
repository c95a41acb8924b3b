/*
 * Writes a show folder with one song: songs/1.mid holds one track per listed id, and show.json
 * names that file. The folder's path is returned.
 */
#include "MixerPageShows.h"

#include <mivo_core/mivo_midi/MidiFileWriter.h>
#include <mivo_core/mivo_midi/ShowJsonWriter.h>
#include <mivo_core/mivo_midi/StandardMidiFile.h>

#include <kit/Path.h>

#include <filesystem>
#include <vector>

namespace mixer_page_test {

std::string WriteShow(const interface_test::TempFolder& folder, const std::string& name,
    const std::map<unsigned short, std::string>& tracks)
{
    constexpr std::uint16_t kTicksPerQuarter = 480;
    // 4 * 4 * 480 = 7680 ticks, sixteen quarter notes.
    constexpr unsigned int kSongEnd = 4 * 4 * kTicksPerQuarter;
    const std::string target = kit::path::Join(folder.Path(), name);
    std::filesystem::create_directories(kit::path::Join(target, "songs"));

    mivo_midi::StandardMidiFile file;
    file.ticksPerQuarter = kTicksPerQuarter;
    file.tempos.push_back(TL::Tempo {});
    file.meters.push_back(TL::Meter {});
    // An empty map still yields one empty track at index 0.
    const unsigned short lastId = tracks.empty() ? 0 : tracks.rbegin()->first;
    // E.g. ids {2, 5} give six tracks; 0, 1, 3 and 4 get no events.
    file.tracks.resize(lastId + 1u);
    for (mivo_midi::StandardMidiFile::Track& track : file.tracks) {
        // Every track, empty or not, gets the same end, so the song's length does not depend on
        // which ids are listed.
        track.endTick = kSongEnd;
    }
    for (const auto& [id, trackName] : tracks) {
        mivo_midi::StandardMidiFile::Track& track = file.tracks[id];
        // Ids 16 apart share a channel, e.g. 1 and 17.
        const int channel = id % 16;
        track.name = trackName;
        track.events.push_back(mivo_midi::MidiEvent::ProgramChange(0, channel, 0));
        track.events.push_back(mivo_midi::MidiEvent::NoteOn(0, channel, 60, 100));
        // The note lasts one quarter, 480 ticks.
        track.events.push_back(mivo_midi::MidiEvent::NoteOff(kTicksPerQuarter, channel, 60));
    }
    mivo_midi::MidiFileWriter::WriteFile(file, kit::path::Join(target, "songs", "1.mid"));

    mivo_midi::ShowInfo show;
    show.showName = name;
    // Matches the MIDI file's resolution.
    show.ticksPerQuarterNote = kTicksPerQuarter;
    mivo_midi::SongInfo song;
    song.number = "1";
    song.title = "Song 1";
    // A bare file name, placed under the show's songs folder above.
    song.midiFile = "1.mid";
    mivo_midi::ShowJsonWriter::WriteFile(show, { song }, kit::path::Join(target, "show.json"));
    return target;
}

} // namespace mixer_page_test
