/*
 * Tests the mixer settings file. They cover its byte layout and loading sections in any order.
 * They check the exact error type and message for each kind of damage, and the keeping aside of
 * damaged or foreign files under names of their own. They also check that failing, interrupted or
 * racing saves never spoil the file already there. Each test runs in its own show folder from
 * ShowFolderTest, builds a show with MakeShow and compares "mixersettings" with a Bytes encoding.
 * FileSizeLimit plays a full disk, and the preloaded fs_faults library makes reads fail.
 */
#include "FileSystemFaults.h"
#include "MixerTestShow.h"

#include <mivo_midi_app_core/BellwynMixer.h>
#include <mivo_midi_app_core/MixerInvalidFileError.h>
#include <mivo_midi_app_core/MixerIoError.h>

#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

using namespace mixer_test;

namespace {

// Writes past `bytes` fail (EFBIG), as on a full disk; also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        // SIGXFSZ would by default kill the process when a write passes the limit. Ignoring it
        // makes the write fail with EFBIG instead.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before;
        // Only the soft limit is lowered; the hard limit stays as it was.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
    }
    // Copying is forbidden so the old limit and handler are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before {};
    void (*previousHandler)(int) = nullptr;
};

class MixerFileTest : public ShowFolderTest {
protected:
    // The damaged files kept aside so far ("mixersettings.<date>_<time>.bad",
    // "-2" and on within one second), by name.
    std::vector<std::string> SetAside() const
    {
        // A date with dashes, an underscore and six time digits, with an optional "-N" for more
        // than one file in the same second.
        static const std::regex name(R"(mixersettings\.\d{4}-\d\d-\d\d_\d{6}(-\d+)?\.bad)");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            const std::string found = entry.path().filename().string();
            if (found.find(".bad") != std::string::npos) {
                // Any ".bad" file whose name does not match still counts, but it fails the test.
                EXPECT_TRUE(std::regex_match(found, name)) << found;
                names.push_back(found);
            }
        }
        // Sorted, so callers can compare lists without caring about directory order.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Files in the show folder other than the settings (temporary files left).
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            const std::string found = entry.path().filename().string();
            // Everything except the settings file and the set-aside ".bad" files counts as a
            // leftover.
            if (found != "mixersettings" && found.find(".bad") == std::string::npos) {
                names.push_back(found);
            }
        }
        return names;
    }

    // Builds a mixer for the show with song "1" as the active song, and
    // destroys it, which writes the file.
    void CreateAndDestroy(const mivo_midi::ShowData& show)
    {
        ActiveSongNumber active("1");
        BellwynMixer mixer(active, show, Player());
    }
};

std::string ToHex(const std::string& text)
{
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : text) {
        // High nibble first in upper case, so byte 0x5A becomes "5A".
        hex += digits[c >> 4];
        hex += digits[c & 0xF];
    }
    return hex;
}

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    // Reads two hex digits per byte; a trailing odd digit is ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

const mivo_midi::ShowData& PianoShow()
{
    // Built once and shared by the tests: a single song "1" with track 3 "Piano" and no program
    // change.
    static const mivo_midi::ShowData show = MakeShow({ { "1", { { 3, "Piano", -1 } } } });
    return show;
}

TEST_F(MixerFileTest, WorkedExampleLoadsAndIsWrittenBackIdentical)
{
    // 23 header bytes, 22 section bytes (17 magic, 2 for "1", 1 flag, 2 count) and 16 track bytes
    // (2 id, 6 name, volume 5A = 90, pan 40 = 64, program FFFF, four flags) make 61.
    const std::string example = FromHex("14" + ToHex("BellwynMixerSettings") + "0100" // one song
        + "10" + ToHex("BellwynSongMixer") + "0131" + "01" + "0100" // song "1", vocal switch on, one track
        + "0300" + "05" + ToHex("Piano") + "5A" + "40" + "FFFF" + "00" + "00" + "00" + "00");
    ASSERT_EQ(example.size(), 61U);
    WriteFile(example);
    {
        ActiveSongNumber active("1");
        BellwynMixer mixer(active, PianoShow(), Player());
        EXPECT_EQ(mixer.GetTrackName(3), "Piano");
        EXPECT_FALSE(mixer.GetTrackHasProgramId(3));
        EXPECT_FALSE(mixer.GetTrackIsVocalTrack(3));
        EXPECT_TRUE(mixer.GetVocalTracksAreMuted());
        // Deleting the file inside the scope lets the destructor write a new one. Matching the
        // example then shows the writer reproduces these exact bytes.
        std::remove(FilePath().c_str());
    }
    EXPECT_EQ(ReadFile(), example);
}

