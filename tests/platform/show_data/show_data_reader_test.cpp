#include <mivo_core/mivo_midi/MidiFileWriter.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_core/mivo_midi/ShowJsonWriter.h>

#include <kit/Exceptions.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace mivo_midi;
namespace fs = std::filesystem;

namespace {

class ShowFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name joins the process id and the test name, so runs and tests do not share a
        // folder. Anything left from an earlier run is removed before the songs subfolder is
        // created.
        folder_ = fs::temp_directory_path()
            / ("mivo_show_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "songs");
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Folder() const { return folder_.string(); }

    void WriteText(const std::string& name, const std::string& text) const
    {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete when the next line runs.
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }

    void WriteSong(const std::string& file, const StandardMidiFile& midi) const
    {
        // Songs are written to the songs subfolder, the place where error messages below locate
        // each song's midiFile.
        MidiFileWriter::WriteFile(midi, (folder_ / "songs" / file).string());
    }

    // Builds four tracks whose ids are their positions: 0 is a piano with program 1, 1 has no
    // events, 2 is a click on channel 9, and 3 is an alto on channel 2 with no program change. All
    // four end at end, which is 1920 by default, that is four quarters at 480 ticks.
    static StandardMidiFile SmallSong(std::uint32_t end = 1920)
    {
        StandardMidiFile midi;
        midi.tracks = {
            { "Piano/Conductor",
                { MidiEvent::ProgramChange(0, 0, 1), MidiEvent::NoteOn(0, 0, 60, 80),
                    MidiEvent::NoteOff(480, 0, 60) },
                end },
            { "Tempo only", {}, end },
            { "Click", { MidiEvent::NoteOn(0, 9, 76, 100), MidiEvent::NoteOff(10, 9, 76) }, end },
            { "Alto", { MidiEvent::NoteOn(0, 2, 67, 80), MidiEvent::NoteOff(480, 2, 67) }, end },
        };
        return midi;
    }

    // Song number n gets the title "Song n" and the MIDI file "n.mid", and every other field keeps
    // its default.
    static SongInfo Song(const std::string& number)
    {
        SongInfo song;
        song.number = number;
        song.title = "Song " + number;
        song.midiFile = number + ".mid";
        return song;
    }

    // ticksPerQuarterNote keeps its default, which the "other division" case below shows to be
    // 480.
    ShowInfo Show() const
    {
        ShowInfo show;
        show.showId = "test";
        show.showName = "Test Show";
        show.scoreFile = "Test.score";
        return show;
    }

    fs::path folder_;
};

TEST_F(ShowFolder, SongsComeInNumericOrderWithTheirTracks)
{
    std::vector<SongInfo> songs;
    // The songs are entered in the order 10, 2A, 1, 2, so songs[1] is "2A" and songs[2] is "1".
    // The reader still returns them in numeric order.
    for (const char* number : { "10", "2A", "1", "2" }) {
        songs.push_back(Song(number));
        WriteSong(songs.back().midiFile, SmallSong());
    }
    songs[1].pages = { { 3, 0 }, { 4, 960 } };
    songs[2].pages = { { 1, 0 } };
    ShowJsonWriter::WriteFile(Show(), songs, (folder_ / "show.json").string());

    const ShowData show = ShowDataReader::Read(Folder());
    EXPECT_EQ(show.GetSongNumbers(), (std::vector<std::string> { "1", "2", "2A", "10" }));
    // After the last song and before the first, the result is nullopt rather than wrapping around.
    EXPECT_EQ(show.GetNextSongNumber("2A"), "10");
    EXPECT_EQ(show.GetNextSongNumber("10"), std::nullopt);
    EXPECT_EQ(show.GetPreviousSongNumber("2"), "1");
    EXPECT_EQ(show.GetPreviousSongNumber("1"), std::nullopt);

    const SongData& song = show.GetSong("2A");
    EXPECT_EQ(song.GetTitle(), "Song 2A");
    EXPECT_EQ(song.GetEndTick(), 1920u);
    EXPECT_EQ(song.GetAudioStartTick(), 0u);
    EXPECT_EQ(song.GetAudioEndTick(), 1920u);
    // The click is kept apart; the empty tempo-only track is no voice.
    const VoiceData& voices = song.GetVoiceData();
    // Of the four tracks only ids 0 and 3 are voices: track 1 has no events and track 2 is the
    // click.
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices.at(0).GetTrackName(), "Piano/Conductor");
    EXPECT_EQ(voices.at(0).GetDefaultProgramChange(), 1);
    EXPECT_EQ(voices.at(3).GetTrackName(), "Alto");
    EXPECT_EQ(voices.at(3).GetDefaultProgramChange(), 0);
    EXPECT_FALSE(voices.at(3).HasProgramChange());
    EXPECT_EQ(voices.at(3).GetMidiChannel(), 2);
    ASSERT_NE(song.GetClickTrack(), nullptr);
    EXPECT_EQ(song.GetClickTrack()->GetTrackId(), 2);

