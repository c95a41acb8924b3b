// A MIDI file as a song's file: read, put in play order, divided into bars and
// beats. Anything but a readable file must be refused with kit::IoError (or, for
// a meter map that cannot be divided, std::invalid_argument); a file that reads
// must write and read back the same. A song the program refuses as too long
// (ShowDataReader's own check) is not divided into beats, as the program does
// not: a few bytes can make a song of days, and the time goes to new inputs.

#include "FuzzSupport.h"

#include <kit/Exceptions.h>
#include <mivo_core/mivo_midi/MidiFileReader.h>
#include <mivo_core/mivo_midi/MidiFileWriter.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_core/mivo_midi/SongData.h>

#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    mivo_midi::StandardMidiFile midi;
    try {
        midi = mivo_midi::MidiFileReader::ReadBytes(bytes, "fuzz.mid");
    } catch (const kit::IoError&) {
        return 0;
    }

    const mivo_midi::StandardMidiFile again
        = mivo_midi::MidiFileReader::ReadBytes(mivo_midi::MidiFileWriter::ToBytes(midi), "again.mid");
    if (again.tracks.size() != midi.tracks.size() || again.ticksPerQuarter != midi.ticksPerQuarter
        || again.EndTick() != midi.EndTick()) {
        mivo_fuzz::Broken("a MIDI file that was read writes and reads back the same");
    }
    for (std::size_t i = 0; i < midi.tracks.size(); ++i) {
        if (again.tracks[i].events.size() != midi.tracks[i].events.size()) {
            mivo_fuzz::Broken("a track that was read writes and reads back with the same events");
        }
    }

    std::vector<mivo_midi::VoiceTrack> tracks;
    for (std::size_t i = 0; i < midi.tracks.size(); ++i) {
        tracks.emplace_back(static_cast<unsigned short>(i), midi.tracks[i].name, midi.tracks[i].events);
    }
    const std::uint32_t endTick = midi.EndTick();
    TL::Timeline timeline(midi.keys, midi.tempos, midi.meters);
    try {
        mivo_midi::ShowDataReader::CheckSongLength(timeline, endTick, midi.ticksPerQuarter, "Song \"1\"");
    } catch (const kit::IoError&) {
        return 0;
    }
    try {
        mivo_midi::SongInfo info;
        info.number = "1";
        mivo_midi::SongData song(
            std::move(info), midi.ticksPerQuarter, std::move(tracks), std::move(timeline), endTick);
        if (!song.GetBarsBeats().empty() && song.GetBarsBeats().back().tick >= endTick) {
            mivo_fuzz::Broken("every beat lies before the song's end");
        }
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
