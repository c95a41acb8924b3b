/*
 * Exercises MidiFileReader on Standard MIDI File bytes that are either assembled with the SmfBytes
 * helpers or produced by MidiFileWriter. Well-formed files check how running status, skipped
 * chunks and events, the tempo, meter and key maps, and track end ticks come out. Writer output is
 * read back and compared field by field, including gaps too long for one variable-length number. A
 * parameter table feeds malformed files that must each raise kit::IoError with a sentence naming
 * the file. A fuzz test cuts and scrambles a valid file and requires that only kit::IoError
 * escapes, and the last test covers ReadFile's errors on paths.
 */
#include "SmfBytes.h"

#include <mivo_core/mivo_midi/MidiFileReader.h>
#include <mivo_core/mivo_midi/MidiFileWriter.h>

#include <kit/Exceptions.h>

#include <CaseName.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

using namespace smf_bytes;
using mivo_midi::MidiEvent;
using mivo_midi::MidiFileReader;
using mivo_midi::StandardMidiFile;

namespace {

TEST(MidiFileReader, ReadsRunningStatusSysExMetaAndForeignChunks)
{
    // The header chunk declares 8 bytes, so the reader must step over the two it does not
    // understand by using the declared length. 0x01E0 is 480 ticks per quarter. Delta times are
    // variable-length numbers of seven bits a byte: 0x83 0x60 is 3 × 128 + 96 = 480, 0x81 0x70 is
    // 128 + 112 = 240, and 0x87 0x40 is 7 × 128 + 64 = 960.
    const Bytes bytes = Cat({
        { 'M', 'T', 'h', 'd' },
        U32(8),
        { 0, 1, 0, 2, 0x01, 0xE0, 0xAA, 0xBB }, // header with two extra bytes
        Chunk("XFIH", { 1, 2, 3 }), // a foreign chunk is skipped
        Track({
            0x00,
            0xFF,
            0x03,
            0x05,
            'T',
            'e',
            'm',
            'p',
            'o',
            0x00,
            0xFF,
            0x51,
            0x03,
            0x07,
            0xA1,
            0x20, // 500000 us
            0x00,
            0xFF,
            0x58,
            0x04,
            0x03,
            0x02,
            0x18,
            0x08, // 3/4
            0x00,
            0xFF,
            0x59,
            0x02,
            0xFD,
            0x01, // 3 flats, minor
            0x83,
            0x60,
            0xFF,
            0x51,
            0x03,
            0x0F,
            0x42,
            0x40, // tick 480: 1000000 us
            0x00,
            0xFF,
            0x2F,
            0x00,
        }),
        Track({
            0x00, 0xFF, 0x03, 0x04, 'B', 'a', 's', 's', 0x00, 0xC1, 0x21, // program 33 on channel 2
            0x00, 0x91, 0x28, 0x64, // note on
            0x81, 0x70, 0x2B, 0x50, // +240, running status note on
            0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, // SysEx, skipped
            0x00, 0x91, 0x28, 0x00, // note on velocity 0 = note off
            0x00, 0xFF, 0x7F, 0x02, 0x00, 0x01, // sequencer-specific meta, skipped
            0x10, 0xE1, 0x00, 0x40, // pitch bend centre
            0x00, 0xB1, 0x07, 0x64, // volume
            0x87, 0x40, 0xFF, 0x2F, 0x00, // end of track at 240+16+960
        }),
    });
    // Track 0 holds only meta events, and those go to the file-wide tempo, meter and key lists, so
    // its own event list is empty.
    const StandardMidiFile file = MidiFileReader::ReadBytes(bytes, "good.mid");
    EXPECT_EQ(file.format, 1);
    EXPECT_EQ(file.ticksPerQuarter, 480);
    ASSERT_EQ(file.tracks.size(), 2u);
    EXPECT_EQ(file.tracks[0].name, "Tempo");
    EXPECT_TRUE(file.tracks[0].events.empty());
    EXPECT_EQ(file.tracks[1].name, "Bass");
    // Running status repeats 0x91 for the second note, which is 43 at velocity 80. A note on with
    // velocity 0 stays a note on rather than becoming a note off. The SysEx and sequencer-specific
    // meta events are dropped. Data bytes 0x00 0x40 give a pitch bend of 0, so bends are stored
    // relative to their centre. The delta of 16 puts the bend and volume at tick 256.
    const std::vector<MidiEvent> expected {
        MidiEvent::ProgramChange(0, 1, 33),
        MidiEvent::NoteOn(0, 1, 40, 100),
        MidiEvent::NoteOn(240, 1, 43, 80),
        { 240, 0x91, 40, 0 },
        MidiEvent::PitchBend(256, 1, 0),
        MidiEvent::ControlChange(256, 1, 7, 100),
    };
    EXPECT_EQ(file.tracks[1].events, expected);
    // End of track comes 960 ticks after the last event at 256. The file's end tick of 1216 equals
    // the Bass track's end, the later of the two, since the tempo track ends at 480.
    EXPECT_EQ(file.tracks[1].endTick, 256u + 960u);
    EXPECT_EQ(file.EndTick(), 1216u);
    ASSERT_EQ(file.tempos.size(), 2u);
    EXPECT_EQ(file.tempos[0].microsecondsPerQuarter, 500000u);
    EXPECT_EQ(file.tempos[1].tick, 480u);
    EXPECT_EQ(file.tempos[1].microsecondsPerQuarter, 1000000u);
    ASSERT_EQ(file.meters.size(), 1u);
    EXPECT_EQ(file.meters[0].numerator, 3);
    EXPECT_EQ(file.meters[0].denominator, 4);
    ASSERT_EQ(file.keys.size(), 1u);
    // 0xFD read as a signed byte is -3, three flats, and the mode byte 1 is minor.
    EXPECT_EQ(file.keys[0].sharpsFlats, -3);
    EXPECT_EQ(file.keys[0].minor, 1);
}

TEST(MidiFileReader, WriterOutputReadsBackUnchanged)
{
    StandardMidiFile file;
    file.ticksPerQuarter = 96;
    file.tempos = { { 0, 600000 }, { 384, 400000 } };
    file.meters = { { 0, 4, 4, 24, 8 }, { 384, 6, 8, 36, 8 } };
    file.keys = { { 0, 2, 0 }, { 768, -1, 1 } };
    StandardMidiFile::Track piano { "Piano/Conductor",
        { MidiEvent::ProgramChange(0, 0, 0), MidiEvent::NoteOn(0, 0, 60, 90), MidiEvent::NoteOff(96, 0, 60),
            MidiEvent::PitchBend(100, 0, -8192), MidiEvent::PitchBend(101, 0, 8191) },
        800 };
    StandardMidiFile::Track drums { "Drum Kit",
        { MidiEvent::NoteOn(0, 9, 36, 127), MidiEvent::NoteOff(48, 9, 36) }, 800 };
    // A delta time that needs all four bytes of a variable-length number.
    StandardMidiFile::Track late { "Late", { MidiEvent::ControlChange(0x0FFFFFF0, 3, 64, 127) }, 0x0FFFFFFF };
    file.tracks = { piano, drums, late };

    // ToBytes feeds ReadBytes directly with no file in between, so any difference in names,
    // events, end ticks or maps comes from the writer and reader disagreeing.
    const StandardMidiFile read
        = MidiFileReader::ReadBytes(mivo_midi::MidiFileWriter::ToBytes(file), "round.mid");
    ASSERT_EQ(read.tracks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.tracks[i].name, file.tracks[i].name);
        EXPECT_EQ(read.tracks[i].events, file.tracks[i].events);
        EXPECT_EQ(read.tracks[i].endTick, file.tracks[i].endTick);
    }
    EXPECT_EQ(read.tempos, file.tempos);
    EXPECT_EQ(read.meters, file.meters);
    EXPECT_EQ(read.keys, file.keys);
    EXPECT_EQ(read.ticksPerQuarter, 96);
}

