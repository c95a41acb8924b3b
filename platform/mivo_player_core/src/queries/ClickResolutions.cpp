#include <mivo_player_core/queries/ClickResolutions.h>

#include <mivo_midi/SongData.h>

#include <algorithm>
#include <array>

namespace mivo_ext::queries {
namespace {

struct Resolution {
    int number;
    // The note's length as a fraction of a whole note.
    std::uint32_t numerator;
    std::uint32_t denominator;
    const char* name;
};

// Longest note first: the order the choices are offered in after the first.
constexpr std::array<Resolution, 13> kResolutions { {
    { 1, 1, 1, "whole note" },
    { 7, 7, 8, "double-dotted half note" },
    { 3, 3, 4, "dotted half note" },
    { 2, 1, 2, "half note" },
    { 14, 7, 16, "double-dotted quarter note" },
    { 6, 3, 8, "dotted quarter note" },
    { 4, 1, 4, "quarter note" },
    { 28, 7, 32, "double-dotted eighth note" },
    { 12, 3, 16, "dotted eighth note" },
    { 8, 1, 8, "eighth note" },
    { 24, 3, 32, "dotted sixteenth note" },
    { 16, 1, 16, "sixteenth note" },
    { 32, 1, 32, "thirty-second note" },
} };

const Resolution* Find(int number)
{
    auto found = std::find_if(
        kResolutions.begin(), kResolutions.end(), [&](const Resolution& r) { return r.number == number; });
    return found == kResolutions.end() ? nullptr : &*found;
}

std::optional<std::uint64_t> LengthOf(const Resolution& r, std::uint16_t ticksPerQuarter)
{
    const std::uint64_t wholeNoteTimesNumerator = 4ull * ticksPerQuarter * r.numerator;
    if (wholeNoteTimesNumerator == 0 || wholeNoteTimesNumerator % r.denominator != 0) {
        return std::nullopt;
    }
    return wholeNoteTimesNumerator / r.denominator;
}

// The beat a listener counts: three notes of the lower number in compound time.
std::uint64_t FeltBeatTicks(const TL::Meter& meter, std::uint16_t ticksPerQuarter)
{
    const std::uint64_t note = meter.BeatTicks(ticksPerQuarter);
    const bool compound = meter.numerator > 3 && meter.numerator % 3 == 0;
    return compound ? 3 * note : note;
}

bool Fits(std::uint64_t click, const TL::Meter& meter, std::uint16_t ticksPerQuarter)
{
    const std::uint64_t bar = meter.BarTicks(ticksPerQuarter);
    const std::uint64_t beat = FeltBeatTicks(meter, ticksPerQuarter);
    if (click == 0 || bar == 0 || beat == 0 || bar % click != 0) {
        return false;
    }
    return beat % click == 0 || click % beat == 0;
}

// Every time signature in force somewhere in [start, end).
std::vector<TL::Meter> MetersIn(const TL::Timeline& timeline, std::uint32_t start, std::uint32_t end)
{
    std::vector<TL::Meter> meters { timeline.MeterAt(start) };
    for (const TL::Meter& meter : timeline.GetMeters()) {
        if (meter.tick > start && meter.tick < end) {
            meters.push_back(meter);
        }
    }
    return meters;
}

} // namespace

std::optional<std::uint32_t> ClickStepTicks(
    int resolution, const TL::Meter& /*meter*/, std::uint16_t ticksPerQuarter)
{
    const Resolution* r = Find(resolution);
    const auto length = r ? LengthOf(*r, ticksPerQuarter) : std::nullopt;
    if (!length || *length > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*length);
}

std::string ClickNoteName(int resolution)
{
    const Resolution* r = Find(resolution);
    return r ? r->name : std::string();
}

std::vector<int> GetClickValues(const mivo_midi::SongData& song, std::uint32_t start, std::uint32_t end)
{
    const std::uint16_t tpq = song.GetTicksPerQuarterNote();
    const std::vector<TL::Meter> meters = MetersIn(song.GetTimeline(), start, end);

    std::vector<int> values;
    for (const Resolution& r : kResolutions) {
        if (std::all_of(meters.begin(), meters.end(), [&](const TL::Meter& m) {
                const auto step = ClickStepTicks(r.number, m, tpq);
                return step && Fits(*step, m, tpq);
            })) {
            values.push_back(r.number);
        }
    }

    const TL::Meter& atStart = meters.front();
    const std::uint64_t ownClick
        = atStart.clocksPerClick > 0 ? static_cast<std::uint64_t>(atStart.clocksPerClick) * tpq / 24 : 0;
    const bool ownClickExact
        = atStart.clocksPerClick > 0 && (static_cast<std::uint64_t>(atStart.clocksPerClick) * tpq) % 24 == 0;
    auto lengthIs = [&](std::uint64_t wanted) {
        return std::find_if(values.begin(), values.end(), [&](int number) {
            const auto step = ClickStepTicks(number, atStart, tpq);
            return step && *step == wanted;
        });
    };
    auto first = ownClickExact ? lengthIs(ownClick) : values.end();
    if (first == values.end()) {
        first = lengthIs(FeltBeatTicks(atStart, tpq));
    }
    if (first != values.end()) {
        std::rotate(values.begin(), first, first + 1);
    }
    return values;
}

} // namespace mivo_ext::queries
