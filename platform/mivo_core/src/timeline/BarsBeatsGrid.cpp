/*
 * Builds the list of beats for a song, from tick 0 up to its end tick. It checks every meter
 * first, then lays down an optional pickup, then lays bar after bar at the meter in force. Each
 * bar is labelled by LabelMaker, which counts from the first bar number and slips in the named
 * inserted bars. Any problem throws invalid_argument; after the grid is built, CheckAllUsed fails
 * when some inserted bar never found a place.
 */
#include <mivo_core/TL/BarsBeatsGrid.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace TL {
namespace {

// A song of an hour at 300 beats a minute has 18000 beats; far more means a broken
// meter or end tick, and would only exhaust memory.
constexpr std::size_t kMaxBeats = 1u << 20;

bool IsPowerOfTwo(int value)
{
    // For example, 8 & 7 is 0, so 8 passes; 6 & 5 is 4, so 6 fails.
    return value > 0 && (value & (value - 1)) == 0;
}

// A meter must have 1 to 255 beats, a denominator that is a power of two, and a beat of at least
// one tick at this resolution.
void CheckMeter(const Meter& meter, std::uint16_t ticksPerQuarter)
{
    if (meter.numerator <= 0 || meter.numerator > 255 || !IsPowerOfTwo(meter.denominator)
        || meter.BeatTicks(ticksPerQuarter) == 0) {
        throw std::invalid_argument("The time signature " + std::to_string(meter.numerator) + "/"
            + std::to_string(meter.denominator) + " at tick " + std::to_string(meter.tick)
            + " cannot be divided into beats.");
    }
}

// Gives labels in bar order. Each call to Next follows the label it gave before: the label's next
// unused inserted bar if there is one, otherwise the counter. For example, with first 12 and an
// entry named "12a" after "12", the labels run 12, 12a, 13. A second entry after "12" is used only
// if "12" comes up again.
class LabelMaker {
public:
    explicit LabelMaker(const BarNaming& naming)
        : naming_(naming)
        , counter_(naming.firstBarNumber)
        , used_(naming.insertedBars.size(), false)
    {
        // Each label's inserted bars in list order, so that a bar finds the one
        // that follows it without scanning the whole list.
        for (std::size_t i = 0; i < naming.insertedBars.size(); ++i) {
            waiting_[naming.insertedBars[i].after].indices.push_back(i);
        }
    }

    // The pickup is labelled one below the first bar number without moving the counter; with first
    // 1 the pickup is "0".
    std::string Pickup() { return Remember(std::to_string(naming_.firstBarNumber - 1)); }

    std::string Next()
    {
        if (havePrevious_) {
            auto it = waiting_.find(previous_);
            if (it != waiting_.end() && it->second.next < it->second.indices.size()) {
                const std::size_t i = it->second.indices[it->second.next++];
                used_[i] = true;
                return Remember(naming_.insertedBars[i].name);
            }
        }
        return Remember(std::to_string(counter_++));
    }

    // Throws for the first inserted bar never used: its "after" label never came up, or it only
    // labelled the song's last bar.
    void CheckAllUsed() const
    {
        for (std::size_t i = 0; i < used_.size(); ++i) {
            if (!used_[i]) {
                const auto& bar = naming_.insertedBars[i];
                throw std::invalid_argument("The bar \"" + bar.name + "\" is to follow bar \"" + bar.after
                    + "\", which is not a bar of the song or is its last.");
            }
        }
    }

private:
    // Every label given out passes through here, so numbers and inserted names both get the length
    // check. The label also becomes the one Next looks up after.
    std::string Remember(std::string label)
    {
        if (!BarsBeats::LabelFits(label)) {
            throw std::invalid_argument("The bar label \"" + label + "\" is longer than "
                + std::to_string(BarsBeats::kMaxLabelBytes) + " bytes.");
        }
        previous_ = label;
        havePrevious_ = true;
        return label;
    }

    struct Waiting {
        std::vector<std::size_t> indices;
        std::size_t next = 0; // indices before it are used
    };