// A variable-length number holds at most 28 bits: longer gaps between events,
// and up to the end of the track, are written in steps the reader takes.
TEST(MidiFileReader, GapsBeyondAVariableLengthNumberReadBack)
{
    StandardMidiFile file;
    file.ticksPerQuarter = 480;
    file.tempos = { { 0, 500000 }, { 0xF0000000u, 400000 } };
    // 1 << 28 = 268435456 is one past 0x0FFFFFFF, the largest four-byte variable-length number, so
    // even the first note needs its gap split. The tempo at 0xF0000000 tests the same thing for
    // the tempo map. The second track has no events and must still end at 0xFFFFFFFF.
    StandardMidiFile::Track track { "Far",
        { MidiEvent::NoteOn(1u << 28, 0, 60, 90), MidiEvent::NoteOff((1u << 29) + 5, 0, 60),
            MidiEvent::ControlChange(0xFFFFFFF0u, 0, 7, 100) },
        0xFFFFFFFFu };
    file.tracks = { track, StandardMidiFile::Track { "Empty", {}, 0xFFFFFFFFu } };

    const StandardMidiFile read
        = MidiFileReader::ReadBytes(mivo_midi::MidiFileWriter::ToBytes(file), "far.mid");
    ASSERT_EQ(read.tracks.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.tracks[i].name, file.tracks[i].name);
        EXPECT_EQ(read.tracks[i].events, file.tracks[i].events);
        EXPECT_EQ(read.tracks[i].endTick, file.tracks[i].endTick);
    }
    EXPECT_EQ(read.tempos, file.tempos);
}

