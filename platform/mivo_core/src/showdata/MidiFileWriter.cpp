/*
 * Serializes a StandardMidiFile as a format 1 Standard MIDI File. Each track becomes a list of
 * TimedBytes, which TrackChunk sorts by tick and encodes with delta times and a closing end of
 * track. File-wide tempo, meter and key events go into the first track only. WriteFile replaces
 * the target through kit's atomic write.
 */
#include <mivo_core/mivo_midi/MidiFileWriter.h>

#include "VariableLength.h"

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>

#include <algorithm>
#include <filesystem>

namespace mivo_midi {
namespace {

using detail::PutVariableLength;

// One encoded event at its absolute tick, before delta times are computed.
struct TimedBytes {
    std::uint32_t tick;
    std::vector<std::uint8_t> bytes;
};

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int count)
{
    // Most significant byte first: 0x01E0 with count 2 gives 0x01, 0xE0.
    for (int i = count - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Produces 0xFF, the type, a variable-length size, then the data.
std::vector<std::uint8_t> Meta(std::uint8_t type, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> bytes { 0xFF, type };
    PutVariableLength(bytes, static_cast<std::uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// A delta time is a variable-length number of at most four bytes (28 bits).
// A longer gap is crossed in steps, each closed by an empty text event, which
// readers skip.
void PutDeltaTime(std::vector<std::uint8_t>& out, std::uint32_t delta)
{
    constexpr std::uint32_t kLargestDelta = (1u << 28) - 1;
    while (delta > kLargestDelta) {
        PutVariableLength(out, kLargestDelta);
        out.insert(out.end(), { 0xFF, 0x01, 0x00 });
        // For example, a delta of 2^28 + 5 becomes the largest delta, an empty text event, then a
        // delta of 6.
        delta -= kLargestDelta;
    }
    PutVariableLength(out, delta);
}

// Returns the smallest power of two not below value, capped at 7: 8 gives 3, and 6 also gives 3.
int PowerOfTwo(int value)
{
    int power = 0;
    while ((1 << power) < value && power < 7) {
        ++power;
    }
    return power;
}

std::vector<std::uint8_t> TrackChunk(std::vector<TimedBytes> events, std::uint32_t endTick)
{
    // A stable sort keeps the insertion order among events at the same tick. The track name, then
    // tempo, meter and key, therefore precede channel events at tick 0.
    std::stable_sort(events.begin(), events.end(),
        [](const TimedBytes& a, const TimedBytes& b) { return a.tick < b.tick; });
    std::vector<std::uint8_t> body;
    std::uint32_t now = 0;
    for (const TimedBytes& event : events) {
        PutDeltaTime(body, event.tick - now);
        now = event.tick;
        body.insert(body.end(), event.bytes.begin(), event.bytes.end());
    }
    // If endTick is before the last event, the end of track goes right after that event.
    PutDeltaTime(body, std::max(endTick, now) - now);
    const auto end = Meta(0x2F, {});
    body.insert(body.end(), end.begin(), end.end());

    // Every event is written with its own status; no running status is used.
    std::vector<std::uint8_t> chunk { 'M', 'T', 'r', 'k' };
    PutBigEndian(chunk, static_cast<std::uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

} // namespace

std::vector<std::uint8_t> MidiFileWriter::ToBytes(const StandardMidiFile& file)
{
    // Header: tag, length 6, format 1. The track count and division follow.
    std::vector<std::uint8_t> out { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 };
    PutBigEndian(out, static_cast<std::uint32_t>(file.tracks.size()), 2);
    PutBigEndian(out, file.ticksPerQuarter, 2);
    for (std::size_t index = 0; index < file.tracks.size(); ++index) {
        const auto& track = file.tracks[index];
        std::vector<TimedBytes> events;
        // Every track gets a name event, even an empty one with length 0.
        events.push_back({ 0, Meta(0x03, std::vector<std::uint8_t>(track.name.begin(), track.name.end())) });
        if (index == 0) {
            for (const auto& tempo : file.tempos) {
                const auto us = tempo.microsecondsPerQuarter;
                events.push_back({ tempo.tick,
                    Meta(0x51, { std::uint8_t(us >> 16), std::uint8_t(us >> 8), std::uint8_t(us) }) });
            }
            for (const auto& meter : file.meters) {
                events.push_back({ meter.tick,
                    Meta(0x58,
                        { std::uint8_t(meter.numerator), std::uint8_t(PowerOfTwo(meter.denominator)),
                            std::uint8_t(meter.clocksPerClick),
                            std::uint8_t(meter.thirtySecondsPerQuarter) }) });
            }
            for (const auto& key : file.keys) {
                events.push_back({ key.tick,
                    Meta(0x59,
                        { std::uint8_t(static_cast<std::int8_t>(key.sharpsFlats)),
                            std::uint8_t(key.minor) }) });
            }
        }
        for (const MidiEvent& event : track.events) {
            std::vector<std::uint8_t> bytes { event.status, event.data1 };
            if (event.Size() == 3) {
                bytes.push_back(event.data2);
            }
            events.push_back({ event.tick, std::move(bytes) });
        }
        const auto chunk = TrackChunk(std::move(events), track.endTick);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

void MidiFileWriter::WriteFile(const StandardMidiFile& file, const std::string& path)
{
    const auto bytes = ToBytes(file);
    try {
        kit::WriteFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const kit::IoError& error) {
        // Rethrown with the path prepended, so the message names the MIDI file as well as the
        // low-level cause.
        throw kit::IoError("The MIDI file \"" + path + "\" cannot be written. " + error.what());
    }
}

} // namespace mivo_midi
