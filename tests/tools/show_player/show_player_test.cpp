// Runs mivo_show_player as a user would, on a copy of the demo show, rendering
// offline to WAV so that a run takes a moment, not the length of the music.

#include "ToolRun.h"
#include "WavFile.h"

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/cmn/MivoEvent.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tool_test::Lines;
using tool_test::ReadWav;
using tool_test::RunTool;
using tool_test::ToolProcess;
using tool_test::ToolResult;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ShowPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string pattern = (fs::temp_directory_path() / "mivo_show_player_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // The player may write beside the show (mixer settings): never into the
        // build's own demo show.
        fs::copy(MIVO_DEMO_SHOW_DIR, Show(), fs::copy_options::recursive);
    }

    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    static std::string Show() { return (root_ / "show").string(); }
    static std::string Work() { return root_.string(); }
    static std::string Wav(const std::string& name) { return (root_ / name).string(); }

    static ToolResult Run(const std::vector<std::string>& arguments)
    {
        ToolResult result = RunTool(MIVO_SHOW_PLAYER, arguments, Work());
        EXPECT_FALSE(result.timedOut) << "the player did not end; its output:\n" << result.out;
        return result;
    }

    static bool HasLine(const ToolResult& result, const std::string& line)
    {
        const auto lines = Lines(result.out);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    static bool HasLineStarting(const ToolResult& result, const std::string& start)
    {
        for (const std::string& line : Lines(result.out)) {
            if (line.rfind(start, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    // The last of the "Started", "Paused" and "Stopped" lines.
    static std::string LastTransportLine(const ToolResult& result)
    {
        std::string last;
        for (const std::string& line : Lines(result.out)) {
            if (line == "Started" || line == "Paused" || line == "Stopped") {
                last = line;
            }
        }
        return last;
    }

    // The "SongLoaded n" lines, in order.
    static std::vector<std::string> SongsLoaded(const ToolResult& result)
    {
        std::vector<std::string> songs;
        for (const std::string& line : Lines(result.out)) {
            if (line.rfind("SongLoaded ", 0) == 0) {
                songs.push_back(line.substr(11));
            }
        }
        return songs;
    }

    static fs::path root_;
};

fs::path ShowPlayerTest::root_;

TEST_F(ShowPlayerTest, RendersOneSongToAWavFileThatSounds)
{
    const std::string wav = Wav("song1.wav");
    const ToolResult result = Run({ Show(), "--song", "1", "--wav", wav });

    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(HasLine(result, "SongLoaded 1"));
    EXPECT_TRUE(HasLine(result, "BarBeat    1  1"));
    EXPECT_TRUE(HasLineStarting(result, "Playhead "));
    EXPECT_TRUE(HasLine(result, "Started"));
    EXPECT_EQ(LastTransportLine(result), "Stopped");
    // The caesura in song 1 stops the player; the run goes on by itself.
    EXPECT_TRUE(HasLineStarting(result, "Caesura "));
    // Song 1 is not attacca: the run ends with it.
    EXPECT_EQ(SongsLoaded(result), std::vector<std::string> { "1" });

    const tool_test::WavFile file = ReadWav(wav);
    EXPECT_TRUE(file.headerComplete);
    EXPECT_EQ(file.channels, 2);
    ASSERT_FALSE(file.samples.empty());
    const auto sounding
        = std::count_if(file.samples.begin(), file.samples.end(), [](std::int16_t s) { return s != 0; });
    EXPECT_GT(sounding, 0);
}

TEST_F(ShowPlayerTest, ForcedAttaccaRunsIntoTheNextSong)
{
    const ToolResult result = Run({ Show(), "--song", "1", "--attacca", "--wav", Wav("attacca.wav") });

    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto songs = SongsLoaded(result);
    ASSERT_GE(songs.size(), 2u);
    EXPECT_EQ(songs[0], "1");
    EXPECT_EQ(songs[1], "2");
    // Forced attacca joins the songs: the run stops once, at the end of the show.
    const auto lines = Lines(result.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Stopped"), 1);
    EXPECT_EQ(songs.back(), "10");
}

TEST_F(ShowPlayerTest, WholeShowStartsEachSongThatIsNotRunInto)
{
    const ToolResult result = Run({ Show(), "--show", "--wav", Wav("show.wav") });

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // "2" is marked attacca in the demo show and runs into "2A"; the others stop.
    EXPECT_EQ(SongsLoaded(result), (std::vector<std::string> { "1", "2", "2A", "10" }));
    // Stops after "1", "2A" and "10": each reported once.
    const auto lines = Lines(result.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Stopped"), 3);
    EXPECT_EQ(LastTransportLine(result), "Stopped");
}

TEST_F(ShowPlayerTest, AnEndlessVampIsLeftSoTheRunEnds)
{
    // The demo show's vamp in song 1, made endless (a count of 0).
    const fs::path show = fs::path(Work()) / "endless_vamp";
    fs::copy(Show(), show, fs::copy_options::recursive);
    const std::string logFile = (show / "Lantern Street-1.0.logdata").string();
    CL::ChangeLog changelog(logFile, (show / "show.key").string());
    cmn::MivoEvent* vamp = changelog.GetOrAddSongLog("1").FindEvent('@', "VAMP3");
    ASSERT_NE(vamp, nullptr);
    vamp->SetIntValue(0);
    changelog.WriteToFile(logFile);

    const ToolResult result = Run({ show.string(), "--song", "1", "--wav", Wav("vamp.wav") });

    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(HasLine(result, "VampOn"));
    EXPECT_TRUE(HasLine(result, "VampOff"));
    EXPECT_EQ(LastTransportLine(result), "Stopped");
}

// Songs made of ordinary MIDI files name their tracks after instruments ("Flute",
// "Oboe"): every track is then a vocal part, starts muted and the song plays
// silent. The player says so once as the song loads.
TEST_F(ShowPlayerTest, ASongWhoseEveryTrackStartsMutedSaysWhy)
{
    const fs::path show = fs::path(Work()) / "ordinary_names";
    fs::copy(Show(), show, fs::copy_options::recursive);
    // Same-length names keep the MIDI files' event lengths as they are.
    const std::vector<std::pair<std::string, std::string>> renames { { "Piano/Conductor", "Flute/Conductor" },
        { "Piano", "Flute" }, { "Drum Kit", "Timpanis" }, { "Drums", "Harps" }, { "Bass", "Oboe" },
        { "Guitar", "Violin" } };
    for (const auto& entry : fs::directory_iterator(show / "songs")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        for (const auto& [from, to] : renames) {
            for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
                bytes.replace(at, from.size(), to);
            }
        }
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << bytes;
    }

    auto notices = [](const ToolResult& result) {
        std::vector<std::string> found;
        for (const std::string& line : Lines(result.out)) {
            if (line.rfind("AllTracksMuted ", 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    };
    const ToolResult silent = Run({ show.string(), "--song", "1", "--wav", Wav("silent.wav") });
    ASSERT_EQ(silent.exitCode, 0) << silent.err;
    const auto said = notices(silent);
    ASSERT_EQ(said.size(), 1u) << silent.out;
    EXPECT_EQ(said[0].rfind("AllTracksMuted 1 (every track of the song starts muted", 0), 0u) << said[0];

    // The demo show's own names make instruments that sound: nothing to say.
    const ToolResult sounding = Run({ Show(), "--song", "1", "--wav", Wav("sounding.wav") });
    ASSERT_EQ(sounding.exitCode, 0) << sounding.err;
    EXPECT_TRUE(notices(sounding).empty()) << sounding.out;
}

TEST_F(ShowPlayerTest, AShowThatDoesNotLoadFailsWithItsReason)
{
    const fs::path empty = fs::path(Work()) / "empty";
    fs::create_directories(empty);
    struct Case {
        std::string folder;
        std::string reason; // part of the one line on standard error
    };
    const std::vector<Case> cases {
        { (fs::path(Work()) / "missing").string(), "does not exist" },
        { empty.string(), "show.json" },
    };
    for (const Case& c : cases) {
        const ToolResult result = Run({ c.folder, "--song", "1", "--output", "recorder" });
        EXPECT_EQ(result.exitCode, 1) << c.folder;
        const auto errors = Lines(result.err);
        ASSERT_EQ(errors.size(), 1u) << result.err;
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
}

// 37 bytes of MIDI that hold a note for 2^28 ticks, 77 hours at 120 beats a
// minute, in place of song 1: the show is refused as it is read, before a byte
// of audio is written.
TEST_F(ShowPlayerTest, ASongOfDaysIsRefusedBeforeItIsRendered)
{
    const fs::path show = fs::path(Work()) / "days_long";
    fs::copy(Show(), show, fs::copy_options::recursive);
    const unsigned char song[]
        = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 15, 0x00,
              0x90, 0x3C, 0x50, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00 };
    std::ofstream(show / "songs" / "1.mid", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(song), sizeof song);

    const std::string wav = Wav("days.wav");
    const ToolResult result = Run({ show.string(), "--song", "1", "--wav", wav });

    EXPECT_EQ(result.exitCode, 1);
    const auto errors = Lines(result.err);
    ASSERT_EQ(errors.size(), 1u) << result.err;
    EXPECT_NE(errors[0].find((show / "songs" / "1.mid").string() + "\") lasts 77:40:21 at its own tempo"),
        std::string::npos)
        << errors[0];
    EXPECT_FALSE(fs::exists(wav));
}

TEST_F(ShowPlayerTest, ASongTheShowDoesNotHaveFails)
{
    const ToolResult result = Run({ Show(), "--song", "99", "--output", "recorder" });

    EXPECT_EQ(result.exitCode, 1);
    const auto errors = Lines(result.err);
    ASSERT_EQ(errors.size(), 1u) << result.err;
    EXPECT_NE(errors[0].find("99"), std::string::npos) << errors[0];
}

// A newest version of the edits that is damaged, or whose read fails, is
// passed over as in the window: the run plays the version before it (or none)
// and says on standard error, as the window does, which file, what is wrong
// and which version plays. The file stays as it was.
TEST_F(ShowPlayerTest, ANewestVersionThatDoesNotReadIsNamedWithTheVersionPlayedInstead)
{
    const std::string demoLog = "Lantern Street-1.0.logdata";
    const std::string newest = "Lantern Street-1.1.logdata";
    const std::string edits = ReadBytes(fs::path(Show()) / demoLog);
    const std::string withBom = "\xEF\xBB\xBF" + edits;
    const std::string nuls(edits.size(), '\0');
    struct Case {
        std::string name;
        std::string newestBytes;
        bool keepOlder; // version 1.0 stays beside it
        bool readFails; // every read of the newest fails with EIO
        std::vector<std::string> said; // each in standard error
    };
    const std::vector<Case> cases {
        { "bom", withBom, true, false,
            { "\"" + newest + "\" cannot be read: it is damaged",
                "edits of version 1.0, the newest that can be read",
                "The damaged file is left in the show folder as it is." } },
        { "nuls", nuls, true, false,
            { "\"" + newest + "\" cannot be read: it is damaged",
                "edits of version 1.0, the newest that can be read" } },
        { "only_version_damaged", withBom, false, false,
            { "\"" + newest + "\" cannot be read",
                "The show opened without edits, as no version of them can be read." } },
#ifdef MIVO_FS_FAULTS
        { "read_fails", edits, true, true,
            { "\"" + newest + "\" could not be read: " + std::strerror(EIO) + ".",
                "edits of version 1.0, the newest that can be read",
                "The file that could not be read is left in the show folder as it is." } },
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path show = fs::path(Work()) / ("unread_" + c.name);
        fs::copy(Show(), show, fs::copy_options::recursive);
        if (!c.keepOlder) {
            fs::remove(show / demoLog);
        }
        std::ofstream(show / newest, std::ios::binary | std::ios::trunc) << c.newestBytes;
        std::vector<std::pair<std::string, std::string>> environment;
#ifdef MIVO_FS_FAULTS
        if (c.readFails) {
            environment = { { "LD_PRELOAD", MIVO_FS_FAULTS }, { "MIVO_FS_FAULT_READ_EIO", newest },
                { "MIVO_FS_FAULT_READ_EIO_FROM", "0" } };
        }
#endif
        const ToolResult result = ToolProcess(MIVO_SHOW_PLAYER,
            { show.string(), "--song", "1", "--wav", Wav("unread_" + c.name + ".wav") }, Work(), environment)
                                      .Wait();
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(HasLine(result, "Stopped")) << result.out;
        for (const std::string& part : c.said) {
            EXPECT_NE(result.err.find(part), std::string::npos) << part << "\nnot in:\n" << result.err;
        }
        if (c.readFails) {
            EXPECT_EQ(result.err.find("damaged"), std::string::npos) << result.err;
        }
        for (const std::string& line : Lines(result.err)) {
            EXPECT_EQ(line.rfind("mivo_show_player: ", 0), 0u) << line;
        }
        EXPECT_EQ(ReadBytes(show / newest), c.newestBytes);
    }

    // The newest version reads: nothing to say.
    const ToolResult whole = Run({ Show(), "--song", "1", "--wav", Wav("whole_edits.wav") });
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_TRUE(whole.err.empty()) << whole.err;
}

TEST_F(ShowPlayerTest, BadArgumentsExitWithTwo)
{
    const std::string show = Show();
    const std::vector<std::vector<std::string>> cases {
        {},
        { show },
        { show, "--song", "1", "--show" },
        { show, "--song" },
        { show, "--song", "1", "--output", "loud" },
        { show, "--song", "1", "--output", "wav" },
        { show, "--song", "1", "--output", "midi", "--wav", Wav("never.wav") },
        { show, "--song", "1", "--port", "one" },
        { show, "--song", "1", "--port", "0", "--output", "synth" },
        { show, "--song", "1", "--loop" },
        { show, show, "--song", "1" },
    };
    for (const auto& arguments : cases) {
        const ToolResult result = Run(arguments);
        std::string shown;
        for (const auto& a : arguments) {
            shown += " " + a;
        }
        EXPECT_EQ(result.exitCode, 2) << shown;
        EXPECT_FALSE(result.err.empty()) << shown;
        EXPECT_TRUE(result.out.empty()) << shown;
    }
    EXPECT_FALSE(fs::exists(Wav("never.wav")));
}

TEST_F(ShowPlayerTest, HelpDescribesTheArguments)
{
    const ToolResult result = Run({ "--help" });

    EXPECT_EQ(result.exitCode, 0);
    for (const char* word : { "--song", "--show", "--attacca", "--output", "--wav", "--port" }) {
        EXPECT_NE(result.out.find(word), std::string::npos) << word;
    }
}

#ifdef MIVO_SILENT_JACK
// Played to a JACK MIDI port while the JACK server does not answer (stopped
// with SIGSTOP: SilentJack stands in for it). Waiting for the server, the player
// says it does not answer and ends by itself; and Ctrl+C or SIGTERM meanwhile
// ends it at once, whatever libjack does.
struct SignalWhileItWaits {
    int signal = SIGINT;
    // After the wait began; the server's silence is said 1.5 s after.
    std::chrono::milliseconds after {};
};

class ShowPlayerOnSilentJackTest : public ShowPlayerTest,
                                   public ::testing::WithParamInterface<SignalWhileItWaits> {
protected:
    static std::unique_ptr<ToolProcess> StartOnPortZero()
    {
        return std::make_unique<ToolProcess>(MIVO_SHOW_PLAYER,
            std::vector<std::string> { Show(), "--song", "1", "--port", "0" }, Work(),
            std::vector<std::pair<std::string, std::string>> { { "LD_PRELOAD", MIVO_SILENT_JACK } });
    }

    static constexpr const char* kWaiting = "silent JACK server: a client waits for an answer";
};

TEST_F(ShowPlayerOnSilentJackTest, SaysTheServerDoesNotAnswerAndEnds)
{
    const auto start = std::chrono::steady_clock::now();
    const ToolResult result = StartOnPortZero()->Wait(std::chrono::seconds(60));
    ASSERT_FALSE(result.timedOut) << "the player waited on the JACK server; it said:\n" << result.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_NE(result.err.find(kWaiting), std::string::npos) << result.err;
    EXPECT_EQ(Lines(result.err).back(), "mivo_show_player: The JACK server does not answer.") << result.err;
    EXPECT_EQ(result.exitCode, 1) << result.err;
}

TEST_P(ShowPlayerOnSilentJackTest, EndsAtOnceOnASignalWhileItWaits)
{
    auto player = StartOnPortZero();
    ASSERT_TRUE(player->WaitForError(kWaiting, std::chrono::seconds(60)));
    std::this_thread::sleep_for(GetParam().after);
    const auto signalled = std::chrono::steady_clock::now();
    player->Signal(GetParam().signal);
    const ToolResult result = player->Wait(std::chrono::seconds(30));
    ASSERT_FALSE(result.timedOut) << "the player did not end; it said:\n" << result.err;
    // A second, and some for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(3));
    EXPECT_EQ(result.exitCode, 130) << result.err;
    // Told before it gave up waiting: the silence is said, not taken for a
    // machine without ports.
    if (GetParam().after > std::chrono::milliseconds(0)) {
        EXPECT_NE(result.err.find("The JACK server does not answer."), std::string::npos) << result.err;
    }
    EXPECT_EQ(result.err.find("There is no MIDI output port"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Signals, ShowPlayerOnSilentJackTest,
    ::testing::Values(SignalWhileItWaits { SIGINT }, SignalWhileItWaits { SIGTERM },
        SignalWhileItWaits { SIGINT, std::chrono::seconds(1) }),
    [](const ::testing::TestParamInfo<SignalWhileItWaits>& info) {
        return std::string(info.param.signal == SIGINT ? "CtrlC" : "Sigterm")
            + (info.param.after > std::chrono::milliseconds(0) ? "AfterASecond" : "");
    });
#endif

} // namespace
