/*
 * Lists the click values whose step fits every time signature in force over a tick range, in the
 * order TL::ClickNoteValues gives them, except that one preferred value for the meter at the start
 * is moved to the front.
 */
#include <mivo_player_core/queries/ClickResolutions.h>

#include <mivo_core/mivo_midi/SongData.h>

#include <algorithm>

namespace mivo_ext::queries {
namespace {

// Every time signature in force somewhere in [start, end).
std::vector<TL::Meter> MetersIn(const TL::Timeline& timeline, std::uint32_t start, std::uint32_t end)
{
    // The meter in force at start comes first, followed by each change strictly inside the range.
    std::vector<TL::Meter> meters { timeline.MeterAt(start) };
    for (const TL::Meter& meter : timeline.GetMeters()) {
        if (meter.tick > start && meter.tick < end) {
            meters.push_back(meter);
        }
    }
    return meters;
}

} // namespace

std::vector<int> GetClickValues(const mivo_midi::SongData& song, std::uint32_t start, std::uint32_t end)
{
    const std::uint16_t tpq = song.GetTicksPerQuarterNote();
    const std::vector<TL::Meter> meters = MetersIn(song.GetTimeline(), start, end);

    std::vector<int> values;
    for (const int number : TL::ClickNoteValues()) {
        // A value is kept only if it has a step, and that step fits, under each of these meters.
        if (std::all_of(meters.begin(), meters.end(), [&](const TL::Meter& m) {
                const auto step = TL::ClickStepTicks(number, m, tpq);
                return step && TL::ClickFitsMeter(*step, m, tpq);
            })) {
            values.push_back(number);
        }
    }

    // The metronome's value for the starting meter is preferred; failing that, the value whose
    // step equals the felt beat.
    const TL::Meter& atStart = meters.front();
    auto first = std::find(values.begin(), values.end(), TL::MetronomeClickNoteValue(atStart, tpq));
    if (first == values.end()) {
        first = std::find_if(values.begin(), values.end(), [&](int number) {
            const auto step = TL::ClickStepTicks(number, atStart, tpq);
            return step && *step == TL::FeltBeatTicks(atStart, tpq);
        });
    }
    if (first != values.end()) {
        // Only the chosen value moves; the rest keep their order: values a, b, c, d with c chosen
        // become c, a, b, d.
        std::rotate(values.begin(), first, first + 1);
    }
    return values;
}

} // namespace mivo_ext::queries
