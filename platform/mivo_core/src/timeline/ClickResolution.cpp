/*
 * Maps the note values offered for click regions to tick lengths and names, and picks the click a
 * time signature implies. ClickStepTicks computes each length from the table's fraction of a whole
 * note. MetronomeClickNoteValue matches the meter's MIDI clocks per click against those lengths.
 * DefaultClickTicks uses that match only when ClickFitsMeter accepts it, and otherwise falls back
 * to one beat.
 */
#include <mivo_core/TL/ClickResolution.h>

#include <algorithm>
#include <array>
#include <limits>

namespace TL {
namespace {

// A table row: number is the value callers pass around, and the fraction gives the note's length.
struct Resolution {
    int number;
    // The note's length as a fraction of a whole note.
    std::uint32_t numerator;
    std::uint32_t denominator;
    const char* name;
};

// Longest note first.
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

// Copies each row's number in table order, so that ClickNoteValues can hand out a span of ints.
constexpr std::array<int, kResolutions.size()> kNumbers = [] {
    std::array<int, kResolutions.size()> numbers {};
    for (std::size_t i = 0; i < kResolutions.size(); ++i) {
        numbers[i] = kResolutions[i].number;
    }
    return numbers;
}();

const Resolution* Find(int number)
{
    auto found = std::find_if(
        kResolutions.begin(), kResolutions.end(), [&](const Resolution& r) { return r.number == number; });
    return found == kResolutions.end() ? nullptr : &*found;
}

} // namespace

std::optional<std::uint32_t> ClickStepTicks(
    int noteValue, const Meter& /*meter*/, std::uint16_t ticksPerQuarter)
{
    const Resolution* r = Find(noteValue);
    if (!r) {
        return std::nullopt;
    }
    // A whole note is 4 quarters. At 480 ticks per quarter, a dotted eighth (3/16) is 5760/16 =
    // 360 ticks.
    const std::uint64_t wholeNoteTimesNumerator = 4ull * ticksPerQuarter * r->numerator;
    // A length that is not a whole number of ticks is refused: a thirty-second note at 12 ticks
    // per quarter would be 48/32.
    if (wholeNoteTimesNumerator == 0 || wholeNoteTimesNumerator % r->denominator != 0) {
        return std::nullopt;
    }
    const std::uint64_t length = wholeNoteTimesNumerator / r->denominator;
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(length);
}

std::string ClickNoteName(int noteValue)
{
    const Resolution* r = Find(noteValue);
    return r ? r->name : std::string();
}

std::span<const int> ClickNoteValues()
{
    return kNumbers;
}

std::uint64_t FeltBeatTicks(const Meter& meter, std::uint16_t ticksPerQuarter)
{
    const std::uint64_t note = meter.BeatTicks(ticksPerQuarter);
    // Numerators 6, 9, 12 and so on are felt in groups of three notes, while 3 itself stays a
    // simple beat.
    const bool compound = meter.numerator > 3 && meter.numerator % 3 == 0;
    return compound ? 3 * note : note;
}

bool ClickFitsMeter(std::uint64_t clickTicks, const Meter& meter, std::uint16_t ticksPerQuarter)
{
    const std::uint64_t bar = meter.BarTicks(ticksPerQuarter);
    const std::uint64_t beat = FeltBeatTicks(meter, ticksPerQuarter);
    // The click must divide the bar, and then either divide the felt beat or be a multiple of it.
    // In 6/8 at 480 ticks per quarter (bar 1440, beat 720), a quarter of 480 divides the bar but
    // neither divides nor is a multiple of 720, so it fails.
    if (clickTicks == 0 || bar == 0 || beat == 0 || bar % clickTicks != 0) {
        return false;
    }
    return beat % clickTicks == 0 || clickTicks % beat == 0;
}

int MetronomeClickNoteValue(const Meter& meter, std::uint16_t ticksPerQuarter)
{
    if (meter.clocksPerClick <= 0) {
        return 0;
    }
    // 24 MIDI clocks to the quarter note.
    const std::uint64_t clocksTimesTicks = static_cast<std::uint64_t>(meter.clocksPerClick) * ticksPerQuarter;
    // For example, 36 clocks at 480 ticks per quarter is 720 ticks, a dotted quarter.
    if (clocksTimesTicks % 24 != 0) {
        return 0;
    }
    const std::uint64_t ticks = clocksTimesTicks / 24;
    // The table runs longest first, so the first row whose length matches is returned.
    for (const Resolution& r : kResolutions) {
        const auto step = ClickStepTicks(r.number, meter, ticksPerQuarter);
        if (step && *step == ticks) {
            return r.number;
        }
    }
    return 0;
}

std::uint32_t DefaultClickTicks(const Meter& meter, std::uint16_t ticksPerQuarter)
{
    // A meter with no matching value gives 0, which ClickStepTicks rejects. The click then falls
    // back to one beat, and never to less than 1 tick.
    const auto own = ClickStepTicks(MetronomeClickNoteValue(meter, ticksPerQuarter), meter, ticksPerQuarter);
    if (own && ClickFitsMeter(*own, meter, ticksPerQuarter)) {
        return *own;
    }
    return std::max<std::uint32_t>(1, meter.BeatTicks(ticksPerQuarter));
}

} // namespace TL
