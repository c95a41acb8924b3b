// The handle's changelog: edits reach playback, saves reload, and changelog
// files that cannot be used are refused with the right errors.

#include "FileSystemFaults.h"
#include "InterfaceTestShow.h"

#include <kit/Exceptions.h>
#include <kit/Path.h>
#include <mivo_core/CL/ChangeLogVersionError.h>
#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/EditorError.h>
#include <mivo_core/mivo_ext/ActiveChangeLog.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_player_core/SaveRefusedError.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <iterator>
#include <string>
#include <vector>

using namespace interface_test;

namespace {

// Writes the text as given with no newline added; the temporary stream closes at the end of the
// statement.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The user's umask while it lives.
struct UmaskFor {
    // umask returns the mask it replaces, which the destructor puts back.
    explicit UmaskFor(mode_t mask)
        : before(::umask(mask))
    {
    }
    ~UmaskFor() { ::umask(before); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;
    mode_t before;
};

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(InterfaceChangeLog, ACutAddedThroughTheEditorIsHeardAfterTheReload)
{
    TempFolder temp;
    const std::string folder = CopyDemoShow(temp);
    if (folder.empty()) {
        GTEST_SKIP() << "this build has no demo show";
    }
    const mivo_midi::ShowData show = mivo_midi::ShowDataReader::Read(folder);
    auto player = MakePlayer(folder);
    player->LoadSong("2A");
    // The tracks the mixer lets sound (it mutes the vocal tracks at first).
    std::set<unsigned short> voices;
    // Counts only the tracks the mixer leaves unmuted, so before and after compare the notes
    // actually heard.
    for (unsigned short id : VoiceTrackIds(show, "2A")) {
        if (!player->GetTrackIsMuted(id)) {
            voices.insert(id);
        }
    }
    ASSERT_FALSE(voices.empty());
    const std::vector<int> before = PlaySongToEnd(*player, voices);
    ASSERT_FALSE(before.empty());

    // Bars 3 and 4 of 4/4 at 480 ticks per quarter.
    const unsigned int cutStart = 2 * 1920;
    // One bar of 4/4 at 480 ticks a quarter is 1920 ticks, so the cut spans ticks 3840..7680.
    const unsigned int cutEnd = 4 * 1920;
    CL::Editor* editor = player->GetChangeLogEditor();
    editor->SelectSongLogForEditing("2A");
    // The editor changes only the changelog; playback still follows the edits it read before,
    // hence the unchanged count next.
    editor->AddEvent(CL::Cut(cutStart, cutEnd, "", 0));
    // Unheard until the player reads the edits again.
    EXPECT_EQ(PlaySongToEnd(*player, voices).size(), before.size());

    // Rereads the edits, and from then on the cut bars are skipped.
    player->LoadNewChangeLog();
    const std::vector<int> after = PlaySongToEnd(*player, voices);
    const int cutNotes = NotesBetween(show, "2A", voices, cutStart, cutEnd);
    ASSERT_GT(cutNotes, 0);
    // The notes lost must equal the note-ons the song data holds in [cutStart, cutEnd) on the same
    // tracks.
    EXPECT_EQ(after.size(), before.size() - static_cast<std::size_t>(cutNotes));
    player->Shutdown();
}

class SmallShow : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder and a small show of its own, with no changelog.
    void SetUp() override { folder = WriteSmallShow(temp); }