TEST(MidiFileReader, TrackWithoutEndOfTrackEndsAtItsLastEvent)
{
    // The note off follows a delta of 0x83 0x60 = 480, and no end-of-track meta comes after it.
    // The track's end tick is therefore taken from that last event.
    const Bytes bytes
        = Cat({ Header(0, 1, 480), Track({ 0x00, 0x90, 0x3C, 0x40, 0x83, 0x60, 0x80, 0x3C, 0x00 }) });
    const StandardMidiFile file = MidiFileReader::ReadBytes(bytes, "open.mid");
    EXPECT_EQ(file.tracks.at(0).endTick, 480u);
}

// One table row. what labels the case and, through CaseName, names the generated test. bytes is
// the whole file, and message is a fragment that must appear in the error text.
struct Malformed {
    const char* what;
    Bytes bytes;
    const char* message;
};

class MalformedMidiFile : public ::testing::TestWithParam<Malformed> { };

TEST_P(MalformedMidiFile, IsRefusedWithASentenceNamingTheFile)
{
    // The case fails if reading succeeds or throws anything other than kit::IoError. The error
    // text must quote the path exactly as passed, contain the row's fragment, and end with a
    // period.
    const Malformed& c = GetParam();
    try {
        MidiFileReader::ReadBytes(c.bytes, "songs/bad.mid");
        FAIL() << c.what << ": no error";
    } catch (const kit::IoError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("The MIDI file \"songs/bad.mid\" "), std::string::npos) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(text.back(), '.') << text;
    }
}

// This is a header alone that declares 65535 tracks. Its expected message is about the count, not
// the "declares N tracks but holds M" refusal that a missing chunk gets.
const Bytes kBigTrackCount = Cat({ Header(1, 0xFFFF, 480) });

// Events each 0x0FFFFFFF ticks after the last: seventeen pass the largest tick.
Bytes LongDeltas(int count)
{
    Bytes body;
    for (int i = 0; i < count; ++i) {
        // Each event is the delta FF FF FF 7F (268435455) followed by a control change on channel
        // 0. Sixteen of them reach 4294967280, which still fits in 32 bits, while seventeen reach
        // 4563402735, past 4294967295.
        body.insert(body.end(), { 0xFF, 0xFF, 0xFF, 0x7F, 0xB0, 0x40, 0x00 });
    }
    return OneTrack(body);
}