TEST_F(MixerFileTest, EmptyMixerIs23Bytes)
{
    // A show with no songs writes only the 23-byte header with a song count of 0.
    CreateAndDestroy(MakeShow({}));
    const std::string bytes = ReadFile();
    EXPECT_EQ(bytes.size(), 23U);
    EXPECT_EQ(bytes, Bytes().FileHeader(0).str());
}

TEST_F(MixerFileTest, SongsAreWrittenInByteOrderAndTracksInIdOrder)
{
    const auto show = MakeShow({
        { "2", { { 1, "Alto", 52 } } },
        { "10", { { 4, "Bass", 33 }, { 0, "Drums", 0 } } },
        { "1", { { 0, "Piano/Conductor", 1 } } },
    });
    CreateAndDestroy(show);
    // Songs are sorted by bytewise number, so "1" < "10" < "2". Tracks are sorted by id, so 0
    // comes before 4. Only Alto is expected with the vocal muted flag set.
    const std::string expected = Bytes()
                                     .FileHeader(3)
                                     .Section("1", 1, 1)
                                     .DefaultTrack(0, "Piano/Conductor", 1, false)
                                     .Section("10", 1, 2)
                                     .DefaultTrack(0, "Drums", 0, false)
                                     .DefaultTrack(4, "Bass", 33, false)
                                     .Section("2", 1, 1)
                                     .DefaultTrack(1, "Alto", 52, true);
    EXPECT_EQ(ReadFile(), expected);
}

TEST_F(MixerFileTest, SectionsInAnyOrderLoadAndTrailingBytesAreIgnored)
{
    const auto show = MakeShow({ { "1", { { 0, "Alto", 0 } } }, { "2", { { 0, "Alto", 0 } } } });
    const Bytes song1 = Bytes().Section("1", 0, 1).Track(0, "Alto", 11, 12, 13, 0, 0, 0, 0);
    const Bytes song2 = Bytes().Section("2", 1, 1).Track(0, "Alto", 21, 22, -1, 0, 1, 0, 0);
    // The sections are stored song 2 first and followed by junk. Values are read from song 1
    // because it is active. The rewrite on destroy puts the sections in order and drops the junk.
    WriteFile(Bytes().FileHeader(2).Raw(song2).Raw(song1).Raw("trailing garbage"));
    {
        ActiveSongNumber active("1");
        BellwynMixer mixer(active, show, Player());
        EXPECT_EQ(mixer.GetTrackVolume(0), 11);
        EXPECT_EQ(mixer.GetTrackProgramId(0), 13);
    }
    EXPECT_EQ(ReadFile(), Bytes().FileHeader(2).Raw(song1).Raw(song2).str());
}

TEST_F(MixerFileTest, UnusualFlagBytesAndProgramsRoundTrip)
{
    const auto show = MakeShow({ { "1", { { 0, "Alto", 5 }, { 1, "Bass", 0 }, { 2, "Tenor", 0 } } } });
    // Flag bytes 2, 7, 0x80 and 0xFF all read as true. A program of 255 and the FF FF "none" must
    // survive a load and save byte for byte.
    const std::string stored = Bytes()
                                   .FileHeader(1)
                                   .Section("1", 2, 3)
                                   .Track(0, "Alto", 0, 127, 255, 5, 7, 0x80, 0xFF)
                                   .Track(1, "Bass", 255, 0, 0, 0, 0, 1, 0)
                                   .Track(2, "Tenor", 90, 64, -1, 0, 0, 0, 2);
    WriteFile(stored);
    {
        ActiveSongNumber active("1");
        BellwynMixer mixer(active, show, Player());
        EXPECT_TRUE(mixer.GetVocalTracksAreMuted());
        EXPECT_TRUE(mixer.GetTrackIsMuted(0));
        EXPECT_TRUE(mixer.GetTrackIsSoloed(0));
        EXPECT_TRUE(mixer.GetTrackIsMutedByOtherSolo(0));
        EXPECT_EQ(mixer.GetTrackProgramId(0), 255);
        EXPECT_EQ(mixer.GetTrackProgramId(1), 0);
        EXPECT_FALSE(mixer.GetTrackHasProgramId(2));
        EXPECT_NO_THROW(mixer.TestSerialization());
    }
    EXPECT_EQ(ReadFile(), stored);
}