    TempFolder temp;
    std::string folder;
};

TEST_F(SmallShow, WithoutAChangeLogStartsAnEmptyOneThatTheFirstSaveNames)
{
    auto player = MakePlayer(folder);
    // With no changelog yet there is no file name and the version is 0.0.
    EXPECT_EQ(player->GetChangelogFilename(), "");
    EXPECT_EQ(player->GetLogVersion(), "0.0");
    player->GetChangeLogEditor()->SelectSongLogForEditing("1");
    player->GetChangeLogEditor()->AddEvent(CL::Cut(1920, 3840, "CUT2", 0));

    // The first save builds the file name from the show name and the version given, here 0.1.
    const std::string name = player->SaveChangelog(0, 1);
    EXPECT_EQ(name, "Small Show-0.1.logdata");
    EXPECT_EQ(player->GetChangelogFilename(), name);
    EXPECT_EQ(player->GetLogVersion(), "0.1");
    player.reset();

    // The next player of the show opens the newest file, with the edit in it.
    player = MakePlayer(folder);
    // A new player of the same folder picks up the saved file, and the cut with its id.
    EXPECT_EQ(player->GetChangelogFilename(), name);
    const CL::SongLog& log = player->GetSongLog();
    ASSERT_EQ(log.GetCuts().size(), 1u);
    EXPECT_EQ(log.GetCuts().front()->EventId(), "CUT2");
    // Saving again writes the name of the new version.
    EXPECT_EQ(player->SaveChangelog(0, 2), "Small Show-0.2.logdata");
}

// A copy for elsewhere (what a share sends) leaves the show folder and the
// changelog in use as they were, also for a changelog never saved.
TEST_F(SmallShow, ACopyOfTheChangeLogElsewhereChangesNothingHere)
{
    TempFolder elsewhere;
    auto player = MakePlayer(folder);
    player->GetChangeLogEditor()->SelectSongLogForEditing("1");
    player->GetChangeLogEditor()->AddEvent(CL::Cut(1920, 3840, "CUT2", 0));
    // The copy carries version 4.0, but the player keeps its own file name (none yet) and 0.0.
    const std::string copy = player->SaveChangelogCopy(elsewhere.Path(), 4, 0);
    EXPECT_EQ(copy, "Small Show-4.0.logdata");
    EXPECT_EQ(player->GetChangelogFilename(), "");
    EXPECT_EQ(player->GetLogVersion(), "0.0");
    EXPECT_FALSE(std::filesystem::exists(kit::path::Join(folder, copy)));
    // Read back from the other folder to confirm the cut went into the copy.
    const CL::ChangeLog written(kit::path::Join(elsewhere.Path(), copy), {});
    EXPECT_EQ(written.GetVersion(), cmn::MIVOVersion(4, 0));
    ASSERT_NE(written.FindSongLog("1"), nullptr);
    EXPECT_EQ(written.FindSongLog("1")->GetCuts().size(), 1u);

    // After a real save, a copy still leaves the file name and version in use unchanged.
    const std::string saved = player->SaveChangelog(1, 2);
    EXPECT_EQ(player->SaveChangelogCopy(elsewhere.Path(), 5, 0), "Small Show-5.0.logdata");
    EXPECT_EQ(player->GetChangelogFilename(), saved);
    EXPECT_EQ(player->GetLogVersion(), "1.2");
}

// A version made private by its owner: a version saved after it, and one
// written from the edits of some moment (a Share's), are private too, whatever
// the user's umask gives a new file.
TEST_F(SmallShow, EveryNewVersionIsAsPrivateAsTheOneInUse)
{
    {
        auto team = MakePlayer(folder);
        // Version 1.0 is saved by another player; its permissions are then narrowed to the owner.
        team->SaveChangelog(1, 0);
    }
    const auto privateOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    std::filesystem::permissions(kit::path::Join(folder, "Small Show-1.0.logdata"), privateOnly);
    // Under umask 022 a new file is readable by group and others, so owner-only results show the
    // permissions follow the version in use.
    const UmaskFor usual(022);
    auto player = MakePlayer(folder);
    // A snapshot taken before the cut, later passed to SaveChangelogCopy as the edits of that
    // moment.
    const CL::ChangeLog atPress = player->GetChangeLogEditor()->GetChangeLog();
    player->GetChangeLogEditor()->SelectSongLogForEditing("1");
    player->GetChangeLogEditor()->AddEvent(CL::Cut(1920, 3840, "CUT2", 0));
    const std::string saved = player->SaveChangelog(1, 1);
    const std::string copy = player->SaveChangelogCopy(atPress, folder, 2, 0);
    const std::string elsewhere = player->SaveChangelogCopy(atPress, temp.Path(), 3, 0);
    // The saved version, the copy in the show folder and the copy elsewhere must all be
    // owner-only.
    for (const std::string& path : { kit::path::Join(folder, saved), kit::path::Join(folder, copy),
             kit::path::Join(temp.Path(), elsewhere) }) {
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all, privateOnly)
            << path;
    }
    const CL::ChangeLog written(kit::path::Join(folder, copy), {});
    EXPECT_EQ(written.GetVersion(), cmn::MIVOVersion(2, 0));
    const CL::SongLog* song = written.FindSongLog("1");
    // The copy is of the snapshot, so song 1 has either no log or no cuts.
    EXPECT_TRUE(song == nullptr || song->GetCuts().empty());
}

