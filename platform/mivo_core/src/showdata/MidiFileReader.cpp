/*
 * Parses a Standard MIDI File of format 0 or 1 into a StandardMidiFile: channel events per track,
 * plus tempo, meter and key events gathered file-wide. Cursor walks the bytes and checks every
 * read against the current region, which shrinks to one track chunk while that track is read. What
 * labels each read, so a failure names the part being read. Any malformed input throws
 * kit::IoError with the file name and byte offset. SysEx, unknown meta events and unknown chunks
 * are skipped. ReadFile and ReadBytes both enforce kMaxFileBytes before parsing.
 */
#include <mivo_core/mivo_midi/MidiFileReader.h>

#include <kit/Exceptions.h>
#include <kit/Path.h>
#include <kit/WholeFile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <system_error>

namespace mivo_midi {
namespace {

std::string Hex(unsigned value)
{
    // "0x" plus two hex digits and the terminator fit easily, since callers pass single bytes.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// What a read is for, as messages name it: "a delta time" or, inside a track,
// "a delta time in track 3". The text is only put together when a read fails,
// so reading an event costs no allocation.
class What {
public:
    What(const char* text)
        : text_(text)
    {
    }
    What(const char* text, const std::string& where)
        : text_(text)
        , where_(&where)
    {
    }

    // where_ must outlive this What; callers pass a local string that lives across the read.
    std::string Text() const { return where_ ? text_ + (" in " + *where_) : std::string(text_); }

private:
    const char* text_;
    const std::string* where_ = nullptr;
};

// Walks the bytes of one file; every read is checked against the end of the
// region it belongs to.
class Cursor {
public:
    Cursor(const std::uint8_t* bytes, std::size_t size, const std::string& name)
        : bytes_(bytes)
        , size_(size)
        , name_(name)
        , end_(size)
    {
    }

    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return end_ - pos_; }
    bool AtEnd() const { return pos_ >= end_; }
    // Narrows reads to one chunk. Track code then sees AtEnd at the chunk's end and cannot read
    // into the next chunk.
    void LimitTo(std::size_t end) { end_ = end; }
    // Restores the whole file as the readable region after a track.
    void ResetLimit() { end_ = size_; }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw kit::IoError("The MIDI file \"" + name_ + "\" " + what);
    }

    void Need(std::size_t count, What what) const
    {
        // Compares against the current limit, not the file size, so running past a track chunk
        // counts as short input.
        if (count > Remaining()) {
            FailShort(what);
        }
    }

    std::uint8_t Byte(What what)
    {
        Need(1, what);
        return bytes_[pos_++];
    }

    std::uint8_t Peek(What what) const
    {
        Need(1, what);
        return bytes_[pos_];
    }

    std::uint32_t BigEndian(int count, What what)
    {
        Need(static_cast<std::size_t>(count), what);
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            // Big-endian: for example, bytes 0x01 0xE0 with count 2 give 480.
            value = (value << 8) | bytes_[pos_++];
        }
        return value;
    }

    std::string Text(std::size_t count, What what)
    {
        Need(count, what);
        std::string text(reinterpret_cast<const char*>(bytes_ + pos_), count);
        pos_ += count;
        return text;
    }

    void Skip(std::size_t count, What what)
    {
        Need(count, what);
        pos_ += count;
    }

    // A variable-length quantity: at most four bytes, seven bits each.
    std::uint32_t VariableLength(What what)
    {
        // Most are a single byte (a delta time below 128 ticks).
        if (pos_ < end_ && bytes_[pos_] < 0x80u) {
            return bytes_[pos_++];
        }
        return LongVariableLength(what);
    }

private:
    // Reads up to four bytes, each adding its low 7 bits. For example, 0x81 0x00 gives 128. A byte
    // with a clear top bit ends the number.
    std::uint32_t LongVariableLength(What what)
    {
        const std::size_t start = pos_;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = Byte(what);
            value = (value << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0) {
                return value;
            }
        }
        // Four continuation bytes in a row mean a fifth would be needed, which exceeds the 28-bit
        // limit. start points at the first byte of the number.
        Fail("has a variable-length number longer than four bytes in " + what.Text() + " at byte "
            + std::to_string(start) + ".");
    }

    [[noreturn]] void FailShort(What what) const
    {
        Fail("ends in the middle of " + what.Text() + " at byte " + std::to_string(pos_) + ".");
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
    const std::string& name_;
    std::size_t pos_ = 0;
    std::size_t end_;
};

