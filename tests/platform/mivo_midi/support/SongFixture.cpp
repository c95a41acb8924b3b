/*
 * Builds test songs and shows in code. A TrackBuilder collects one channel's events in the order
 * they are added and sorts them only when built. A SongBuilder takes built tracks along with its
 * tempos and meters, and works out the song's end tick at Build. Free helpers wrap songs in a
 * show, make a click track and a dense load song, and pair a song's note-ons with their note-offs
 * to give the notes a test should hear.
 */
#include "SongFixture.h"

#include <algorithm>
#include <map>

namespace mivo_midi::test {

TrackBuilder::TrackBuilder(unsigned short trackId, std::string name, int channel)
    : trackId_(trackId)
    , name_(std::move(name))
    , channel_(channel)
{
}

TrackBuilder& TrackBuilder::Program(std::uint32_t tick, int program)
{
    events_.push_back(MidiEvent::ProgramChange(tick, channel_, program));
    return *this;
}

TrackBuilder& TrackBuilder::Controller(std::uint32_t tick, int controller, int value)
{
    events_.push_back(MidiEvent::ControlChange(tick, channel_, controller, value));
    return *this;
}

TrackBuilder& TrackBuilder::Note(std::uint32_t start, std::uint32_t length, int note, int velocity)
{
    events_.push_back(MidiEvent::NoteOn(start, channel_, note, velocity));
    // The note-off goes at start + length, so a 30-tick note at 480 ends at 510. Neither event is
    // put in place until Build sorts them.
    events_.push_back(MidiEvent::NoteOff(start + length, channel_, note));
    return *this;
}

VoiceTrack TrackBuilder::Build() const
{
    // A copy, so that Build stays const and can be called again on the same builder.
    std::vector<MidiEvent> events = events_;
    // Tick order; on one tick the note-offs first, the rest as added.
    std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) {
        if (a.tick != b.tick) {
            return a.tick < b.tick;
        }
        return a.IsNoteOff() && !b.IsNoteOff();
    });
    return VoiceTrack(trackId_, name_, std::move(events));
}

SongBuilder::SongBuilder(std::string number, std::uint16_t ticksPerQuarter)
    : number_(std::move(number))
    , ticksPerQuarter_(ticksPerQuarter)
{
}

SongBuilder& SongBuilder::Tempo(std::uint32_t tick, double bpm)
{
    // Tempo is stored as microseconds per quarter, rounded to the nearest. 120 bpm gives exactly
    // 500000; 130 bpm gives 461538.46, which plus 0.5 truncates to 461538.
    tempos_.push_back(TL::Tempo { tick, static_cast<std::uint32_t>(60000000.0 / bpm + 0.5) });
    return *this;
}

SongBuilder& SongBuilder::Meter(std::uint32_t tick, int numerator, int denominator, int clocksPerClick)
{
    TL::Meter meter;
    meter.tick = tick;
    meter.numerator = numerator;
    meter.denominator = denominator;
    meter.clocksPerClick = clocksPerClick;
    meters_.push_back(meter);
    return *this;
}

SongBuilder& SongBuilder::Track(const TrackBuilder& track)
{
    tracks_.push_back(track.Build());
    return *this;
}

SongBuilder& SongBuilder::EndTick(std::uint32_t tick)
{
    endTick_ = tick;
    return *this;
}

SongData SongBuilder::Build() const
{
    // The end is the later of EndTick (0 when it was never set) and each track's last event, which
    // Build's sort makes its latest tick. EndTick 1920 with a note-off at 2000 gives 2000.
    std::uint32_t end = endTick_;
    for (const VoiceTrack& track : tracks_) {
        if (!track.GetEvents().empty()) {
            end = std::max(end, track.GetEvents().back().tick);
        }
    }
    SongInfo info;
    info.number = number_;
    info.title = "Song " + number_;
    info.midiFile = number_ + ".mid";
    return SongData(info, ticksPerQuarter_, tracks_, TL::Timeline({}, tempos_, meters_), end);
}

ShowData MakeShow(std::vector<SongData> songs, std::uint16_t ticksPerQuarter)
{
    ShowInfo info;
    info.showId = "test";
    info.showName = "Test Show";
    info.ticksPerQuarterNote = ticksPerQuarter;
    return ShowData(info, std::move(songs));
}

