/*
 * Builds the songs and shows that the query tests use from a SongShape. The meters become the
 * song's timeline, and the end tick and ticks per quarter go straight to SongData. A click track
 * is added only when the shape asks for one. Positions flattens a bars-and-beats grid into (tick,
 * bar, beat) triples that compare with ==, and operator<< prints them when a test fails.
 */
#include "QueriesFixture.h"

#include <ostream>

namespace queries_test {

TL::Meter MeterAt(std::uint32_t tick, int numerator, int denominator, int clocksPerClick)
{
    TL::Meter meter;
    meter.tick = tick;
    meter.numerator = numerator;
    meter.denominator = denominator;
    meter.clocksPerClick = clocksPerClick;
    return meter;
}

mivo_midi::SongData MakeSong(const SongShape& shape)
{
    mivo_midi::SongInfo info;
    info.number = shape.number;
    info.title = "Song " + shape.number;
    info.barNaming.pickupBeats = shape.pickupBeats;
    std::vector<mivo_midi::VoiceTrack> tracks;
    if (shape.clickTrack) {
        // The click track is track 1, holding one note 76 on the drum channel from tick 0 to 30.
        const int channel = mivo_midi::VoiceTrack::kDrumChannel;
        tracks.emplace_back(1, "Click",
            std::vector { mivo_midi::MidiEvent::NoteOn(0, channel, 76, 110),
                mivo_midi::MidiEvent::NoteOff(30, channel, 76) });
    }
    return mivo_midi::SongData(
        info, shape.ticksPerQuarter, std::move(tracks), TL::Timeline({}, {}, shape.meters), shape.endTick);
}

mivo_midi::ShowData MakeShow(const std::vector<SongShape>& songs)
{
    std::vector<mivo_midi::SongData> data;
    for (const SongShape& shape : songs) {
        data.push_back(MakeSong(shape));
    }
    mivo_midi::ShowInfo info;
    info.showName = "Fixture";
    return mivo_midi::ShowData(info, std::move(data));
}

std::vector<Position> Positions(const std::vector<TL::BarsBeats>& grid)
{
    std::vector<Position> positions;
    for (const TL::BarsBeats& b : grid) {
        positions.push_back({ b.tick, b.bar_number(), b.beat });
    }
    return positions;
}

std::ostream& operator<<(std::ostream& out, const Position& p)
{
    return out << "{" << p.tick << ", \"" << p.bar << "\", " << p.beat << "}";
}

std::string DemoShowFolder()
{
    // The build defines MIVO_DEMO_SHOW_DIR, and the tests skip the demo show when it is empty.
    return MIVO_DEMO_SHOW_DIR;
}

} // namespace queries_test