TEST_F(SmallShow, OpensTheChangeLogOfTheHighestVersionByName)
{
    {
        auto player = MakePlayer(folder);
        // Versions 2.3, 2.10 and 1.40 are saved, and the attacca set before the 2.10 save shows
        // which file opens.
        player->SaveChangelog(2, 3);
        player->GetChangeLogEditor()->SetAttacca("1", 1);
        player->SaveChangelog(2, 10);
        player->GetChangeLogEditor()->SetAttacca("1", 0);
        player->SaveChangelog(1, 40);
    }
    auto player = MakePlayer(folder);
    // 2.10 wins over 2.3, so minors compare as numbers and not as text, and 1.40 loses on its
    // major.
    EXPECT_EQ(player->GetChangelogFilename(), "Small Show-2.10.logdata");
    EXPECT_EQ(player->GetAttacca("1"), 1);
}

TEST_F(SmallShow, SwitchesToAnotherChangeLogOfTheShowByItsBareName)
{
    auto player = MakePlayer(folder);
    player->GetChangeLogEditor()->SetAttacca("2", 1);
    const std::string first = player->SaveChangelog(1, 0);
    player->GetChangeLogEditor()->SetAttacca("2", 2);
    player->SaveChangelog(1, 1);

    // A bare file name of the show folder switches to that file and brings back its attacca of 1.
    player->SetChangelogFilename(first);
    EXPECT_EQ(player->GetChangelogFilename(), first);
    EXPECT_EQ(player->GetAttacca("2"), 1);

    // Names from outside never reach beyond the show folder.
    for (const std::string bad : { "../elsewhere-1.0.logdata", "/tmp/x-1.0.logdata", "sub/x-1.0.logdata",
             ".hidden-1.0.logdata", "notes.txt", ".logdata", "" }) {
        // The name appears in any failure message; parent paths, absolute and nested paths, hidden
        // names, other extensions and the empty name must all throw invalid_argument.
        SCOPED_TRACE(bad);
        EXPECT_THROW(player->SetChangelogFilename(bad), std::invalid_argument);
    }
    // A valid name of a missing file throws an IO error instead, and the file in use stays.
    EXPECT_THROW(player->SetChangelogFilename("missing-9.9.logdata"), kit::IoError);
    EXPECT_EQ(player->GetChangelogFilename(), first);
}