// Reads one meta event after its 0xFF. Tempo, meter and key go to file-wide lists tagged with the
// tick. A name goes to the track. End of track sets ended so ReadTrack stops.
void ReadMeta(Cursor& in, StandardMidiFile& file, StandardMidiFile::Track& track, std::uint32_t tick,
    const std::string& where, bool& ended)
{
    // Offset of the type byte, quoted by the error messages below.
    const std::size_t start = in.Position();
    const std::uint8_t type = in.Byte({ "a meta event", where });
    const std::uint32_t length = in.VariableLength({ "a meta event", where });
    // Checking the whole body up front makes a truncated meta event fail as one, before any
    // partial field is read.
    in.Need(length, { "a meta event", where });
    const auto at = [&] { return " in " + where + " at byte " + std::to_string(start) + "."; };
    switch (type) {
    case 0x03: { // track name
        std::string name = in.Text(length, "a track name");
        // Some writers pad names with NULs, which are stripped.
        while (!name.empty() && name.back() == '\0') {
            name.pop_back();
        }
        // Only the first name event names the track; later ones are read and dropped.
        if (track.name.empty()) {
            track.name = std::move(name);
        }
        return;
    }
    case 0x2F: // end of track
        in.Skip(length, "an end of track");
        track.endTick = tick;
        ended = true;
        return;
    case 0x51: { // tempo
        if (length != 3) {
            in.Fail("has a tempo event of " + std::to_string(length) + " bytes instead of 3" + at());
        }
        // Microseconds per quarter note; zero would mean an infinite tempo and is rejected.
        const std::uint32_t micros = in.BigEndian(3, "a tempo event");
        if (micros == 0) {
            in.Fail("has a tempo of zero microseconds per quarter note" + at());
        }
        file.tempos.push_back({ tick, micros });
        return;
    }
    case 0x58: { // time signature
        // Bytes beyond the standard four are allowed and skipped below.
        if (length < 4) {
            in.Fail("has a time signature of " + std::to_string(length) + " bytes instead of 4" + at());
        }
        const int numerator = in.Byte("a time signature");
        const int power = in.Byte("a time signature");
        const int clocks = in.Byte("a time signature");
        const int thirtySeconds = in.Byte("a time signature");
        in.Skip(length - 4, "a time signature");
        // The denominator is 2^power; power up to 6 allows at most /64. For example, 6/8 is stored
        // as numerator 6, power 3, giving denominator 8.
        if (numerator == 0 || power > 6) {
            in.Fail("has an impossible time signature " + std::to_string(numerator) + "/2^"
                + std::to_string(power) + at());
        }
        file.meters.push_back({ tick, numerator, 1 << power, clocks, thirtySeconds });
        return;
    }
    case 0x59: { // key signature
        if (length != 2) {
            in.Fail("has a key signature of " + std::to_string(length) + " bytes instead of 2" + at());
        }
        // The count is a signed byte: 0xFD reads as -3, meaning three flats.
        const int sharpsFlats = static_cast<std::int8_t>(in.Byte("a key signature"));
        const int minor = in.Byte("a key signature");
        if (sharpsFlats < -7 || sharpsFlats > 7 || minor > 1) {
            in.Fail("has an impossible key signature (" + std::to_string(sharpsFlats) + " sharps, mode "
                + std::to_string(minor) + ")" + at());
        }
        file.keys.push_back({ tick, sharpsFlats, minor });
        return;
    }
    default:
        in.Skip(length, "a meta event");
        return;
    }
}