    // "2A" lists pages 3 and 4 and "1" lists page 1. Page 2 resolves to page 1 at tick 0 of "1",
    // while page 0 lies before every page.
    EXPECT_EQ(show.LookupPage(4), std::make_pair(std::string("2A"), 960u));
    EXPECT_EQ(show.LookupPage(2), std::make_pair(std::string("1"), 0u)); // not listed: the page before it
    EXPECT_EQ(show.LookupPage(0), std::nullopt);
}

TEST_F(ShowFolder, MismatchesBetweenShowAndSongFilesAreRefused)
{
    // Each case changes one thing in the song's show entry or its MIDI file, starting from
    // defaults that read, so each case holds exactly one mismatch.
    struct Case {
        const char* what;
        std::function<void(SongInfo&, StandardMidiFile&)> change;
        const char* message;
    };
    // 5000 and 9999 both lie after the song's 1920-tick end. The short song has no bar "77" to
    // insert "77A" after. Clearing the tracks triggers the MIDI reader's own "has no tracks"
    // refusal.
    const Case cases[] = {
        { "missing MIDI file", [](SongInfo& s, StandardMidiFile&) { s.midiFile = "gone.mid"; },
            "gone.mid\" cannot be read" },
        { "other division", [](SongInfo&, StandardMidiFile& m) { m.ticksPerQuarter = 960; },
            "counts 960 ticks per quarter note, but the show counts 480" },
        { "start after end", [](SongInfo& s, StandardMidiFile&) { s.startTick = s.minStartTick = 5000; },
            "starts at tick 5000, after its end" },
        { "page after end",
            [](SongInfo& s, StandardMidiFile&) {
                s.pages = { { 1, 9999 } };
            },
            "places page 1 at tick 9999" },
        { "unknown bar",
            [](SongInfo& s, StandardMidiFile&) {
                s.barNaming.insertedBars = { { "77", "77A" } };
            },
            "cannot be divided into bars" },
        { "bad MIDI", [](SongInfo&, StandardMidiFile& m) { m.tracks.clear(); }, "has no tracks" },
    };
    for (const Case& c : cases) {
        SongInfo song = Song("1");
        StandardMidiFile midi = SmallSong();
        // Each pass rewrites 1.mid and show.json, so nothing from one case carries into the next.
        // Every refusal must also name the show folder.
        c.change(song, midi);
        WriteSong("1.mid", midi);
        ShowJsonWriter::WriteFile(Show(), { song }, (folder_ / "show.json").string());
        try {
            ShowDataReader::Read(Folder());
            ADD_FAILURE() << c.what;
        } catch (const kit::IoError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(Folder()), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// Songs may name the same MIDI file (a reprise): it is read once and its events
// held once, while each song keeps its own bar naming.
TEST_F(ShowFolder, SongsNamingTheSameFileShareItsEvents)
{
    // The shared file is four bars of 1920 ticks. All three songs name it, and only song "2"
    // inserts bar "1A" after bar "1".
    WriteSong("shared.mid", SmallSong(4 * 1920));
    std::vector<SongInfo> songs;
    for (const char* number : { "1", "2", "3" }) {
        songs.push_back(Song(number));
        songs.back().midiFile = "shared.mid";
    }
    songs[1].barNaming.insertedBars = { { "1", "1A" } };
    ShowJsonWriter::WriteFile(Show(), songs, (folder_ / "show.json").string());

    const ShowData show = ShowDataReader::Read(Folder());
    const auto first = show.GetSong("1").GetVoiceData().at(3).GetEvents();
    EXPECT_EQ(first.size(), 2u);
    // Equal data pointers show that the alto events of all three songs are one vector in memory,
    // not three copies.
    EXPECT_EQ(show.GetSong("2").GetVoiceData().at(3).GetEvents().data(), first.data());
    EXPECT_EQ(show.GetSong("3").GetVoiceData().at(3).GetEvents().data(), first.data());
    EXPECT_EQ(show.GetSong("1").GetBarString(1920), "2");
    // Tick 1920 starts the second bar, which is labelled "2" in songs 1 and 3 and "1A" in song 2.
    EXPECT_EQ(show.GetSong("2").GetBarString(1920), "1A");
    EXPECT_EQ(show.GetSong("3").GetBarString(1920), "2");
}

// However often show.json names a song of many beats, the show stays bounded.
TEST_F(ShowFolder, AShowOfTooManyBeatsIsRefused)
{
    StandardMidiFile midi;
    midi.ticksPerQuarter = 1; // one tick a beat: a million beats in a few bytes
    midi.tempos = { { 0, 10000 } }; // 6000 beats a minute: under three hours
    // The track ends at 1,000,000 ticks, a million quarters at 0.01 s each, or 10,000 s. That is
    // well under twelve hours, so only the show-wide limit can refuse it.
    midi.tracks = { { "Piano", { MidiEvent::NoteOn(0, 0, 60, 80), MidiEvent::NoteOff(1, 0, 60) }, 1000000 } };
    WriteSong("long.mid", midi);
    std::vector<SongInfo> songs;
    for (int i = 1; i <= 9; ++i) {
        songs.push_back(Song(std::to_string(i)));
        songs.back().midiFile = "long.mid";
    }
    ShowInfo info = Show();
    info.ticksPerQuarterNote = 1;
    // Eight songs of a million beats each are read. The ninth, written below, must be refused with
    // a message naming song "9" and the show file.
    ShowJsonWriter::WriteFile(info, { songs.begin(), songs.begin() + 8 }, (folder_ / "show.json").string());
    EXPECT_EQ(ShowDataReader::Read(Folder()).GetSongNumbers().size(), 8u);

    ShowJsonWriter::WriteFile(info, songs, (folder_ / "show.json").string());
    try {
        ShowDataReader::Read(Folder());
        ADD_FAILURE() << "the show was read";
    } catch (const kit::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("Song \"9\" of the show \"" + (folder_ / "show.json").string()
                      + "\" brings the show to more than"),
            std::string::npos)
            << e.what();
    }
}

// A few bytes of MIDI can make a song of days (a delta time of 2^28 ticks, a
// tempo of 16.7 s a quarter): such a song is refused when the show is read,
// naming the song, its file and how long it would last.
TEST_F(ShowFolder, ASongLongerThanTwelveHoursIsRefused)
{
    // One track of format 0 at 480 ticks a quarter: `events` after the header.
    const auto file = [](std::initializer_list<unsigned char> events) {
        // The 21 bytes are: MThd, length 6, format 0, one track, 0x01E0 = 480 ticks a quarter,
        // MTrk, and the first three bytes of the chunk length. The pushed byte completes that
        // length with the event count, so the events must stay under 256 bytes.
        std::string bytes("MThd\0\0\0\6\0\0\0\1\x01\xE0MTrk\0\0\0", 21);
        bytes.push_back(static_cast<char>(events.size()));
        for (const unsigned char byte : events) {
            bytes.push_back(static_cast<char>(byte));
        }
        return bytes;
    };
    // The same with an end of track after the events.
    const auto with = [&file](std::initializer_list<unsigned char> events) {
        // Appends a delta of 0 and the end-of-track meta FF 2F 00.
        return file(events) + std::string("\0\xFF\x2F\0", 4);
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* lasts; // empty: the song is read
    };
    // The delta FF FF FF 7F is 268435455 ticks. At the default 500000 µs a quarter this lasts
    // 279620.27 s, that is 77 h 40 min 20.27 s, which the message rounds up to 77:40:21. For the
    // slowest tempo, FF FF FF is 16777215 µs a quarter and the delta 81 80 80 00 is 2^21 = 2097152
    // ticks. That makes 73300.77 s, shown as 20:21:41.
    const Case cases[] = {
        // A note held for the largest delta time at 120 beats a minute.
        { "huge delta time", with({ 0x00, 0x90, 0x3C, 0x50, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x00 }),
            "lasts 77:40:21" },
        // 2^21 ticks at the slowest tempo a file can give.
        { "slowest tempo",
            with({ 0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0x81, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x50 }),
            "lasts 20:21:41" },
        // The end of track itself far out.
        { "late end of track", file({ 0x00, 0x90, 0x3C, 0x50, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00 }),
            "lasts 77:40:21" },
        // 12 hours at 120 beats a minute are 41472000 ticks: that long is allowed.
        { "twelve hours", with({ 0x00, 0x90, 0x3C, 0x50, 0x93, 0xE3, 0xA0, 0x00, 0x80, 0x3C, 0x00 }), "" },
        { "twelve hours and a tick",
            with({ 0x00, 0x90, 0x3C, 0x50, 0x93, 0xE3, 0xA0, 0x01, 0x80, 0x3C, 0x00 }), "lasts 12:00:01" },
    };
    for (const Case& c : cases) {
        std::ofstream(folder_ / "songs" / "1.mid", std::ios::binary | std::ios::trunc) << c.bytes;
        ShowJsonWriter::WriteFile(Show(), { Song("1") }, (folder_ / "show.json").string());
        // 93 E3 A0 00 is 19·2^21 + 99·2^14 + 32·2^7 = 41472000 ticks, exactly 43200 s, and that
        // song must read. One more tick gives 12:00:01, so any fraction of a second over the limit
        // is refused and shown rounded up.
        if (std::string(c.lasts).empty()) {
            EXPECT_EQ(ShowDataReader::Read(Folder()).GetSong("1").GetEndTick(), 41472000u) << c.what;
            continue;
        }
        try {
            ShowDataReader::Read(Folder());
            ADD_FAILURE() << c.what << ": the show was read";
        } catch (const kit::IoError& e) {
            // The whole sentence must match exactly, including the song file's full path and the
            // rounded duration.
            const std::string expected = "Song \"1\" (\"" + (folder_ / "songs" / "1.mid").string() + "\") "
                + c.lasts + " at its own tempo, longer than the 12:00:00 a song may last.";
            EXPECT_EQ(e.what(), expected) << c.what;
        }
    }
}

TEST_F(ShowFolder, MissingShowFileNamesThePath)
{
    try {
        ShowDataReader::Read(Folder());
        FAIL();
    } catch (const kit::IoError& e) {
        EXPECT_NE(std::string(e.what()).find((folder_ / "show.json").string() + "\" could not be read"),
            std::string::npos)
            << e.what();
    }
}

// Files that are not what they claim: each refused with a sentence that says so,
// never read (a FIFO would block), never followed out of the show.
TEST_F(ShowFolder, FilesThatAreNoPlainFilesOfTheShowAreRefused)
{
    // The outside folder is a sibling of the show folder, so links into it leave the show. 2.mid
    // inside the show becomes the target of the final link, which is accepted.
    const fs::path outside = folder_.string() + "_outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    WriteSong("2.mid", SmallSong());
    MidiFileWriter::WriteFile(SmallSong(), (outside / "1.mid").string());
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;
    };
    const Case cases[] = {
        { "show file is a FIFO", [&] { ASSERT_EQ(::mkfifo((folder_ / "show.json").c_str(), 0600), 0); },
            "show.json\" is not a regular file" },
        { "song is a FIFO", [&] { ASSERT_EQ(::mkfifo((folder_ / "songs" / "1.mid").c_str(), 0600), 0); },
            "1.mid\" is not a regular file" },
        { "song is a folder", [&] { fs::create_directories(folder_ / "songs" / "1.mid"); },
            "1.mid\" is not a regular file (it is a folder)" },
        { "song links out of the show",
            [&] { fs::create_symlink(outside / "1.mid", folder_ / "songs" / "1.mid"); },
            "which leads out of the show folder" },
        { "song links out and back in",
            [&] {
                // Relative to songs, ../.. climbs above the show folder to the temporary directory
                // and then descends into the outside folder.
                fs::create_symlink(
                    "../../" + outside.filename().string() + "/1.mid", folder_ / "songs" / "1.mid");
            },
            "which leads out of the show folder" },
    };
    for (const Case& c : cases) {
        // Each case starts with show.json and songs/1.mid removed, whatever the previous case left
        // there.
        fs::remove_all(folder_ / "show.json");
        fs::remove_all(folder_ / "songs" / "1.mid");
        c.make();
        // symlink_status neither follows links nor opens the file, so a FIFO the case created
        // counts as present. show.json is written only when the case did not make it itself.
        if (!fs::exists(fs::symlink_status(folder_ / "show.json"))) {
            ShowJsonWriter::WriteFile(Show(), { Song("1") }, (folder_ / "show.json").string());
        }
        try {
            ShowDataReader::Read(Folder());
            ADD_FAILURE() << c.what << ": the show was read";
        } catch (const kit::IoError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // A link that stays in the show is a song like any other.
    fs::remove_all(folder_ / "songs" / "1.mid");
    fs::create_symlink("2.mid", folder_ / "songs" / "1.mid");
    // show.json lists only song "1", now a link to 2.mid in the same folder, so one song is read.
    EXPECT_EQ(ShowDataReader::Read(Folder()).GetSongs().size(), 1u);
    fs::remove_all(outside);
}

TEST(ShowJson, MalformedShowFilesAreRefusedWithASentence)
{
    const std::string song = R"({"number": "1", "title": "T", "midiFile": "1.mid"})";
    // Builds a version-1 show named "S" with extra inserted before the songs array. This lets a
    // case add or break one top-level field while the rest stays valid.
    auto show = [](const std::string& songs, const std::string& extra = "") {
        return R"({"formatVersion": 1, "showName": "S")" + extra + R"(, "songs": [)" + songs + "]}";
    };
    struct Case {
        const char* what;
        std::string json;
        const char* message;
    };
    // 4294967296 is 2^32, one past the largest 32-bit tick. "123456789" is nine bytes against the
    // 8-byte bar name limit. Ticks per quarter must lie in 1 to 32767.
    const Case cases[] = {
        { "not JSON", "{\"formatVersion\": 1, x", "is not valid JSON" },
        { "cut short", "{\"formatVersion\": 1, \"showName\": ", "is not valid JSON: it ends too early" },
        { "cut short after a value", "{\"formatVersion\": 1", "is not valid JSON: it ends too early" },
        { "not an object", "[1, 2]", "does not hold a JSON object" },
        { "no version", R"({"showName": "S", "songs": [)" + song + "]}", "has no \"formatVersion\"" },
        { "newer version", R"({"formatVersion": 2, "showName": "S", "songs": [)" + song + "]}",
            "format version 2, newer" },
        { "no songs", show(""), "lists no songs" },
        { "song not an object", show("3"), "song entry 1 that is not an object" },
        { "no number", show(R"({"title": "T", "midiFile": "1.mid"})"), "has no \"number\" in song entry 1" },
        { "number as integer", show(R"({"number": 1, "title": "T", "midiFile": "1.mid"})"),
            "\"number\" that is not text" },
        { "duplicate number", show(song + "," + song), "song number \"1\" twice" },
        { "path as MIDI file", show(R"({"number": "1", "title": "T", "midiFile": "../1.mid"})"),
            "\"midiFile\" that is not a plain file name in song \"1\"" },
        { "absolute MIDI file", show(R"({"number": "1", "title": "T", "midiFile": "/etc/passwd"})"),
            "not a plain file name" },
        { "path as key file", show(song, R"(, "keyFile": "../../show.key")"),
            "\"keyFile\" that is not a plain file name" },
        { "dot dot score", show(song, R"(, "scoreFile": "..")"),
            "\"scoreFile\" that is not a plain file name" },
        { "negative tick", show(R"({"number": "1", "title": "T", "midiFile": "1.mid", "startTick": -5})"),
            "\"startTick\" that is not a whole number" },
        { "tick too large",
            show(R"({"number": "1", "title": "T", "midiFile": "1.mid", "startTick": 4294967296})"),
            "\"startTick\" that is not a whole number" },
        { "min after start",
            show(R"({"number": "1", "title": "T", "midiFile": "1.mid", "startTick": 5, "minStartTick": 6})"),
            "\"minStartTick\" after its \"startTick\"" },
        { "audio reversed",
            show(
                R"({"number": "1", "title": "T", "midiFile": "1.mid", "audioStartTick": 6, "audioEndTick": 5})"),
            "\"audioStartTick\" after" },
        { "attacca text", show(R"({"number": "1", "title": "T", "midiFile": "1.mid", "attacca": "yes"})"),
            "neither true nor false" },
        { "page without tick",
            show(R"({"number": "1", "title": "T", "midiFile": "1.mid", "pages": [{"page": 1}]})"),
            "needs both a \"page\" and a \"tick\"" },
        { "page zero",
            show(R"({"number": "1", "title": "T", "midiFile": "1.mid", "pages": [{"page": 0, "tick": 0}]})"),
            "\"page\" that is not a whole number from 1" },
        { "page twice",
            show(
                R"({"number": "1", "title": "T", "midiFile": "1.mid", "pages": [{"page": 1, "tick": 0}, {"page": 1, "tick": 5}]})"),
            "page 1 twice" },
        { "bars not object", show(R"({"number": "1", "title": "T", "midiFile": "1.mid", "bars": 3})"),
            "\"bars\" that is not an object" },
        { "long bar name",
            show(
                R"({"number": "1", "title": "T", "midiFile": "1.mid", "bars": {"inserted": [{"after": "1", "name": "123456789"}]}})"),
            "longer than 8 bytes in inserted bar 1 of song \"1\"" },
        { "tiny division", show(song, R"(, "ticksPerQuarterNote": 0)"),
            "\"ticksPerQuarterNote\" that is not a whole number from 1 to 32767" },
        // Deep enough to overflow the stack of a recursive parser.
        { "deep nesting", show(song, R"(, "x": )" + std::string(150000, '[')), "is not valid JSON" },
    };
    for (const Case& c : cases) {
        try {
            ShowDataReader::ParseShowJson(c.json, "show/show.json");
            ADD_FAILURE() << c.what;
        } catch (const kit::IoError& e) {
            const std::string text = e.what();
            // rfind with position 0 matches only at the very start, so every message must begin
            // with the quoted path.
            EXPECT_EQ(text.rfind("The show file \"show/show.json\" ", 0), 0u) << c.what << ": " << text;
            EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
        }
    }
}

TEST(ShowJson, WriterAndReaderAgree)
{
    ShowInfo show;
    show.showId = "id-7";
    // The name mixes non-ASCII letters with double quotes, so the writer's escaping and the
    // reader's unescaping must agree.
    show.showName = "Ünïcode \"Show\"";
    show.accountHolder = "Holder";
    show.accountId = "A-1";
    show.ticksPerQuarterNote = 960;
    show.scoreFile = "x.score";
    show.keyFile = "k.key";
    show.webServiceBase = "https://example.invalid/api";
    SongInfo song;
    song.number = "12A";
    song.title = "Title";
    song.midiFile = "12A.mid";
    song.startTick = 960;
    song.minStartTick = 480;
    song.audioStartTick = 100;
    song.audioEndTick = 20000;
    song.attaccaDefault = true;
    song.pages = { { 5, 0 }, { 6, 3840 } };
    song.barNaming = { 0, 1, { { "4", "4A" } } };

    // ParseShowJson returns the show info and its songs as a pair, unpacked here. "x" is the path
    // that any error message would quote.
    const auto [readShow, readSongs]
        = ShowDataReader::ParseShowJson(ShowJsonWriter::ToJson(show, { song }), "x");
    EXPECT_EQ(readShow.showName, show.showName);
    EXPECT_EQ(readShow.accountId, show.accountId);
    EXPECT_EQ(readShow.ticksPerQuarterNote, 960);
    EXPECT_EQ(readShow.keyFile, "k.key");
    EXPECT_EQ(readShow.webServiceBase, show.webServiceBase);
    ASSERT_EQ(readSongs.size(), 1u);
    const SongInfo& r = readSongs[0];
    EXPECT_EQ(r.number, "12A");
    EXPECT_EQ(r.startTick, 960u);
    EXPECT_EQ(r.minStartTick, 480u);
    EXPECT_EQ(r.audioStartTick, 100u);
    EXPECT_EQ(r.audioEndTick, 20000u);
    EXPECT_TRUE(r.attaccaDefault);
    EXPECT_EQ(r.pages, song.pages);
    EXPECT_EQ(r.barNaming, song.barNaming);
}

} // namespace