// A damaged newest changelog does not keep the show from opening: the newest
// that reads plays, the damaged ones are named and stay as they are.
TEST_F(SmallShow, TheNewestChangeLogThatReadsOpens)
{
    std::string good;
    {
        auto player = MakePlayer(folder);
        good = player->SaveChangelog(1, 0);
    }
    const std::string broken = "Small Show-2.0.logdata";
    // The start of a changelog cut off mid-object, which must be reported as damaged; the 3.0 file
    // is plain text.
    const std::string cut = "{\"dataVersion\": 1, \"version\": ";
    WriteText(kit::path::Join(folder, broken), cut);
    const std::string unreadable = "Small Show-3.0.logdata";
    WriteText(kit::path::Join(folder, unreadable), "not a changelog");
    {
        auto player = MakePlayer(folder);
        EXPECT_EQ(player->GetChangelogFilename(), good);
        EXPECT_EQ(player->GetLogVersion(), "1.0");
        const auto& unread = player->GetUnreadChangeLogs();
        // Both files above the good one are listed, the higher version first.
        ASSERT_EQ(unread.size(), 2u);
        EXPECT_EQ(unread[0].fileName, unreadable);
        EXPECT_EQ(unread[1].fileName, broken);
        EXPECT_NE(unread[1].reason.find("\"" + broken + "\" cannot be read: it is damaged or incomplete"),
            std::string::npos)
            << unread[1].reason;
        // Loading the damaged file by name throws ChangeLogVersionError and leaves the changelog
        // in use as it was.
        EXPECT_THROW(player->SetChangelogFilename(broken), CL::ChangeLogVersionError);
        EXPECT_EQ(player->GetChangelogFilename(), good) << "the changelog in use stays";
    }
    EXPECT_EQ(ReadFileText(kit::path::Join(folder, broken)), cut) << "the damaged file is left as it was";

    // None reads: the show opens without edits.
    std::filesystem::remove(kit::path::Join(folder, good));
    auto player = MakePlayer(folder);
    EXPECT_EQ(player->GetChangelogFilename(), "");
    EXPECT_EQ(player->GetLogVersion(), "0.0");
    EXPECT_EQ(player->GetUnreadChangeLogs().size(), 2u);
}