TEST_F(MixerFileTest, ProgramSetThroughTheMixerIsWrittenAndRead)
{
    const auto show = MakeShow({ { "1", { { 0, "Alto", 5 } } } });
    {
        ActiveSongNumber active("1");
        BellwynMixer mixer(active, show, Player());
        mixer.SetTrackProgramId(0, 200);
        // Alto would be muted by default as a vocal track, so unmuting it shows in the file as 0.
        // Program 200 is written next to the default of 5.
        mixer.SetTrackIsMuted(0, false);
    }
    EXPECT_EQ(
        ReadFile(), Bytes().FileHeader(1).Section("1", 1, 1).Track(0, "Alto", 90, 64, 200, 5, 0, 0, 0).str());
}

struct DamagedFile {
    const char* name;
    std::optional<std::string> bytes; // none: no file at all
    bool invalidContent; // MixerInvalidFileError rather than MixerIoError
    const char* message;
    const char* told; // what the user hears was wrong with it
};

std::vector<DamagedFile> DamagedFiles()
{
    // `valid` is 61 bytes, laid out like the worked example. Cutting it at 10 ends inside the
    // magic, at 22 inside the song count, and at 30 inside the section header. Cutting off the
    // last byte leaves 60 bytes. Header(2) plus one section is 23 + 38 = 61 bytes, one song short.
    const std::string valid = Bytes().FileHeader(1).Section("1", 1, 1).DefaultTrack(3, "Piano", 0, false);
    const char* readFailed = "Error occurred while reading mixer settings from file.";
    return {
        { "missing", std::nullopt, false, "Unable to read from mixer settings file.", "" },
        { "empty", std::string(), false, readFailed, "The mixer settings file is empty." },
        { "ends inside magic", valid.substr(0, 10), false, readFailed,
            "The mixer settings file ends after 10 bytes, before the settings it announces." },
        { "ends inside song count", valid.substr(0, 22), false, readFailed, "ends after 22 bytes" },
        { "ends inside section", valid.substr(0, 30), false, readFailed, "ends after 30 bytes" },
        { "ends inside track record", valid.substr(0, valid.size() - 1), false, readFailed,
            "ends after 60 bytes" },
        { "more songs declared than present", Bytes().FileHeader(2).Raw(valid.substr(23)), false, readFailed,
            "ends after 61 bytes" },
        { "magic with another length", Bytes().Str("BellwynMixerSettingsX").U16(0), true,
            "Not a valid mixer settings file.",
            "The mixer settings file holds what this program cannot use: Not a valid mixer settings file." },
        { "other file", std::string(300, 'A'), true, "Not a valid mixer settings file.",
            "cannot use: Not a valid mixer settings file." },
        { "bad section magic", Bytes().FileHeader(1).Str("BellwynSongMixeR").Str("1").U8(1).U16(0), true,
            "Found invalid SongMixer section.", "cannot use: Found invalid SongMixer section." },
        { "two sections for one song", Bytes().FileHeader(2).Section("1", 1, 0).Section("1", 1, 0), true,
            "Found two SongMixers with the same songNumber",
            "Found two SongMixers with the same songNumber" },
        { "two tracks with one id",
            Bytes()
                .FileHeader(1)
                .Section("1", 1, 2)
                .DefaultTrack(3, "Piano", 0, false)
                .DefaultTrack(3, "Bass", 0, false),
            true, "Found two tracks with the same trackId", "Found two tracks with the same trackId" },
    };
}