// Header and chunk lengths of 0xFFFFFFF0 and 0xFFFFFFFF must be caught as running past the data. A
// division with its top bit set (0xE728) means SMPTE time. A status byte where a data byte is due
// cuts the event short. Running status does not carry over a meta event. A meta length of 0x8F FF
// FF 7F must be checked against the chunk.
INSTANTIATE_TEST_SUITE_P(Table, MalformedMidiFile,
    ::testing::Values(Malformed { "empty", {}, "does not begin with \"MThd\"" },
        Malformed { "wrong magic", Cat({ { 'R', 'I', 'F', 'F' }, U32(6), { 0, 0, 0, 1, 1, 0xE0 } }),
            "does not begin with \"MThd\"" },
        Malformed { "header cut short", { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 },
            "ends in the middle of the header" },
        Malformed {
            "header too small", Cat({ { 'M', 'T', 'h', 'd' }, U32(2), { 0, 0 } }), "fewer than the 6" },
        Malformed { "header length past end",
            Cat({ { 'M', 'T', 'h', 'd' }, U32(0xFFFFFFF0), { 0, 0, 0, 1, 1, 0xE0 } }),
            "ends in the middle of the header" },
        Malformed { "format 2", Cat({ Header(2, 1, 480), Track(kEndOfTrack) }), "format 2" },
        Malformed { "no tracks", Header(1, 0, 480), "has no tracks" },
        Malformed { "format 0 with two tracks",
            Cat({ Header(0, 2, 480), Track(kEndOfTrack), Track(kEndOfTrack) }),
            "declares 2 tracks instead of 1" },
        Malformed { "absurd track count", kBigTrackCount, "65535 tracks, more than" },
        Malformed { "SMPTE time", Cat({ Header(1, 1, 0xE728), Track(kEndOfTrack) }), "SMPTE" },
        Malformed {
            "zero division", Cat({ Header(1, 1, 0), Track(kEndOfTrack) }), "zero ticks per quarter note" },
        Malformed { "missing track", Cat({ Header(1, 2, 480), Track(kEndOfTrack) }),
            "declares 2 tracks but holds 1" },
        Malformed { "chunk header cut short", Cat({ Header(1, 1, 480), { 'M', 'T', 'r' } }),
            "ends in the middle of a chunk header" },
        Malformed { "chunk past end",
            Cat({ Header(1, 1, 480), { 'M', 'T', 'r', 'k' }, U32(100), kEndOfTrack }), "runs past its end" },
        Malformed { "huge chunk length",
            Cat({ Header(1, 1, 480), { 'M', 'T', 'r', 'k' }, U32(0xFFFFFFFF), kEndOfTrack }),
            "runs past its end" },
        Malformed { "event cut by chunk end", Cat({ Header(0, 1, 480), Track({ 0x00, 0x90, 0x3C }) }),
            "ends in the middle of an event in track 0" },
        Malformed { "delta cut by chunk end", Cat({ Header(0, 1, 480), Track({ 0x81 }) }),
            "ends in the middle of a delta time" },
        Malformed { "five-byte number", OneTrack({ 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x40 }),
            "longer than four bytes" },
        Malformed { "data byte first", OneTrack({ 0x00, 0x3C, 0x40 }), "data byte without a status byte" },
        Malformed { "data byte after meta",
            OneTrack({ 0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C, 0x00 }),
            "data byte without a status byte" },
        Malformed { "channel event cut short", OneTrack({ 0x00, 0x90, 0x3C, 0x90, 0x3C, 0x40 }),
            "cut short by the byte 0x90" },
        Malformed { "system status", OneTrack({ 0x00, 0xF3, 0x01 }), "status byte 0xF3" },
        Malformed { "meta past chunk", Cat({ Header(0, 1, 480), Track({ 0x00, 0xFF, 0x03, 0x7F, 'a' }) }),
            "ends in the middle of a meta event" },
        Malformed { "meta length absurd",
            Cat({ Header(0, 1, 480), Track({ 0x00, 0xFF, 0x03, 0x8F, 0xFF, 0xFF, 0x7F }) }),
            "ends in the middle of a meta event" },
        Malformed { "SysEx past chunk", Cat({ Header(0, 1, 480), Track({ 0x00, 0xF0, 0x7F, 0x01 }) }),
            "ends in the middle of a SysEx event" },
        Malformed {
            "short tempo", OneTrack({ 0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1 }), "tempo event of 2 bytes" },
        Malformed { "zero tempo", OneTrack({ 0x00, 0xFF, 0x51, 0x03, 0, 0, 0 }), "zero microseconds" },
        Malformed {
            "short time signature", OneTrack({ 0x00, 0xFF, 0x58, 0x02, 4, 2 }), "time signature of 2 bytes" },
        Malformed {
            "zero-beat bar", OneTrack({ 0x00, 0xFF, 0x58, 0x04, 0, 2, 24, 8 }), "impossible time signature" },
        Malformed { "tiny note value", OneTrack({ 0x00, 0xFF, 0x58, 0x04, 4, 40, 24, 8 }),
            "impossible time signature" },
        Malformed { "nine sharps", OneTrack({ 0x00, 0xFF, 0x59, 0x02, 9, 0 }), "impossible key signature" },
        Malformed { "odd mode", OneTrack({ 0x00, 0xFF, 0x59, 0x02, 0, 2 }), "impossible key signature" },
        Malformed { "ticks overflow", LongDeltas(17), "beyond the largest possible tick" }),
    [](const auto& param) { return mivo::test::CaseName(param.param.what); });

