/*
 * Writes a synthetic show folder for the benchmarks: a MIDI file per song, score pages every four
 * bars, a score package of filler bytes with its key file, a changelog of edits, and show.json
 * naming them all. Write checks the size, derives the bar count from minutes and tempo, and builds
 * the music once. It then writes that music under each song's own file name. It returns the number
 * of track events across all songs.
 */
#include "LargeShowWriter.h"

#include <kit/Path.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/ChangeLogFileName.h>
#include <mivo_core/CL/Click.h>
#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/Fermata.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/Repeat.h>
#include <mivo_core/CL/TempoScale.h>
#include <mivo_core/CL/Transpose.h>
#include <mivo_core/CL/Vamp.h>
#include <mivo_core/mivo_midi/MidiFileWriter.h>
#include <mivo_core/mivo_midi/ShowJsonWriter.h>
#include <mivo_security/ScorePackage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace mivo::bench {
namespace {

// A bar is four quarters, 4 × 480 = 1920 ticks, and each score page covers four bars.
constexpr std::uint16_t kTicksPerQuarter = 480;
constexpr std::uint32_t kBar = 4 * kTicksPerQuarter;
constexpr int kBarsPerPage = 4;

int BarsOf(const LargeShowSize& size)
{
    // Four beats a bar, so bars = minutes × bpm / 4, rounded, with at least 8. For example, 3
    // minutes at 120 bpm gives 90 bars.
    return std::max(8, static_cast<int>(std::lround(size.minutes * size.bpm / 4.0)));
}

// Voice tracks use every channel but the drums' ("channel 10"), which the click has.
int ChannelOfTrack(int track)
{
    // track % 15 gives 0..14, and 9..14 move up to 10..15, so zero-based channel 9 is skipped. For
    // example, track 9 goes to channel 10 and track 15 wraps to channel 0.
    const int channel = track % 15;
    return channel >= 9 ? channel + 1 : channel;
}

mivo_midi::StandardMidiFile::Track VoiceTrack(int track, int bars)
{
    mivo_midi::StandardMidiFile::Track out;
    out.name = "Track " + std::to_string(track + 1);
    const int channel = ChannelOfTrack(track);
    auto& events = out.events;
    // At tick 0 each track gets a program (track × 8 mod 128), volume controller 7 at 100 and pan
    // controller 10 centred at 64.
    events.push_back(mivo_midi::MidiEvent::ProgramChange(0, channel, (track * 8) % 128));
    events.push_back(mivo_midi::MidiEvent::ControlChange(0, channel, 7, 100));
    events.push_back(mivo_midi::MidiEvent::ControlChange(0, channel, 10, 64));
    // Eighths slightly off the grid, chords on every fourth track, an expression
    // change every bar: about the density of an orchestrated score.
    for (int b = 0; b < bars; ++b) {
        const std::uint32_t base = static_cast<std::uint32_t>(b) * kBar;
        events.push_back(mivo_midi::MidiEvent::ControlChange(base, channel, 11, 80 + b % 40));
        for (int eighth = 0; eighth < 8; ++eighth) {
            // Example for track 4, eighth 3, bar 2: 3840 + 3 × 240 + (4 % 3) × 7 = 4567. The
            // note-off comes 220 ticks later, before the next eighth 240 ticks on.
            const std::uint32_t at = base + static_cast<std::uint32_t>(eighth) * (kTicksPerQuarter / 2)
                + static_cast<std::uint32_t>(track % 3) * 7;
            const std::uint32_t off = at + kTicksPerQuarter / 2 - 20;
            // Roots span 48..71, and on every fourth track a second note four semitones up sounds
            // with the root.
            const int root = 48 + (track * 5 + eighth * 2 + b) % 24;
            const int velocity = 70 + (eighth * 7) % 50;
            events.push_back(mivo_midi::MidiEvent::NoteOn(at, channel, root, velocity));
            if (track % 4 == 0) {
                events.push_back(mivo_midi::MidiEvent::NoteOn(at, channel, root + 4, 60));
            }
            events.push_back(mivo_midi::MidiEvent::NoteOff(off, channel, root));
            if (track % 4 == 0) {
                events.push_back(mivo_midi::MidiEvent::NoteOff(off, channel, root + 4));
            }
        }
    }
    out.endTick = static_cast<std::uint32_t>(bars) * kBar;
    return out;
}

mivo_midi::StandardMidiFile::Track ClickTrack(int bars)
{
    mivo_midi::StandardMidiFile::Track out;
    out.name = "Click";
    for (int beat = 0; beat < bars * 4; ++beat) {
        const std::uint32_t at = static_cast<std::uint32_t>(beat) * kTicksPerQuarter;
        // Channel 9 is the zero-based drum channel. Note 76 marks the first beat of each bar and
        // 77 the other beats, each 60 ticks long.
        const int note = beat % 4 == 0 ? 76 : 77;
        out.events.push_back(mivo_midi::MidiEvent::NoteOn(at, 9, note, 100));
        out.events.push_back(mivo_midi::MidiEvent::NoteOff(at + 60, 9, note));
    }
    out.endTick = static_cast<std::uint32_t>(bars) * kBar;
    return out;
}

mivo_midi::StandardMidiFile Song(const LargeShowSize& size, int bars)
{
    mivo_midi::StandardMidiFile file;
    file.ticksPerQuarter = kTicksPerQuarter;
    // The tempo is in microseconds per quarter, 60,000,000 / bpm, so 120 bpm gives 500000.
    file.tempos.push_back(TL::Tempo { 0, static_cast<std::uint32_t>(std::lround(60000000.0 / size.bpm)) });
    TL::Meter meter;
    file.meters.push_back(meter);
    file.keys.push_back(TL::Key {});
    // size.tracks counts the click, so there are tracks − 1 voice tracks. Write demands at least
    // two tracks, which leaves at least one voice.
    for (int t = 0; t + 1 < size.tracks; ++t) {
        file.tracks.push_back(VoiceTrack(t, bars));
    }
    file.tracks.push_back(ClickTrack(bars));
    return file;
}

// Edits of every common kind, placed so that no two regions of a kind overlap:
// a flow region, a tempo scale, a transposition and a click region in each run
// of three bars while bars last, markers on the beats for the rest.
CL::ChangeLog LargeChangeLog(int events, int bars)
{
    CL::ChangeLog changelog;
    changelog.SetVersion(cmn::MIVOVersion(1, 0));
    changelog.SetModificationTime(1700000000);
    CL::SongLog& log = changelog.GetOrAddSongLog("1");
    auto bar = [](int n) { return static_cast<std::uint32_t>(n) * kBar; };
    int added = 0;
    // The bars/3 − 1 bound keeps the last run's regions, ending at bar 3k + 3, inside the song.
    // The events/8 bound keeps regions to at most half the events. For example, 90 bars and 1000
    // events give min(29, 125) = 29 runs, 116 region edits and 884 markers.
    const int runs = std::min(bars / 3 - 1, events / 8);
    for (int k = 0; k < runs && added + 4 <= events; ++k) {
        const int b = 3 * k;
        const std::string n = std::to_string(k + 1);
        // The flow kinds rotate over bars b..b+1, and the next run starts at b + 3, so regions of
        // one kind never meet.
        switch (k % 4) {
        case 0:
            log.Add(std::make_unique<CL::Cut>(bar(b), bar(b + 1), "CUT" + n, 0));
            break;
        case 1:
            log.Add(std::make_unique<CL::Repeat>(bar(b), bar(b + 1), "REPEAT" + n, 2));
            break;
        case 2:
            log.Add(std::make_unique<CL::Vamp>(bar(b), bar(b + 1), "VAMP" + n, 2));
            break;
        default:
            log.Add(std::make_unique<CL::Fermata>(bar(b), bar(b + 1), "SKIP" + n, 0));
            break;
        }
        // Tempo scales run 0.90..1.09 and transpositions −2..+2. The transposition spans two bars,
        // b+1..b+3, ending where the next run begins.
        log.Add(std::make_unique<CL::TempoScale>(bar(b + 1), bar(b + 2), "TEMPO" + n, 0.9 + 0.01 * (k % 20)));
        log.Add(std::make_unique<CL::Transpose>(bar(b + 1), bar(b + 3), "TRANSPOSE" + n, k % 5 - 2));
        log.Add(std::make_unique<CL::Click>(bar(b + 2), bar(b + 3), "CLICK" + n, 1 + k % 2));
        added += 4;
    }
    const int beats = bars * 4;
    std::vector<std::unique_ptr<cmn::MivoEvent>> markers;
    for (int i = 0; added < events; ++i, ++added) {
        // Markers cycle over the beats, so with more markers than beats several share a tick.
        // Their ids stay distinct through i + 1.
        const std::uint32_t tick = static_cast<std::uint32_t>(i % beats) * kTicksPerQuarter;
        markers.push_back(std::make_unique<CL::Marker>(
            tick, "MARKER" + std::to_string(i + 1), "Cue " + std::to_string(i + 1)));
    }
    // Added in the order the log keeps, each goes to the end: a song of many
    // thousand markers is written in moments.
    std::sort(markers.begin(), markers.end(),
        [](const auto& a, const auto& b) { return CL::SongLog::InTickOrder(*a, *b); });
    for (auto& marker : markers) {
        log.Add(std::move(marker));
    }
    return changelog;
}

} // namespace