TEST_F(MixerFileTest, DamagedFilesThrowTheExactErrorAndMessage)
{
    ActiveSongNumber active("1");
    BellwynMixer mixer(active, PianoShow(), Player());
    for (const DamagedFile& damaged : DamagedFiles()) {
        SCOPED_TRACE(damaged.name);
        // Removed on every pass, so the "missing" case has no file and the other cases start
        // clean.
        std::filesystem::remove(FilePath());
        if (damaged.bytes) {
            WriteFile(*damaged.bytes);
        }
        try {
            mixer.LoadFromFile();
            ADD_FAILURE() << "no exception";
        } catch (const MixerIoError& error) {
            // The MixerIoError handler also catches MixerInvalidFileError, so typeid tells which
            // of the two was actually thrown.
            EXPECT_EQ(typeid(error) == typeid(MixerInvalidFileError), damaged.invalidContent);
            EXPECT_EQ(typeid(error) == typeid(MixerIoError), !damaged.invalidContent);
            EXPECT_STREQ(error.what(), damaged.message);
        }
    }
}

TEST_F(MixerFileTest, MixerErrorsAreCaughtAsTheKitIoError)
{
    // Checks the hierarchy callers depend on: the invalid-file error is a kit::IoError, and the
    // I/O error is a std::runtime_error.
    EXPECT_THROW(throw MixerInvalidFileError("x"), kit::IoError);
    EXPECT_THROW(throw MixerIoError("x"), std::runtime_error);
}

// One damaged file after another (all within a second or two): each is kept
// under a name of its own, none replaces one kept before, and the user hears
// what was wrong with it and where it went.
TEST_F(MixerFileTest, EachDamagedFileIsKeptAsideUnderANameOfItsOwnAndSaysWhatWasWrong)
{
    std::vector<std::string> keptBefore;
    std::vector<std::string> contents;
    for (const DamagedFile& damaged : DamagedFiles()) {
        // With no file there is nothing to set aside, so the "missing" case is skipped.
        if (!damaged.bytes) {
            continue;
        }
        SCOPED_TRACE(damaged.name);
        WriteFile(*damaged.bytes);
        testing::internal::CaptureStderr();
        CreateAndDestroy(PianoShow());
        const std::string err = testing::internal::GetCapturedStderr();
        // Exactly one line on standard error for each damaged file.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(damaged.told), std::string::npos) << err;

        const std::vector<std::string> kept = SetAside();
        // Each round must add exactly one kept file; none may replace an earlier one.
        ASSERT_EQ(kept.size(), keptBefore.size() + 1);
        std::string added;
        // The new name is the one not seen in the previous round.
        for (const std::string& name : kept) {
            if (std::find(keptBefore.begin(), keptBefore.end(), name) == keptBefore.end()) {
                added = name;
            }
        }
        EXPECT_EQ(ReadFile(added), *damaged.bytes);
        EXPECT_NE(err.find("Kept it as \"" + added + "\""), std::string::npos) << err;
        contents.push_back(*damaged.bytes);
        keptBefore = kept;
        // After the damaged file is set aside, the destructor writes a fresh file of defaults in
        // its place.
        EXPECT_EQ(
            ReadFile(), Bytes().FileHeader(1).Section("1", 1, 1).DefaultTrack(3, "Piano", 0, false).str());
    }
    // Every earlier one is still there, as it was.
    std::vector<std::string> stillThere;
    for (const std::string& name : SetAside()) {
        stillThere.push_back(ReadFile(name));
    }
    // Both lists are sorted, so each kept file only has to hold one of the damaged contents, in
    // any order.
    std::sort(stillThere.begin(), stillThere.end());
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(stillThere, contents);
}

