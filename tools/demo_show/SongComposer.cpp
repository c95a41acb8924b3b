/*
 * Builds a full demo song from a SongPlan. BuildMaps turns the plan's sections into meter, tempo
 * and key maps and an end tick. A Timeline and a beat grid are built from those maps, and six
 * tracks are set up from kTracks. Play then walks every beat of the grid, writing notes and
 * controller events through tracks_. tracks_ points into the song being built, so it has to be set
 * after the tracks are resized and before Play. Finally each track is stable-sorted by tick, and
 * info is filled in except for its pages.
 */
#include "SongComposer.h"

#include <mivo_core/TL/BarsBeatsGrid.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace mivo::demo {
namespace {

using mivo_midi::MidiEvent;

constexpr std::array<int, 7> kMajorScale = { 0, 2, 4, 5, 7, 9, 11 };
constexpr int kDrumChannel = 9;

struct TrackSetup {
    const char* name;
    int channel;
    // The pan value is sent as controller 10.
    int program; // -1: none
    int pan;
};

// The order must match the DemoTrack enum, because both tables are indexed by it. Drums and click
// share channel 9.
constexpr std::array<TrackSetup, kTrackCount> kTracks = { {
    { "Piano/Conductor", 0, 0, 64 },
    { "Bass", 1, 33, 56 },
    { "Drum Kit", kDrumChannel, 0, 64 },
    { "Soprano", 2, 52, 80 },
    { "Baritone", 3, 53, 48 },
    { "Click", kDrumChannel, -1, 64 },
} };

int TonicPitchClass(int sharpsFlats)
{
    // Each sharp moves the tonic up 7 semitones, and the second modulo keeps negative counts in
    // 0..11. For example, -3 gives -21 % 12 = -9, then +12 = 3, and 2 gives 2.
    return ((sharpsFlats * 7) % 12 + 12) % 12;
}

// Pitch of a scale degree (0 = tonic, may be negative or above 6) above `base`.
int ScalePitch(int sharpsFlats, int degree, int base)
{
    // This is floor division, so negative degrees drop an octave. Degree -3 gives octave -1 and
    // step 4, and degree 9 gives octave 1 and step 2.
    const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    const int step = degree - octave * 7;
    return base + TonicPitchClass(sharpsFlats) + kMajorScale[static_cast<std::size_t>(step)] + 12 * octave;
}

class Composer {
public:
    // Holds a reference to the plan, which must outlive this Composer; Compose keeps it alive for
    // the whole run.
    Composer(const SongPlan& plan, std::uint16_t tpq)
        : plan_(plan)
        , tpq_(tpq)
    {
    }