TEST(MidiFileReader, NeverCrashesOnCutOrScrambledFiles)
{
    // A small valid file from the writer is the seed, and it must read without error before it is
    // cut or scrambled.
    StandardMidiFile file;
    file.meters = { { 0, 3, 4, 24, 8 } };
    file.keys = { { 0, 1, 0 } };
    file.tracks = { { "Piano",
        { MidiEvent::ProgramChange(0, 0, 4), MidiEvent::NoteOn(0, 0, 60, 90),
            MidiEvent::NoteOff(480, 0, 60) },
        960 } };
    const Bytes good = mivo_midi::MidiFileWriter::ToBytes(file);
    ASSERT_NO_THROW(MidiFileReader::ReadBytes(good, "good.mid"));

    int refused = 0;
    // Every prefix shorter than the whole file is tried. A refusal must come as kit::IoError, and
    // any other exception or a crash fails the test.
    for (std::size_t length = 0; length < good.size(); ++length) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        try {
            MidiFileReader::ReadBytes(cut, "cut.mid");
        } catch (const kit::IoError&) {
            ++refused;
        }
    }
    // Only cuts inside the last track's end-of-track bytes can still be read.
    EXPECT_GE(refused, static_cast<int>(good.size()) - 4);

    // A fixed seed makes the 3000 scrambles identical on every run, so a failure reproduces. Each
    // round overwrites 1 to 4 bytes, cycling with the round number, with random values at random
    // positions.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        Bytes scrambled = good;
        const int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i) {
            scrambled[random() % scrambled.size()] = static_cast<std::uint8_t>(random());
        }
        // A scrambled file may be read or refused; only the kind of failure is checked.
        try {
            MidiFileReader::ReadBytes(scrambled, "scrambled.mid");
        } catch (const kit::IoError&) {
        }
    }
}

TEST(MidiFileReader, FileErrorsNameThePath)
{
    // Naming the folder after the process id keeps concurrent runs apart.
    const auto folder
        = std::filesystem::temp_directory_path() / ("mivo_reader_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string missing = (folder / "missing.mid").string();
    try {
        MidiFileReader::ReadFile(missing);
        FAIL();
    } catch (const kit::IoError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    // Too large to be a song: refused before anything is read.
    const std::string huge = (folder / "huge.mid").string();
    {
        std::ofstream out(huge, std::ios::binary);
    }
    // resize_file extends the empty file to kMaxFileBytes + 1 bytes without the test writing any
    // data.
    std::filesystem::resize_file(huge, MidiFileReader::kMaxFileBytes + 1);
    try {
        MidiFileReader::ReadFile(huge);
        FAIL();
    } catch (const kit::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("more than the"), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(folder);
}

} // namespace