TEST_F(MixerFileTest, TroubleWithTheFileReachesTheUserWhereAnyoneListens)
{
    // The main window listens for the mixer's own notifications: the set-aside
    // file and a save that failed are told there, each under its own name (the
    // window titles them for the mixer), not on standard error and not as a
    // problem of playback.
    std::vector<std::string> told;
    int target = 0;
    // Listeners for both mixer notifications, plus engineError, to show that nothing goes out as a
    // playback problem.
    for (const char* name : { notify::names::mixerSettingsNotRead, notify::names::mixerSettingsNotSaved }) {
        notify::callbackDispatcher.AddCallback(&target, name, [&told, name](void* payload) {
            told.push_back(std::string(name) + ": " + *static_cast<const std::string*>(payload));
        });
    }
    notify::callbackDispatcher.AddCallback(&target, notify::names::engineError, [&told](void* payload) {
        told.push_back("engineError: " + *static_cast<const std::string*>(payload));
    });
    // Entry 1 is the empty file.
    WriteFile(DamagedFiles()[1].bytes.value());
    testing::internal::CaptureStderr();
    {
        ActiveSongNumber active("1");
        BellwynMixer mixer(active, PianoShow(), Player());
        // A folder in the file's place: the save at the end fails.
        std::filesystem::create_directories(FilePath() / "in the way");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    notify::callbackDispatcher.RemoveCallbacksForTarget(&target);
    // remove_all is needed because FilePath() is now a directory.
    std::filesystem::remove_all(FilePath());
    // With listeners present, nothing is written to standard error.
    EXPECT_EQ(err, "");
    ASSERT_EQ(told.size(), 2u);
    // rfind(text, 0) == 0 tests whether the entry starts with that text.
    EXPECT_EQ(told[0].rfind("mixerSettingsNotRead: The mixer settings file is empty.", 0), 0u) << told[0];
    ASSERT_EQ(SetAside().size(), 1u);
    EXPECT_NE(told[0].find("Kept it as \"" + SetAside()[0] + "\""), std::string::npos) << told[0];
    EXPECT_EQ(told[1].rfind("mixerSettingsNotSaved: The mixer settings were not saved", 0), 0u) << told[1];
}

// A disk that fails to read the settings (the fault library, preloaded): that
// is no damage. The file stays where and as it is, no change of the session
// and no save writes over it, and the user hears why, with the system's
// reason; once the disk reads again, the next mixer has the team's settings.
TEST_F(MixerFileTest, SettingsWhoseReadFailsStayAsTheyAreForTheNextStart)
{
    if (!fs_faults::Loaded()) {
        GTEST_SKIP() << "the file system fault library is not preloaded (LD_PRELOAD)";
    }
    {
        ActiveSongNumber active("1");
        // Saves the team's settings, with track 3 muted, for the rounds below to protect.
        BellwynMixer team(active, PianoShow(), Player());
        team.SetTrackIsMuted(3, true);
    }
    const std::string teams = ReadFile();
    std::vector<std::string> told;
    int target = 0;
    notify::callbackDispatcher.AddCallback(&target, notify::names::mixerSettingsNotRead,
        [&told](void* payload) { told.push_back(*static_cast<const std::string*>(payload)); });
    // Every read fails: a read that fails past the start is the same to the mixer.
    for (const long long readable : { 0LL, 20LL }) {
        SCOPED_TRACE(readable);
        fs_faults::FailReadsOf("mixersettings", readable);
        {
            ActiveSongNumber active("1");
            BellwynMixer mixer(active, PianoShow(), Player());
            EXPECT_FALSE(mixer.GetTrackIsMuted(3)) << "defaults while the file cannot be read";
            EXPECT_THROW(mixer.LoadFromFile(), MixerIoError);
            mixer.SetTrackVolume(3, 10);
            // No change counts as due, so neither this mixer's destroy nor its explicit save
            // writes over the unreadable file.
            EXPECT_FALSE(mixer.HasUnsavedChanges()) << "no save is due that would write over it";
            mixer.SaveToFile();
        }
        fs_faults::FailReadsOf("");
        // Once reads work again, the file still holds the team's settings, with nothing set aside
        // and no temporaries left.
        EXPECT_EQ(ReadFile(), teams);
        EXPECT_TRUE(SetAside().empty());
        EXPECT_TRUE(Leftovers().empty());
    }
    notify::callbackDispatcher.RemoveCallbacksForTarget(&target);
    // One message per round.
    ASSERT_EQ(told.size(), 2u);
    for (const std::string& text : told) {
        EXPECT_EQ(text.rfind("The mixer settings file could not be read: Input/output error. ", 0), 0u)
            << text;
        EXPECT_NE(text.find("left in the show folder as it is"), std::string::npos) << text;
        EXPECT_NE(text.find("changes made to it will not be saved"), std::string::npos) << text;
    }
    ActiveSongNumber active("1");
    const BellwynMixer next(active, PianoShow(), Player());
    // A mixer made after the reads work again picks up the saved mute.
    EXPECT_TRUE(next.GetTrackIsMuted(3));
}

// Settings written for another show (not one song in common) are not
// overwritten unseen: kept aside, said once.
TEST_F(MixerFileTest, SettingsOfAnotherShowAreKeptAside)
{
    // Song "7" has nothing in common with PianoShow's song "1", so the file counts as another
    // show's.
    const auto other = MakeShow({ { "7", { { 1, "Flute", 73 } } } });
    CreateAndDestroy(other);
    const std::string theirs = ReadFile();
    testing::internal::CaptureStderr();
    CreateAndDestroy(PianoShow());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("belongs to another show"), std::string::npos) << err;
    ASSERT_EQ(SetAside().size(), 1u);
    EXPECT_EQ(ReadFile(SetAside()[0]), theirs);
    EXPECT_EQ(ReadFile(), Bytes().FileHeader(1).Section("1", 1, 1).DefaultTrack(3, "Piano", 0, false).str());
}