    ComposedSong Run()
    {
        ComposedSong song;
        song.plan = plan_;
        BuildMaps(song);
        song.timeline = TL::Timeline(song.midi.keys, song.midi.tempos, song.midi.meters);
        TL::BarNaming naming;
        naming.pickupBeats = plan_.pickupBeats;
        naming.insertedBars = plan_.insertedBars;
        // The grid is built from the timeline, so BuildMaps must run first to fill the maps and
        // endTick.
        song.grid = TL::BuildBarsBeats(song.timeline, tpq_, song.endTick, naming);

        song.midi.ticksPerQuarter = tpq_;
        song.midi.tracks.resize(kTrackCount);
        for (int t = 0; t < kTrackCount; ++t) {
            auto& track = song.midi.tracks[static_cast<std::size_t>(t)];
            track.name = kTracks[static_cast<std::size_t>(t)].name;
            track.endTick = song.endTick;
            const TrackSetup& setup = kTracks[static_cast<std::size_t>(t)];
            if (setup.program >= 0) {
                // The click's program is -1, so it gets no program change.
                track.events.push_back(MidiEvent::ProgramChange(0, setup.channel, setup.program));
            }
            if (t != kClick) {
                // Controller 7 sets volume; the click skips both controllers.
                track.events.push_back(MidiEvent::ControlChange(0, setup.channel, 7, 100));
                track.events.push_back(MidiEvent::ControlChange(0, setup.channel, 10, setup.pan));
            }
        }
        tracks_ = &song.midi.tracks;
        Play(song);
        for (auto& track : song.midi.tracks) {
            // Note pushes each note-off straight after its note-on, so events are out of tick
            // order. The stable sort keeps equal-tick events in insertion order, so the tick-0
            // program change stays before the controllers.
            std::stable_sort(track.events.begin(), track.events.end(),
                [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
        }

        song.info.number = plan_.number;
        song.info.title = plan_.title;
        // For example, plan number "2A" gives "2A.mid".
        song.info.midiFile = plan_.number + ".mid";
        song.info.attaccaDefault = plan_.attacca;
        song.info.barNaming = naming;
        song.info.audioStartTick = 0;
        song.info.audioEndTick = song.endTick;
        return song;
    }

private:
    void BuildMaps(ComposedSong& song)
    {
        // Summed as 64-bit and narrowed to 32 bits only at the end.
        std::uint64_t position = 0;
        const Section* previous = nullptr;
        for (const Section& section : plan_.sections) {
            // 24 * 4 / denominator gives 24 for a quarter-note denominator and 12 for an eighth.
            TL::Meter meter { 0, section.numerator, section.denominator, 24 * 4 / section.denominator, 8 };
            if (!previous) {
                song.midi.meters.push_back(meter);
                song.midi.tempos.push_back({ 0, Micros(section.bpm) });
                song.midi.keys.push_back({ 0, section.sharpsFlats, 0 });
                // The first section seeds every map at tick 0, and its bars begin after the pickup
                // beats.
                position = static_cast<std::uint64_t>(plan_.pickupBeats) * meter.BeatTicks(tpq_);
            } else {
                const auto tick = static_cast<std::uint32_t>(position);
                // Later sections add a map entry only where they differ from the section before
                // them, so unchanged values add nothing.
                if (section.numerator != previous->numerator
                    || section.denominator != previous->denominator) {
                    meter.tick = tick;
                    song.midi.meters.push_back(meter);
                }
                if (section.bpm != previous->bpm) {
                    song.midi.tempos.push_back({ tick, Micros(section.bpm) });
                }
                if (section.sharpsFlats != previous->sharpsFlats) {
                    song.midi.keys.push_back({ tick, section.sharpsFlats, 0 });
                }
            }
            position += static_cast<std::uint64_t>(section.bars) * meter.BarTicks(tpq_);
            previous = &section;
        }
        song.endTick = static_cast<std::uint32_t>(position);
    }

    static std::uint32_t Micros(double bpm)
    {
        // This gives microseconds per quarter note: 120 bpm gives 500000.
        return static_cast<std::uint32_t>(std::lround(60'000'000.0 / bpm));
    }

    void Note(int track, std::uint32_t tick, std::uint32_t length, int pitch, int velocity)
    {
        const int channel = kTracks[static_cast<std::size_t>(track)].channel;
        auto& events = (*tracks_)[static_cast<std::size_t>(track)].events;
        events.push_back(MidiEvent::NoteOn(tick, channel, pitch, velocity));
        events.push_back(MidiEvent::NoteOff(tick + length, channel, pitch));
    }

    void Play(const ComposedSong& song)
    {
        int bar = -1; // full bars met so far, minus one; stays -1 in the pickup
        for (std::size_t i = 0; i < song.grid.size(); ++i) {
            const TL::BarsBeats& beat = song.grid[i];
            if (beat.IsDownbeat()) {
                ++bar;
            }
            const TL::Meter& meter = song.timeline.MeterAt(beat.tick);
            const int sf = song.timeline.KeyAt(beat.tick).sharpsFlats;
            const std::uint32_t beatTicks = meter.BeatTicks(tpq_);
            // Notes last 90% of a beat, leaving a gap before the next.
            const std::uint32_t held = beatTicks * 9 / 10;
            const bool downbeat = beat.IsDownbeat();

            Note(kClick, beat.tick, tpq_ / 16, downbeat ? 76 : 77, downbeat ? 110 : 80);

            // In C major, the soprano plays 67 and the baritone plays 43 here, since ScalePitch(0,
            // -3, 48) = 48 + 7 - 12.
            if (bar < 0) { // pickup: the voices lead in on the dominant
                Note(kSoprano, beat.tick, held, ScalePitch(sf, 4, 60), 76);
                Note(kBaritone, beat.tick, held, ScalePitch(sf, -3, 48), 70);
                continue;
            }
            // The chord degree cycles by full bar, so degrees must not be empty. For example, an
            // 8-entry list repeats at bar 9.
            const int degree = plan_.degrees[static_cast<std::size_t>(bar) % plan_.degrees.size()];
            const int beatIndex = beat.beat - 1;

            // A triad on the bar's degree: root, third and fifth above 60.
            for (int tone : { 0, 2, 4 }) {
                Note(kPiano, beat.tick, held, ScalePitch(sf, degree + tone, 60), downbeat ? 72 : 56);
            }
            if (downbeat) {
                const int piano = kTracks[kPiano].channel;
                auto& events = (*tracks_)[kPiano].events;
                // Controller 64 goes down on the downbeat and is released tpq/8 before the bar
                // ends.
                events.push_back(MidiEvent::ControlChange(beat.tick, piano, 64, 127));
                events.push_back(
                    MidiEvent::ControlChange(beat.tick + meter.BarTicks(tpq_) - tpq_ / 8, piano, 64, 0));
                // The bass plays the degree's root on beat 1 and its fifth on beat 3.
                Note(kBass, beat.tick, held, ScalePitch(sf, degree, 36), 96);
            } else if (beat.beat == 3) {
                Note(kBass, beat.tick, held, ScalePitch(sf, degree + 4, 36), 84);
            }

            const bool fourFour = meter.numerator == 4;
            // Note 36 falls on downbeats and also on beat 3 in 4/4. Note 38 falls on beats 2 and 4
            // in 4/4, or on every non-downbeat in other meters. Note 42 falls on every beat and
            // half-beat.
            if (downbeat || (fourFour && beat.beat == 3)) {
                Note(kDrums, beat.tick, tpq_ / 8, 36, 100);
            }
            if ((fourFour && (beat.beat == 2 || beat.beat == 4)) || (!fourFour && !downbeat)) {
                Note(kDrums, beat.tick, tpq_ / 8, 38, 84);
            }
            Note(kDrums, beat.tick, tpq_ / 8, 42, 60);
            Note(kDrums, beat.tick + beatTicks / 2, tpq_ / 8, 42, 45);

            static constexpr std::array<int, 4> melody = { 4, 2, 0, 2 };
            static constexpr std::array<int, 4> lower = { 0, 2, 4, 2 };
            // beat.beat counts from 1, so beatIndex 0 takes the first pattern entry and the
            // patterns repeat every four beats.
            const auto step = static_cast<std::size_t>(beatIndex) % 4;
            Note(kSoprano, beat.tick, held, ScalePitch(sf, degree + melody[step], 60), 80);
            Note(kBaritone, beat.tick, held, ScalePitch(sf, degree + lower[step], 48), 72);
        }
    }

    const SongPlan& plan_;
    std::uint16_t tpq_;
    std::vector<mivo_midi::StandardMidiFile::Track>* tracks_ = nullptr;
};

} // namespace

ComposedSong SongComposer::Compose(const SongPlan& plan, std::uint16_t ticksPerQuarter)
{
    return Composer(plan, ticksPerQuarter).Run();
}

} // namespace mivo::demo