// Reads events until the chunk's end or an end-of-track meta event. Channel events are kept in
// file order, so their ticks never decrease. Running status lets a data byte reuse the previous
// channel status.
StandardMidiFile::Track ReadTrack(Cursor& in, StandardMidiFile& file, int index)
{
    const std::string where = "track " + std::to_string(index);
    StandardMidiFile::Track track;
    // Most channel events take four bytes (a one-byte delta, the status and two
    // data bytes): room for that many saves regrowing the vector while reading.
    // The vector lives only until the show packs the track (PackedEvents).
    track.events.reserve(in.Remaining() / 4);
    // Kept 64-bit so a long run of deltas cannot wrap before the check below catches it.
    std::uint64_t tick = 0;
    std::uint8_t runningStatus = 0;
    bool ended = false;
    while (!in.AtEnd() && !ended) {
        tick += in.VariableLength({ "a delta time", where });
        if (tick > std::numeric_limits<std::uint32_t>::max()) {
            in.Fail("has events beyond the largest possible tick in " + where + ".");
        }
        const auto now = static_cast<std::uint32_t>(tick);
        const std::size_t eventStart = in.Position();
        std::uint8_t status = in.Peek({ "an event", where });
        // Only a status byte is consumed here; under running status the peeked byte is the first
        // data byte and stays for the loop below.
        if (status >= 0x80) {
            in.Byte("an event");
        } else if (runningStatus == 0) {
            in.Fail("has a data byte without a status byte in " + where + " at byte "
                + std::to_string(eventStart) + ".");
        } else {
            status = runningStatus;
        }

        if (status == 0xFF) {
            // Meta and SysEx cancel running status, so a data byte right after one fails as having
            // no status.
            runningStatus = 0;
            ReadMeta(in, file, track, now, where, ended);
        } else if (status == 0xF0 || status == 0xF7) {
            runningStatus = 0;
            const std::uint32_t length = in.VariableLength({ "a SysEx event", where });
            in.Skip(length, { "a SysEx event", where });
        } else if (status >= 0xF0) {
            in.Fail("has the status byte " + Hex(status) + ", which does not belong in a file, in " + where
                + " at byte " + std::to_string(eventStart) + ".");
        } else {
            runningStatus = status;
            MidiEvent event { now, status, 0, 0 };
            // Size() counts the status byte, so this leaves one or two data bytes.
            const int dataBytes = event.Size() - 1;
            for (int i = 0; i < dataBytes; ++i) {
                const std::uint8_t data = in.Byte({ "an event", where });
                // A byte with its top bit set here is a new status, so the channel event is short
                // of data.
                if (data >= 0x80) {
                    in.Fail("has a channel event cut short by the byte " + Hex(data) + " in " + where
                        + " at byte " + std::to_string(eventStart) + ".");
                }
                (i == 0 ? event.data1 : event.data2) = data;
            }
            track.events.push_back(event);
        }
    }
    if (!ended) {
        // Some writers leave out the end of track; the last event ends the track then.
        track.endTick = static_cast<std::uint32_t>(tick);
    }
    return track;
}