// The newest version on a disk that fails to read it when the show opens:
// no save or share copy writes a version after it, and the edits are kept in a
// file of their own (one per session, replaced by the session's later tries).
// Once it reads again the next player opens it; the kept edits, opened on it,
// are saved as the version after it and their file goes.
TEST_F(SmallShow, NoVersionIsSavedAfterOneThatCouldNotBeRead)
{
    if (!fs_faults::Loaded()) {
        GTEST_SKIP() << "the file system fault library is not preloaded (LD_PRELOAD)";
    }
    const std::string older = "Small Show-1.0.logdata";
    const std::string newest = "Small Show-2.0.logdata";
    {
        auto team = MakePlayer(folder);
        team->SaveChangelog(1, 0);
        team->GetChangeLogEditor()->SelectSongLogForEditing("1");
        team->GetChangeLogEditor()->AddEvent(CL::Cut(1920, 3840, "TEAM", 0));
        // Version 2.0 holds the cut TEAM; its bytes are kept to check later that nothing rewrote
        // it.
        team->SaveChangelog(2, 0);
    }
    const std::string teams = ReadFileText(kit::path::Join(folder, newest));
    const std::string kept = "Unsaved edits 1.kept";
    {
        // Reads of 2.0 are made to fail while this player opens, so it falls back to 1.0.
        fs_faults::FailReadsOf(newest.c_str(), 0);
        auto player = MakePlayer(folder);
        fs_faults::FailReadsOf("");
        EXPECT_EQ(player->GetChangelogFilename(), older);
        ASSERT_EQ(player->GetUnreadChangeLogs().size(), 1u);
        // Not damaged: the file failed to read, unlike the broken file of the test before.
        EXPECT_FALSE(player->GetUnreadChangeLogs().front().damaged);
        player->GetChangeLogEditor()->SelectSongLogForEditing("1");
        player->GetChangeLogEditor()->AddEvent(CL::Cut(5760, 7680, "MINE", 0));
        try {
            // The refusal names the unread version and the kept-edits file where the edits went.
            player->SaveChangelog(1, 1);
            FAIL() << "a version was saved after one that could not be read";
        } catch (const SaveRefusedError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("version 2.0 could not be read"), std::string::npos) << text;
            EXPECT_NE(text.find("\"" + kept + "\""), std::string::npos) << text;
        }
        // Every write above the unread version is refused: a later major, a copy elsewhere, and a
        // snapshot copy into the show folder.
        EXPECT_THROW(player->SaveChangelog(3, 0), SaveRefusedError);
        EXPECT_THROW(player->SaveChangelogCopy(temp.Path(), 3, 0), SaveRefusedError);
        EXPECT_THROW(player->SaveChangelogCopy(player->GetChangeLogEditor()->GetChangeLog(), folder, 3, 0),
            SaveRefusedError);
        EXPECT_EQ(player->GetChangelogFilename(), older);
        EXPECT_EQ(player->GetLogVersion(), "1.0");
        // Several refusals still leave one kept file, because tries in the same session replace
        // it.
        EXPECT_EQ(player->GetKeptEditsFiles(), std::vector<std::string>({ kept }));
        const CL::ChangeLog keptEdits(kit::path::Join(folder, kept), {});
        EXPECT_EQ(keptEdits.FindSongLog("1")->GetEvents().size(), 1u);
        EXPECT_EQ(player->GetKeptEditsFileInUse(), kept);
        EXPECT_TRUE(player->KeptEditsFileHoldsEdits());
        // An edit since is in no file; kept again, it is.
        player->GetChangeLogEditor()->AddEvent(CL::Cut(9600, 11520, "LATER", 0));
        // After a later edit the kept file falls behind the editor until the next refused save
        // writes it again.
        EXPECT_FALSE(player->KeptEditsFileHoldsEdits());
        EXPECT_THROW(player->SaveChangelog(1, 1), SaveRefusedError);
        EXPECT_EQ(player->GetKeptEditsFiles(), std::vector<std::string>({ kept }));
        EXPECT_TRUE(player->KeptEditsFileHoldsEdits());
    }
    // None of the refused versions exists, and 2.0 is still byte for byte the team's file.
    EXPECT_FALSE(std::filesystem::exists(kit::path::Join(folder, "Small Show-1.1.logdata")));
    EXPECT_FALSE(std::filesystem::exists(kit::path::Join(folder, "Small Show-3.0.logdata")));
    EXPECT_FALSE(std::filesystem::exists(kit::path::Join(temp.Path(), "Small Show-3.0.logdata")));
    EXPECT_EQ(ReadFileText(kit::path::Join(folder, newest)), teams);

    auto player = MakePlayer(folder);
    // With reads working again, the next player opens 2.0 with nothing unread and no kept file in
    // use.
    EXPECT_EQ(player->GetChangelogFilename(), newest);
    EXPECT_TRUE(player->GetUnreadChangeLogs().empty());
    EXPECT_TRUE(player->GetKeptEditsFileInUse().empty());
    EXPECT_FALSE(player->KeptEditsFileHoldsEdits());
    // Only kept-edits names are accepted: a changelog name or a path outside the folder throws.
    EXPECT_THROW(player->OpenKeptEdits("Small Show-1.0.logdata"), std::invalid_argument);
    EXPECT_THROW(player->OpenKeptEdits("../" + kept), std::invalid_argument);
    // Opening the kept edits on top of 2.0 puts MINE ahead of TEAM, and the version stays 2.0.
    player->OpenKeptEdits(kept);
    EXPECT_EQ(player->GetChangelogFilename(), newest);
    EXPECT_EQ(player->GetLogVersion(), "2.0");
    EXPECT_TRUE(player->KeptEditsFileHoldsEdits());
    const auto events = player->GetChangeLogEditor()->GetChangeLog().FindSongLog("1")->GetEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.front()->EventId(), "MINE");
    // Saving them as 2.1 removes the kept file, and 2.0 stays untouched.
    EXPECT_EQ(player->SaveChangelog(2, 1), "Small Show-2.1.logdata");
    EXPECT_TRUE(player->GetKeptEditsFiles().empty());
    EXPECT_FALSE(player->KeptEditsFileHoldsEdits());
    EXPECT_EQ(ReadFileText(kit::path::Join(folder, newest)), teams);
}