TrackBuilder ClickTrackOnTheBeats(unsigned short trackId, int numerator, int denominator, int bars)
{
    // 1920 ticks is a whole note at 480 per quarter, so a beat is 1920 / denominator. 4/4 gives
    // beats of 480 and bars of 1920; 6/8 gives beats of 240 and bars of 1440.
    const auto beat = 1920u / static_cast<unsigned int>(denominator);
    const auto bar = beat * static_cast<unsigned int>(numerator);
    TrackBuilder click(trackId, "Click", VoiceTrack::kDrumChannel);
    for (unsigned int tick = 0; tick < bar * static_cast<unsigned int>(bars); tick += beat) {
        const bool downbeat = tick % bar == 0;
        click.Note(tick, 30, downbeat ? 76 : 77, downbeat ? 110 : 80);
    }
    return click;
}

std::vector<ExpectedNote> NotesOf(const SongData& song)
{
    std::vector<ExpectedNote> notes;
    for (const auto& [id, track] : song.GetVoiceData()) {
        // Open notes are keyed per track by channel and pitch. A second note-on before its off
        // replaces the first, a note-off with nothing open is dropped, and a note that is never
        // closed is left out.
        std::map<std::pair<int, int>, std::uint32_t> open;
        for (const MidiEvent& e : track->GetEvents()) {
            const auto key = std::make_pair(static_cast<int>(e.Channel()), static_cast<int>(e.Note()));
            if (e.IsNoteOn()) {
                open[key] = e.tick;
            } else if (e.IsNoteOff()) {
                auto it = open.find(key);
                if (it != open.end()) {
                    notes.push_back({ key.first, key.second, it->second, e.tick });
                    open.erase(it);
                }
            }
        }
    }
    // Sorted by start, then channel, then pitch, so the result does not follow the order in which
    // GetVoiceData yields the tracks.
    std::sort(notes.begin(), notes.end(), [](const ExpectedNote& a, const ExpectedNote& b) {
        return std::tie(a.on, a.channel, a.note) < std::tie(b.on, b.channel, b.note);
    });
    return notes;
}

SongData MakeBusySong(const std::string& number, int tracks, int bars, double bpm)
{
    const std::uint32_t quarter = 480;
    const std::uint32_t bar = 4 * quarter;
    SongBuilder song(number, 480);
    song.Tempo(0, bpm).Meter(0, 4, 4, 24);
    for (int t = 0; t < tracks; ++t) {
        // The channel comes out as t mod 16, so a 17th track shares channel 0 with the first.
        const int channel = t == 9 ? 9 : t % 16;
        TrackBuilder track(static_cast<unsigned short>(t + 1), "Track " + std::to_string(t + 1), channel);
        track.Program(0, (t * 8) % 128).Controller(0, 7, 100).Controller(0, 10, 64);
        for (int b = 0; b < bars; ++b) {
            const std::uint32_t base = static_cast<std::uint32_t>(b) * bar;
            track.Controller(base, 11, 80 + (b % 40));
            for (int eighth = 0; eighth < 8; ++eighth) {
                // Eighths are 240 ticks apart, each pushed 0, 7 or 14 ticks by t % 3. With a
                // length of 220, each note ends 20 ticks before the next eighth.
                const std::uint32_t at = base + static_cast<std::uint32_t>(eighth) * (quarter / 2)
                    + static_cast<std::uint32_t>(t % 3) * 7; // a little off the grid
                // For example, track t = 1, bar 0, eighth 3 plays at 727, pitch 48 + (5 + 6 + 0) %
                // 24 = 59, velocity 70 + 21 = 91, and ends at 947.
                const int root = 48 + (t * 5 + eighth * 2 + b) % 24;
                track.Note(at, quarter / 2 - 20, root, 70 + (eighth * 7) % 50);
                if (t % 4 == 0) {
                    track.Note(at, quarter / 2 - 20, root + 4, 60);
                }
            }
        }
        song.Track(track);
    }
    // The last note-off in a bar is at most 1680 + 14 + 220 = 1914, which is inside the bar, so
    // the song ends exactly at bars * 1920.
    song.EndTick(static_cast<std::uint32_t>(bars) * bar);
    return song.Build();
}

} // namespace mivo_midi::test