// `size` is at most MidiFileReader::kMaxFileBytes.
StandardMidiFile Parse(const std::uint8_t* bytes, std::size_t size, const std::string& name)
{
    Cursor in(bytes, size, name);
    // A file shorter than four bytes cannot even hold the tag.
    if (size < 4 || in.Text(4, "the header") != "MThd") {
        in.Fail("is not a Standard MIDI File: it does not begin with \"MThd\".");
    }
    const std::uint32_t headerLength = in.BigEndian(4, "the header");
    if (headerLength < 6) {
        in.Fail("has a header of " + std::to_string(headerLength) + " bytes, fewer than the 6 it needs.");
    }
    // Ensures the whole declared header is present before its fields are read; a longer header's
    // extra bytes are skipped.
    in.Need(headerLength, "the header");
    StandardMidiFile file;
    file.format = static_cast<int>(in.BigEndian(2, "the header"));
    const std::uint32_t trackCount = in.BigEndian(2, "the header");
    const std::uint32_t division = in.BigEndian(2, "the header");
    in.Skip(headerLength - 6, "the header");

    if (file.format != 0 && file.format != 1) {
        in.Fail("is of format " + std::to_string(file.format) + "; only formats 0 and 1 can be played.");
    }
    if (trackCount == 0) {
        in.Fail("has no tracks.");
    }
    // Format 0 holds everything in one track.
    if (file.format == 0 && trackCount != 1) {
        in.Fail("is of format 0 but declares " + std::to_string(trackCount) + " tracks instead of 1.");
    }
    if (trackCount > MidiFileReader::kMaxTracks) {
        in.Fail("declares " + std::to_string(trackCount) + " tracks, more than the "
            + std::to_string(MidiFileReader::kMaxTracks) + " a song may have.");
    }
    // The top bit of the division selects SMPTE timing, which is not supported.
    if (division & 0x8000u) {
        in.Fail("counts time in SMPTE frames; only ticks per quarter note can be played.");
    }
    if (division == 0) {
        in.Fail("has zero ticks per quarter note.");
    }
    file.ticksPerQuarter = static_cast<std::uint16_t>(division);

    // Only MTrk chunks count toward trackCount; chunks after the last declared track are never
    // read.
    while (file.tracks.size() < trackCount) {
        if (in.AtEnd()) {
            in.Fail("declares " + std::to_string(trackCount) + " tracks but holds "
                + std::to_string(file.tracks.size()) + ".");
        }
        const std::size_t chunkStart = in.Position();
        const std::string type = in.Text(4, "a chunk header");
        const std::uint32_t length = in.BigEndian(4, "a chunk header");
        // Checked before LimitTo, so a track's limit never lies past the file's end.
        if (length > in.Remaining()) {
            in.Fail("has a chunk of " + std::to_string(length) + " bytes at byte "
                + std::to_string(chunkStart) + " that runs past its end.");
        }
        if (type != "MTrk") {
            in.Skip(length, "a chunk"); // unknown chunks are allowed and skipped
            continue;
        }
        in.LimitTo(in.Position() + length);
        file.tracks.push_back(ReadTrack(in, file, static_cast<int>(file.tracks.size())));
        const std::size_t chunkEnd = chunkStart + 8 + length;
        in.ResetLimit();
        // Position cannot pass chunkEnd because of the limit, so this skips only leftovers after
        // an early end of track.
        in.Skip(chunkEnd - in.Position(), "a track"); // bytes after the end of track
    }
    return file;
}

} // namespace

// The song lasts until the later of each track's end-of-track tick and its last event. Each
// track's events are in tick order, so its last event has its highest tick.
std::uint32_t StandardMidiFile::EndTick() const
{
    std::uint32_t end = 0;
    for (const Track& track : tracks) {
        end = std::max(end, track.endTick);
        if (!track.events.empty()) {
            end = std::max(end, track.events.back().tick);
        }
    }
    return end;
}

StandardMidiFile MidiFileReader::ReadFile(const std::string& path)
{
    const auto size = kit::path::RegularFileSize(path, "The MIDI file");
    // Checked before reading, so an oversized file is rejected without being loaded.
    if (size > kMaxFileBytes) {
        throw kit::IoError("The MIDI file \"" + path + "\" is " + std::to_string(size)
            + " bytes long, more than the " + std::to_string(kMaxFileBytes) + " bytes a song may have.");
    }
    const std::string bytes = kit::ReadWholeFile(path, kMaxFileBytes, "The MIDI file \"" + path + "\"");
    return Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), path);
}

StandardMidiFile MidiFileReader::ReadBytes(const std::vector<std::uint8_t>& bytes, const std::string& name)
{
    if (bytes.size() > kMaxFileBytes) {
        throw kit::IoError("The MIDI file \"" + name + "\" is " + std::to_string(bytes.size())
            + " bytes long, more than the " + std::to_string(kMaxFileBytes) + " bytes a song may have.");
    }
    return Parse(bytes.data(), bytes.size(), name);
}

} // namespace mivo_midi