TEST_F(MixerFileTest, MissingFileStartsWithDefaultsAndNothingIsSetAside)
{
    testing::internal::CaptureStderr();
    CreateAndDestroy(PianoShow());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(SetAside().empty());
    // No file, no message and nothing set aside, but the destroy still writes a default file.
    EXPECT_TRUE(Exists("mixersettings"));
}

TEST_F(MixerFileTest, NamesUpTo255BytesRoundTripLongerOnesFailBeforeTouchingTheFile)
{
    // 255 is the longest length one byte can record.
    const std::string longest(255, 'x');
    const auto fits = MakeShow({ { "1", { { 0, longest, 0 } } } });
    CreateAndDestroy(fits);
    const std::string saved = ReadFile();
    EXPECT_EQ(saved, Bytes().FileHeader(1).Section("1", 1, 1).DefaultTrack(0, longest, 0, true).str());
    CreateAndDestroy(fits); // the saved file matches and is read back
    EXPECT_EQ(ReadFile(), saved);

    // A 256-byte name raises length_error before the file is touched, so the valid old file stays
    // and nothing is set aside.
    const auto tooLong = MakeShow({ { "1", { { 0, std::string(256, 'y'), 0 } } } });
    ActiveSongNumber active("1");
    auto mixer = std::make_unique<BellwynMixer>(active, tooLong, Player());
    try {
        mixer->SaveToFile();
        ADD_FAILURE() << "no exception";
    } catch (const std::length_error& error) {
        EXPECT_STREQ(error.what(), "String length is limited to 256 characters");
    }
    EXPECT_TRUE(SetAside().empty()); // the old file was valid
    testing::internal::CaptureStderr();
    // The destructor's save fails the same way; it reports on standard error instead of throwing.
    EXPECT_NO_THROW(mixer.reset());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("String length"), std::string::npos);
    EXPECT_EQ(ReadFile(), saved);
    EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

// The disk fills up half-way through a save (a file size limit stands for it).
TEST_F(MixerFileTest, SaveThatCannotCompleteLeavesTheOldFileReadable)
{
    CreateAndDestroy(PianoShow());
    const std::string saved = ReadFile();
    ActiveSongNumber active("1");
    BellwynMixer mixer(active, PianoShow(), Player());
    mixer.SetTrackVolume(3, 1);
    {
        // A 10-byte limit is below the 61-byte file, so the save fails partway through.
        FileSizeLimit full(10);
        try {
            mixer.SaveToFile();
            ADD_FAILURE() << "no exception";
        } catch (const MixerIoError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("Unable to write to mixer settings file. ", 0), 0u)
                << error.what();
        }
    }
    // The old file still reads as before, and no partial file is left next to it.
    EXPECT_EQ(ReadFile(), saved);
    EXPECT_EQ(Leftovers(), std::vector<std::string>());
    EXPECT_NO_THROW(mixer.LoadFromFile());
}

