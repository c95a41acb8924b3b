#include "OscTestShow.h"

#include <kit/Path.h>
#include <mivo_midi/MidiFileWriter.h>
#include <mivo_midi/ShowJsonWriter.h>
#include <mivo_midi/StandardMidiFile.h>

#include <filesystem>

namespace osc_test {

std::string WriteShow(const interface_test::TempFolder& folder, const std::string& showName,
    const std::vector<std::string>& songNumbers)
{
    const std::string target = kit::path::Join(folder.Path(), "show");
    std::filesystem::create_directories(kit::path::Join(target, "songs"));
    mivo_midi::ShowInfo show;
    show.showName = showName;
    show.ticksPerQuarterNote = kTicksPerQuarter;
    std::vector<mivo_midi::SongInfo> songs;
    for (const std::string& number : songNumbers) {
        mivo_midi::StandardMidiFile file;
        file.ticksPerQuarter = kTicksPerQuarter;
        file.tempos.push_back(TL::Tempo {});
        file.meters.push_back(TL::Meter {});
        mivo_midi::StandardMidiFile::Track conductor;
        conductor.endTick = kSongEnd;
        mivo_midi::StandardMidiFile::Track piano;
        piano.name = "Piano";
        piano.events.push_back(mivo_midi::MidiEvent::ProgramChange(0, 0, 0));
        for (unsigned int tick = 0; tick < kSongEnd; tick += kTicksPerQuarter) {
            piano.events.push_back(mivo_midi::MidiEvent::NoteOn(tick, 0, 60, 100));
            piano.events.push_back(mivo_midi::MidiEvent::NoteOff(tick + kTicksPerQuarter / 2, 0, 60));
        }
        piano.endTick = kSongEnd;
        file.tracks = { conductor, piano };
        mivo_midi::MidiFileWriter::WriteFile(file, kit::path::Join(target, "songs", number + ".mid"));
        mivo_midi::SongInfo info;
        info.number = number;
        info.title = "Song " + number;
        info.midiFile = number + ".mid";
        songs.push_back(info);
    }
    mivo_midi::ShowJsonWriter::WriteFile(show, songs, kit::path::Join(target, "show.json"));
    return target;
}

std::shared_ptr<Interface> MakeStillPlayer(
    const std::string& showFolder, std::shared_ptr<mivo::PlayerOscCallback> osc)
{
    // Shut down before it goes, as the program does.
    return std::shared_ptr<Interface>(
        interface_test::MakePlayer(showFolder, std::move(osc), mivo_midi::ManualTimeSource::Mode::Manual)
            .release(),
        [](Interface* player) {
            player->Shutdown();
            delete player;
        });
}

} // namespace osc_test
