/*
 * Holds the single table of event kinds and builds the phrases that name events, positions and
 * codes in messages to the user. FindEventKind searches the table by code. The Describe functions
 * take the display name from the table, using "Event" for an unknown code. A tick becomes a bar
 * and beat when the geometry names its beats, and a bare tick count otherwise.
 */
#include "EventKinds.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace CL::detail {

// Built on the first call and never changed afterwards, so the pointers FindEventKind returns stay
// valid for the life of the program.
const std::vector<EventKind>& AllEventKinds()
{
    // The ranges bound what the player can sensibly play; the tools offer less
    // (repeat and vamp counts to 500, -6 to 6 half steps, 50 % to 200 %).
    static const std::vector<EventKind> kinds = {
        { '@', "Vamp", "Vamp", "VAMP", true, ValueKind::Int, 0, 10000, 0, 0 },
        { 'A', "Repeat", "Repeat", "REPEAT", true, ValueKind::Int, 1, 10000, 0, 0 },
        { 'B', "Cut", "Cut", "CUT", true, ValueKind::Int, INT_MIN, INT_MAX, 0, 0 },
        { 'C', "Transpose", "Transposition", "TRANSPOSE", true, ValueKind::Int, -24, 24, 0, 0 },
        { 'D', "TempoScale", "Tempo scale", "TEMPO", true, ValueKind::Float, 0, 0, 0.25, 4.0 },
        { 'E', "Marker", "Marker", "MARKER", false, ValueKind::Text, 0, 0, 0, 0 },
        { 'L', "Click", "Click region", "CLICK", true, ValueKind::Int, 0, 128, 0, 0 },
        { 'M', "Fermata", "Skip", "SKIP", true, ValueKind::Int, INT_MIN, INT_MAX, 0, 0 },
        { 'N', "Caesura", "Caesura", "CAESURA", false, ValueKind::Int, INT_MIN, INT_MAX, 0, 0 },
        { 'Q', "Sfx", "Sound effect", "SFX", false, ValueKind::Sfx, 0, 0, 0, 0 },
        { 'R', "Ambient Sfx", "Ambient sound effect", "AMBIENT", true, ValueKind::Sfx, 0, 0, 0, 0 },
        { 'S', "OSC", "OSC cue", "OSC", false, ValueKind::Osc, 0, 0, 0, 0 },
    };
    return kinds;
}

const EventKind* FindEventKind(unsigned char code)
{
    // A linear search over twelve entries, returning the first entry with the code.
    for (const auto& kind : AllEventKinds()) {
        if (kind.code == code) {
            return &kind;
        }
    }
    return nullptr;
}

std::string DescribeEvent(const cmn::MivoEvent& event)
{
    const EventKind* kind = FindEventKind(event.code());
    std::string name = kind ? kind->displayName : "Event";
    return name + " \"" + event.EventId() + "\"";
}

namespace {

// Beat naming needs one bar label and one beat number per beat tick. Anything less falls back to
// ticks.
bool NamesBeats(const SongGeometry* geometry)
{
    return geometry && !geometry->beatTicks.empty()
        && geometry->beatBarLabels.size() == geometry->beatTicks.size()
        && geometry->beatNumbers.size() == geometry->beatTicks.size();
}

} // namespace

std::string DescribePosition(const SongGeometry* geometry, std::uint32_t tick)
{
    if (NamesBeats(geometry)) {
        const auto& ticks = geometry->beatTicks;
        // Takes the first beat after the tick, so the entry before it is the beat at or before the
        // tick; beatTicks must be ascending. With beats at 0, 960 and 1920 and tick 1000, `after`
        // points at 1920 and i is 1. A tick before the first beat falls through to "tick N".
        auto after = std::upper_bound(ticks.begin(), ticks.end(), tick);
        if (after != ticks.begin()) {
            const auto i = static_cast<std::size_t>(after - ticks.begin() - 1);
            return "bar " + geometry->beatBarLabels[i] + ", beat " + std::to_string(geometry->beatNumbers[i]);
        }
    }
    return "tick " + std::to_string(tick);
}

std::string DescribeEventAt(const cmn::MivoEvent& event, const SongGeometry* geometry)
{
    if (!NamesBeats(geometry)) {
        return DescribeEvent(event);
    }
    const EventKind* kind = FindEventKind(event.code());
    std::string name = kind ? kind->displayName : "Event";
    // In mid-sentence, except an acronym ("OSC cue").
    if (name.size() > 1 && !std::isupper(static_cast<unsigned char>(name[1]))) {
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    }
    return name + " at " + DescribePosition(geometry, event.start());
}

std::string DescribeCode(unsigned char code)
{
    // Printable ASCII without space. Space, control bytes and bytes from 0x7f up are shown in hex,
    // so 7 becomes "0x07".
    if (code > 0x20 && code < 0x7f) {
        return std::string("the code '") + static_cast<char>(code) + "'";
    }
    char hex[8];
    // At most "0xff" is written, which fits in eight bytes with the terminator.
    std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned>(code));
    return std::string("the code ") + hex;
}

} // namespace CL::detail