// Whether a save is due: after a change, and until a save of it succeeds.
TEST_F(MixerFileTest, ChangesAreDueUntilASaveOfThemSucceeds)
{
    CreateAndDestroy(PianoShow());
    ActiveSongNumber active("1");
    BellwynMixer mixer(active, PianoShow(), Player());
    EXPECT_FALSE(mixer.HasUnsavedChanges()) << "loaded as the file has it";

    // Each change must make a save due, and each successful save must clear it.
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes {
        { "volume", [&] { mixer.SetTrackVolume(3, 1); } },
        { "pan", [&] { mixer.SetTrackPan(3, 2); } },
        { "program", [&] { mixer.SetTrackProgramId(3, 3); } },
        { "mute", [&] { mixer.SetTrackIsMuted(3, true); } },
        { "solo", [&] { mixer.SetTrackIsSoloed(3, true); } },
        { "muted by a solo", [&] { mixer.SetTrackIsMutedByOtherSolo(3, true); } },
        { "vocal switch", [&] { mixer.SetVocalTracksAreMuted(false); } },
        { "vocal toggle", [&] { mixer.ToggleVocalTracksAreMuted(); } },
        { "reset", [&] { mixer.ResetToDefaultSettings(); } },
    };
    for (const Change& change : changes) {
        change.make();
        EXPECT_TRUE(mixer.HasUnsavedChanges()) << change.what;
        mixer.SaveToFile();
        EXPECT_FALSE(mixer.HasUnsavedChanges()) << change.what;
    }

    // A save that fails leaves the change due.
    mixer.SetTrackVolume(3, 7);
    {
        FileSizeLimit full(10);
        // The failed save leaves the change at volume 7 due; the next save writes it, as the
        // reread shows.
        EXPECT_THROW(mixer.SaveToFile(), MixerIoError);
    }
    EXPECT_TRUE(mixer.HasUnsavedChanges());
    mixer.SaveToFile();
    EXPECT_FALSE(mixer.HasUnsavedChanges());
    ActiveSongNumber again("1");
    BellwynMixer reread(again, PianoShow(), Player());
    EXPECT_EQ(reread.GetTrackVolume(3), 7);
}

// Writes part of a file, then its stream fails.
class FailingMixer : public Mixer {
public:
    void ResetToDefaultSettings() override { }

protected:
    void LoadFromStream(std::istream&) override { }
    // Writes 10 bytes, then throws. The save must turn this into a MixerIoError with the message
    // checked below.
    void WriteToStream(std::ostream& out) override
    {
        out << "BellwynMix";
        throw std::ios_base::failure("disk full");
    }
    void OnSongLoaded() override { }
};