std::size_t LargeShowWriter::Write(const std::string& folder, const LargeShowSize& size)
{
    // std::invalid_argument is thrown before anything touches the disk.
    if (size.songs < 1 || size.tracks < 2) {
        throw std::invalid_argument("A large show needs a song and two tracks at least.");
    }
    const std::string songsFolder = kit::path::Join(folder, "songs");
    std::filesystem::create_directories(songsFolder);
    const int bars = BarsOf(size);

    // Every song has the same music; only the numbers, titles and pages differ.
    const mivo_midi::StandardMidiFile song = Song(size, bars);
    std::vector<mivo_midi::SongInfo> infos;
    // Page numbers run on across songs. With 90 bars a song gets 23 pages, at bars 0, 4, …, 88.
    unsigned int page = 1;
    for (int s = 1; s <= size.songs; ++s) {
        mivo_midi::SongInfo info;
        info.number = std::to_string(s);
        info.title = "Number " + info.number;
        info.midiFile = info.number + ".mid";
        // Every fifth song defaults to attacca.
        info.attaccaDefault = s % 5 == 0;
        for (int b = 0; b < bars; b += kBarsPerPage) {
            info.pages.push_back(mivo_midi::ScorePage { page++, static_cast<std::uint32_t>(b) * kBar });
        }
        // The one StandardMidiFile is written again under each song's number.
        mivo_midi::MidiFileWriter::WriteFile(song, kit::path::Join(songsFolder, info.midiFile));
        infos.push_back(std::move(info));
    }

    // Filler for the score package: its size, not its content, costs the load.
    std::vector<unsigned char> plain(size.scoreBytes);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Each byte takes bits 24..31 of the index times the constant, so the bytes change along
        // the buffer at no cost. Only the length of size.scoreBytes matters.
        plain[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    }
    // A fresh key is made on every call. It is saved beside the package it encrypts, and show.json
    // names both files.
    const std::vector<unsigned char> key = mivo_sec::GenerateKey();
    mivo_sec::WriteKeyFile(kit::path::Join(folder, mivo_sec::kKeyFileName), key);
    const std::string scoreFile = "LargeShow.score";
    mivo_sec::WriteScorePackage(kit::path::Join(folder, scoreFile), plain, key);

    // The changelog, named from kShowName and version 1.0, goes into the show folder. With
    // changelogEvents 0 it still holds song "1", with no events.
    LargeChangeLog(size.changelogEvents, bars)
        .WriteToFile(kit::path::Join(folder, CL::MakeChangeLogFileName(kShowName, cmn::MIVOVersion(1, 0))));

    mivo_midi::ShowInfo show;
    show.showId = "large-show-bench";
    show.showName = kShowName;
    show.accountHolder = "Bench";
    show.accountId = "bench";
    show.ticksPerQuarterNote = kTicksPerQuarter;
    show.scoreFile = scoreFile;
    show.keyFile = mivo_sec::kKeyFileName;
    mivo_midi::ShowJsonWriter::WriteFile(show, infos, kit::path::Join(folder, "show.json"));

    // Every song file is identical, so one song's track events times the song count gives the
    // total. Tempos, meters and keys are not counted.
    std::size_t events = 0;
    for (const auto& track : song.tracks) {
        events += track.events.size();
    }
    return events * static_cast<std::size_t>(size.songs);
}

} // namespace mivo::bench
