#pragma once

#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_core/mivo_midi/SongData.h>
#include <mivo_core/mivo_midi/VoiceTrack.h>

#include <mivo_core/TL/Meter.h>
#include <mivo_core/TL/Tempo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mivo_midi::test {

// Builds one track of a song in code: notes, programs and controllers at ticks.
class TrackBuilder {
public:
    TrackBuilder(unsigned short trackId, std::string name, int channel);

    TrackBuilder& Program(std::uint32_t tick, int program);
    TrackBuilder& Controller(std::uint32_t tick, int controller, int value);
    TrackBuilder& Note(std::uint32_t start, std::uint32_t length, int note, int velocity = 100);
    VoiceTrack Build() const;

private:
    unsigned short trackId_;
    std::string name_;
    int channel_;
    std::vector<MidiEvent> events_;
};

// Builds a song of a show.
class SongBuilder {
public:
    explicit SongBuilder(std::string number, std::uint16_t ticksPerQuarter = 480);

    SongBuilder& Tempo(std::uint32_t tick, double bpm);
    SongBuilder& Meter(std::uint32_t tick, int numerator, int denominator, int clocksPerClick = 0);
    SongBuilder& Track(const TrackBuilder& track);
    SongBuilder& EndTick(std::uint32_t tick);
    SongData Build() const;

private:
    std::string number_;
    std::uint16_t ticksPerQuarter_;
    std::vector<TL::Tempo> tempos_;
    std::vector<TL::Meter> meters_;
    std::vector<VoiceTrack> tracks_;
    std::uint32_t endTick_ = 0;
};

ShowData MakeShow(std::vector<SongData> songs, std::uint16_t ticksPerQuarter = 480);

// A click track ("Click" on channel 10) with a note on every beat of `bars` bars
// of one meter at 480 ticks a quarter: 76 at 110 on the downbeats, 77 at 80 on
// the other beats.
TrackBuilder ClickTrackOnTheBeats(unsigned short trackId, int numerator, int denominator, int bars);

// A note as it should sound: channel, pitch, and on and off ticks.
struct ExpectedNote {
    int channel;
    int note;
    std::uint32_t on;
    std::uint32_t off;
};
// Every note of every voice track of the song, in order of start.
std::vector<ExpectedNote> NotesOf(const SongData& song);

// A song of `tracks` voice tracks with a dense pattern of notes (eighths, chords,
// controller sweeps), like the demo show's songs: for benchmarks and load tests.
SongData MakeBusySong(const std::string& number, int tracks, int bars, double bpm = 120.0);

} // namespace mivo_midi::test