TEST_F(MixerFileTest, WriteFailingHalfWayLeavesTheOldFileAndNoTemporary)
{
    CreateAndDestroy(PianoShow());
    const std::string saved = ReadFile();
    FailingMixer mixer;
    try {
        mixer.SaveToFile();
        ADD_FAILURE() << "no exception";
    } catch (const MixerIoError& error) {
        EXPECT_STREQ(error.what(), "Error occurred while writing mixer settings to file.");
    }
    EXPECT_EQ(ReadFile(), saved);
    EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

// What a save killed midway left goes with the next save; a link of such a
// name is not followed.
TEST_F(MixerFileTest, LeftoverTemporaryGoesALinkOfItsNameIsNotFollowed)
{
    const auto target = folder_ / "elsewhere";
    WriteFile("keep me", "elsewhere");
    // A plain leftover in the temporary-name form, which the next save removes.
    WriteFile("half", ".mixersettings.tmp-Ab3dE9");
    // A link with a temporary-style name. Its target, "elsewhere", must keep its contents.
    std::filesystem::create_symlink(target, FilePath(".mixersettings.tmp-Link01"));
    CreateAndDestroy(PianoShow());
    EXPECT_EQ(ReadFile("elsewhere"), "keep me");
    EXPECT_EQ(ReadFile(), Bytes().FileHeader(1).Section("1", 1, 1).DefaultTrack(3, "Piano", 0, false).str());
    EXPECT_FALSE(Exists(".mixersettings.tmp-Ab3dE9"));
}

// Two mixers of one show folder (the window's and a command-line player's, or
// two players) saving at the same time never fail each other's save.
TEST_F(MixerFileTest, TwoMixersSavingOneShowFolderNeverFailEachOther)
{
    ActiveSongNumber first("1");
    ActiveSongNumber second("1");
    BellwynMixer one(first, PianoShow(), Player());
    BellwynMixer other(second, PianoShow(), Player());
    std::atomic<int> failures { 0 };
    // Each thread saves 200 times with its own volume; a MixerIoError from either one counts as a
    // failure.
    auto saveOften = [&failures](BellwynMixer& mixer, int volume) {
        for (int i = 0; i < 200; ++i) {
            mixer.SetTrackVolume(3, volume);
            try {
                mixer.SaveToFile();
            } catch (const MixerIoError&) {
                ++failures;
            }
        }
    };
    std::thread a(saveOften, std::ref(one), 11);
    std::thread b(saveOften, std::ref(other), 22);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Leftovers(), std::vector<std::string>());
    ActiveSongNumber again("1");
    BellwynMixer reread(again, PianoShow(), Player());
    // The last save to finish wins, so the file holds one of the two volumes.
    EXPECT_TRUE(reread.GetTrackVolume(3) == 11 || reread.GetTrackVolume(3) == 22);
}

TEST_F(MixerFileTest, FileGoesToTheShowFolderOfCreation)
{
    const auto otherFolder = folder_ / "other_show";
    std::filesystem::create_directory(otherFolder);
    {
        ActiveSongNumber active("1");
        BellwynMixer mixer(active, PianoShow(), Player());
        // Changing the show folder after creation does not move where the destroy writes.
        directories.SetShowDirectory(otherFolder.string());
    }
    EXPECT_TRUE(Exists("mixersettings"));
    EXPECT_FALSE(std::filesystem::exists(otherFolder / "mixersettings"));
}

TEST_F(MixerFileTest, NoShowFolderMeansNoFile)
{
    directories.SetShowDirectory("");
    const auto cwd = std::filesystem::current_path();
    // The working directory is the test folder, so a relative "mixersettings" would show up there.
    // The captured standard error is thrown away.
    std::filesystem::current_path(folder_);
    testing::internal::CaptureStderr();
    CreateAndDestroy(PianoShow());
    testing::internal::GetCapturedStderr();
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(Exists("mixersettings"));
}

TEST_F(MixerFileTest, SelfTestsPassOnTheDemoShow)
{
    // An empty MIVO_DEMO_SHOW_DIR means no demo show was built in.
    if (std::string(MIVO_DEMO_SHOW_DIR).empty()) {
        GTEST_SKIP() << "no demo show in this build";
    }
    const auto show = mivo_midi::ShowDataReader::Read(MIVO_DEMO_SHOW_DIR);
    ASSERT_FALSE(show.GetSongs().empty());
    const std::string first = show.GetSongs().begin()->first;
    {
        ActiveSongNumber active(first);
        BellwynMixer mixer(active, show, Player());
        EXPECT_NO_THROW(mixer.TestSerialization());
        ASSERT_FALSE(mixer.GetTrackNamesByTrackId().empty());
        // Sets volume 17 on the first track by id, for the next mixer to read back.
        mixer.SetTrackVolume(mixer.GetTrackNamesByTrackId().begin()->first, 17);
    }
    const std::string saved = ReadFile();
    {
        ActiveSongNumber active(first);
        BellwynMixer mixer(active, show, Player());
        EXPECT_EQ(mixer.GetTrackVolume(mixer.GetTrackNamesByTrackId().begin()->first), 17);
        EXPECT_NO_THROW(mixer.TestSerialization());
    }
    // The second mixer's destroy writes the same bytes it loaded.
    EXPECT_EQ(ReadFile(), saved);
}

} // namespace