    const BarNaming& naming_;
    std::unordered_map<std::string, Waiting> waiting_;
    // Held as long long so that counting up from firstBarNumber cannot overflow int.
    long long counter_;
    std::vector<bool> used_;
    std::string previous_;
    bool havePrevious_ = false;
};

// The beat cap of 2^20 = 1,048,576 is checked before each append, so a broken meter or end tick
// fails instead of filling memory.
void Append(std::vector<BarsBeats>& grid, std::uint32_t tick, const std::string& label, int beat)
{
    if (grid.size() >= kMaxBeats) {
        throw std::invalid_argument("The song would have more than " + std::to_string(kMaxBeats) + " beats.");
    }
    grid.emplace_back(tick, label, beat);
}

} // namespace

// Meters are all checked before any beat is laid, so a bad meter anywhere fails even if it lies
// past endTick.
std::vector<BarsBeats> BuildBarsBeats(
    const Timeline& timeline, std::uint16_t ticksPerQuarter, std::uint32_t endTick, const BarNaming& naming)
{
    if (ticksPerQuarter == 0) {
        throw std::invalid_argument("A song needs a positive number of ticks per quarter note.");
    }
    const auto& meters = timeline.GetMeters();
    for (const Meter& meter : meters) {
        CheckMeter(meter, ticksPerQuarter);
    }

    std::vector<BarsBeats> grid;
    LabelMaker labels(naming);
    std::uint64_t position = 0;

    if (naming.pickupBeats < 0) {
        throw std::invalid_argument("A pickup cannot have a negative number of beats.");
    }
    // Pickup beats are numbered so they end a bar of the first meter. With 4 beats a bar, a pickup
    // of 1 gives beat 4, and a pickup of 2 gives beats 3 and 4. Pickup beats at or past endTick
    // are skipped, but position still moves past the whole pickup.
    if (naming.pickupBeats > 0) {
        const Meter& first = timeline.MeterAt(0);
        if (naming.pickupBeats >= first.numerator) {
            throw std::invalid_argument("A pickup of " + std::to_string(naming.pickupBeats)
                + " beats does not fit before a full bar of " + std::to_string(first.numerator) + " beats.");
        }
        const std::string label = labels.Pickup();
        const std::uint32_t beatTicks = first.BeatTicks(ticksPerQuarter);
        for (int k = 0; k < naming.pickupBeats; ++k) {
            const std::uint64_t tick = position + static_cast<std::uint64_t>(k) * beatTicks;
            if (tick < endTick) {
                Append(grid, static_cast<std::uint32_t>(tick), label,
                    first.numerator - naming.pickupBeats + 1 + k);
            }
        }
        position += static_cast<std::uint64_t>(naming.pickupBeats) * beatTicks;
    }

    // position is 64-bit, so adding a bar's length near the top of the 32-bit tick range cannot
    // wrap around.
    while (position < endTick) {
        const auto tick = static_cast<std::uint32_t>(position);
        const Meter& meter = timeline.MeterAt(tick);
        // This finds the first meter strictly after tick. That keeps barEnd above position, so the
        // loop always advances.
        auto nextMeter = std::upper_bound(
            meters.begin(), meters.end(), tick, [](std::uint32_t t, const Meter& m) { return t < m.tick; });
        std::uint64_t barEnd = position + meter.BarTicks(ticksPerQuarter);
        if (nextMeter != meters.end()) {
            // A meter starts a new bar even where the old bar is not yet full.
            barEnd = std::min<std::uint64_t>(barEnd, nextMeter->tick);
        }
        const std::string label = labels.Next();
        const std::uint32_t beatTicks = meter.BeatTicks(ticksPerQuarter);
        for (int beat = 1; beat <= meter.numerator; ++beat) {
            const std::uint64_t beatTick = position + static_cast<std::uint64_t>(beat - 1) * beatTicks;
            // A bar cut short by a meter change or by the song's end keeps only its beats that
            // start before either point.
            if (beatTick >= barEnd || beatTick >= endTick) {
                break;
            }
            Append(grid, static_cast<std::uint32_t>(beatTick), label, beat);
        }
        position = barEnd;
    }
    labels.CheckAllUsed();
    return grid;
}

} // namespace TL