// Read once the disk gives it (loaded by name), a version no longer stands
// unread above the one in use: saves go on after it.
TEST_F(SmallShow, AVersionReadLaterNoLongerHoldsSavesBack)
{
    if (!fs_faults::Loaded()) {
        GTEST_SKIP() << "the file system fault library is not preloaded (LD_PRELOAD)";
    }
    {
        auto team = MakePlayer(folder);
        team->SaveChangelog(1, 0);
    }
    // 1.0 fails to read at open, so the player starts at 0.0 and then refuses to save 0.1 below
    // the unread 1.0.
    fs_faults::FailReadsOf("Small Show-1.0.logdata", 0);
    auto player = MakePlayer(folder);
    fs_faults::FailReadsOf("");
    EXPECT_EQ(player->GetLogVersion(), "0.0");
    EXPECT_THROW(player->SaveChangelog(0, 1), SaveRefusedError);
    // Loading 1.0 by name reads it and clears the unread list, and after that 1.1 saves.
    player->SetChangelogFilename("Small Show-1.0.logdata");
    EXPECT_TRUE(player->GetUnreadChangeLogs().empty());
    EXPECT_EQ(player->SaveChangelog(1, 1), "Small Show-1.1.logdata");
    // The kept file was the edits of the session before the load: it stays.
    EXPECT_EQ(player->GetKeptEditsFiles(), std::vector<std::string>({ "Unsaved edits 1.kept" }));
}

TEST_F(SmallShow, BadShowFoldersAreRefusedWithASentence)
{
    const std::string missing = kit::path::Join(temp.Path(), "no such show");
    try {
        // The error text must name the missing folder.
        MakePlayer(missing);
        FAIL() << "a missing show folder was accepted";
    } catch (const kit::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("no such show"), std::string::npos) << e.what();
    }
    // A show.json cut off inside its songs array also fails the open with IoError, as does an
    // empty path.
    WriteText(kit::path::Join(folder, "show.json"), "{\"formatVersion\": 1, \"songs\": [");
    EXPECT_THROW(MakePlayer(folder), kit::IoError);
    EXPECT_THROW(MakePlayer(""), kit::IoError);
}

TEST_F(SmallShow, ReadOnlyChangeLogPlaysButRefusesChanges)
{
    // A changelog with dataVersion 99 opens read-only: it plays, but saves, copies and attacca
    // changes throw EditorError.
    WriteText(kit::path::Join(folder, "Newer-3.0.logdata"),
        "{\"dataVersion\": 99, \"version\": {\"major\": 3, \"minor\": 0}, \"songs\": []}");
    auto player = MakePlayer(folder);
    EXPECT_TRUE(player->GetChangeLogEditor()->ChangelogIsReadOnly());
    EXPECT_THROW(player->SaveChangelog(3, 1), CL::EditorError);
    EXPECT_THROW(player->SaveChangelogCopy(temp.Path(), 4, 0), CL::EditorError);
    EXPECT_THROW(player->SetAttacca("1", 1), CL::EditorError);
    // A major of 70000 throws out_of_range and not EditorError, so that range check comes before
    // the read-only one.
    EXPECT_THROW(player->SaveChangelog(70000, 0), std::out_of_range);
}

TEST_F(SmallShow, OutputPathsAndDestinationsAreTheChangeLogs)
{
    auto player = MakePlayer(folder);
    // Adding and removing go by the path's key, "left".
    player->onAddOutputhPath(CL::OutputPath("left", "Stage left", ""));
    EXPECT_EQ(player->GetOutputPathMap().count("left"), 1u);
    player->onRemoveOutputhPath(CL::OutputPath("left", "Stage left", ""));
    EXPECT_TRUE(player->GetOutputPathMap().empty());

    // Networks set through the editor are read back by id, and an unknown id throws out_of_range.
    player->GetChangeLogEditor()->UpdateNetworks(
        { CL::NetworkPath("Desk", "NETWORK0", "127.0.0.1", 53000, false) });
    EXPECT_EQ(player->GetNetwork("NETWORK0").Port, 53000);
    EXPECT_THROW(player->GetNetwork("NETWORK1"), std::out_of_range);
}

TEST_F(SmallShow, DroppingThePlayerLeavesNoChangeLogActive)
{
    auto player = MakePlayer(folder);
    // While a player lives a shared active changelog can be made; once the player is gone the same
    // throws kit::RuntimeError.
    EXPECT_NO_THROW(mivo_ext::ActiveChangeLogShared {});
    player.reset();
    EXPECT_THROW(mivo_ext::ActiveChangeLogShared {}, kit::RuntimeError);
}

} // namespace
