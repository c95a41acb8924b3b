// A changelog file's header read on its own: what a list of versions shows
// without loading the versions.
#include "ChangeLogTestSupport.h"
#include "ChangelogRefusals.h"

#include <kit/Exceptions.h>
#include <mivo_core/CL/ChangeLogHeader.h>
#include <mivo_core/CL/ChangeLogVersionError.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Marker.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>

#include <sys/stat.h>

using namespace changelog_test;

namespace {

// A saved changelog with some edits; its text.
std::string SavedText(const TempFolder& folder, cmn::MIVOVersion version)
{
    // One song log "1" with 200 markers at ticks 0 to 1990, so the saved text has a long songs
    // body after its header. The test at 75 opens the result as "Saved-3.12.logdata".
    CL::Editor editor;
    editor.SelectSongLogForEditing("1");
    for (int i = 0; i < 200; ++i) {
        editor.AddEvent(CL::Marker(static_cast<std::uint32_t>(i * 10), "M" + std::to_string(i), "Verse"));
    }
    return ReadText(folder.File(editor.SaveAs(folder.path().string(), "Saved", version)));
}

// The full reader's sentence for a file, or nothing when it reads.
std::optional<std::string> FullReadFailure(const std::string& path)
{
    // Any std::exception counts as a refusal, and its what() text is kept so that the tests can
    // compare sentences word for word between readers.
    try {
        CL::ChangeLog changelog(path, {});
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

// Returns nothing when the header read succeeds, even if the file is damaged after the header.
std::optional<std::string> HeaderReadFailure(const std::string& path)
{
    try {
        CL::ChangeLogHeaderReader::ReadFile(path);
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

// ReadFile and CheckFile poll this callback to learn whether to stop. Returning false lets them
// read to the end.
const std::function<bool()> kNeverStop = [] { return false; };

// The whole-file check, never stopped. Returns the what() text of whatever it throws.
std::optional<std::string> CheckFailure(const std::string& path)
{
    try {
        CL::ChangeLogHeaderReader::CheckFile(path, kNeverStop);
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

} // namespace

// The file comes from the Editor, so its data format must equal the current kDataFormatVersion.
TEST(ChangeLogHeader, SaysWhatTheFullReadSays)
{
    TempFolder folder;
    SavedText(folder, { 3, 12 });
    const std::string path = folder.File("Saved-3.12.logdata");
    const CL::ChangeLog full(path, {});
    const CL::ChangeLogHeader header = CL::ChangeLogHeaderReader::ReadFile(path);
    EXPECT_EQ(header.version, full.GetVersion());
    EXPECT_EQ(header.modificationTime, full.GetModificationTime());
    EXPECT_EQ(header.dataFormatVersion, CL::ChangeLog::kDataFormatVersion);
    // CheckFile returns an empty optional only when stopped. Since kNeverStop never stops it, an
    // intact file must give a value.
    const auto checked = CL::ChangeLogHeaderReader::CheckFile(path, kNeverStop);
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(checked->version, full.GetVersion());
}

// The header is read and the rest is not: a file whose songs are garbage after
// an intact header lists; the whole-file check finds the damage, with the same
// sentence as a load.
TEST(ChangeLogHeader, StopsAfterTheHeaderAndTheCheckReadsOn)
{
    TempFolder folder;
    const std::string good = SavedText(folder, { 1, 2 });
    struct Case {
        const char* name;
        std::string content;
    };
    // The byte counts are 3 << 20 (3 MiB) of 0x01 and 16 << 20 (16 MiB) of 't' inside an unknown
    // member. The full load refuses all four cases, yet each header still gives version 1.2. For
    // the half-cut text this holds because the saved header comes before its songs.
    const std::vector<Case> cases = {
        { "cut to half its length", good.substr(0, good.size() / 2) },
        { "garbage after the header",
            R"({"dataVersion": 1, "version": {"major": 1, "minor": 2}, "modified": 7, "songs": )"
                + std::string(3 << 20, '\x01') },
        { "trailing text", good + "}" },
        { "a text longer than a load reads",
            R"({"dataVersion": 1, "version": {"major": 1, "minor": 2}, "modified": 7, "later": ")"
                + std::string(16 << 20, 't') + "\"}" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is rewritten for every case.
        const std::string path = folder.File("Cut-1.2.logdata");
        WriteText(path, c.content);
        EXPECT_EQ(CL::ChangeLogHeaderReader::ReadFile(path).version, cmn::MIVOVersion(1, 2));
        const std::optional<std::string> full = FullReadFailure(path);
        ASSERT_TRUE(full.has_value());
        // The check must throw ChangeLogVersionError in particular: another type escapes this
        // catch and fails the test, and no throw at all reaches ADD_FAILURE.
        try {
            CL::ChangeLogHeaderReader::CheckFile(path, kNeverStop);
            ADD_FAILURE() << "the damage was not found";
        } catch (const CL::ChangeLogVersionError& e) {
            EXPECT_EQ(std::string(e.what()), *full);
        }
    }
}

// Where the file puts its header members does not matter; a missing
// "modified" (0) is known only at the end.
TEST(ChangeLogHeader, MembersAfterTheSongsOrMissingAreReadRight)
{
    TempFolder folder;
    // One song with one event, spliced into every case so that the songs come before, between or
    // after the header members.
    const std::string songs
        = R"("songs": [{"number": "1", "events": [{"code": "E", "id": "M", "start": 5, "text": "x"}]}])";
    struct Case {
        const char* name;
        std::string content;
        cmn::MIVOVersion version;
        std::uint32_t modified;
    };
    // In the first case the members follow the songs, and minor comes before major. In the second,
    // a missing "modified" reads as 0. In the third, a repeated "major" and a second top-level
    // "version" lose to the first of each (1.1, not 9 or 8.8). In the last, "version" inside "x"
    // and "major" inside an array are passed over, because only the top-level members count.
    const std::vector<Case> cases = {
        { "after the songs",
            "{" + songs + R"(, "modified": 99, "version": {"minor": 4, "major": 2}, "dataVersion": 1})",
            { 2, 4 }, 99 },
        { "no modification time", R"({"dataVersion": 1, "version": {"major": 5, "minor": 0}, )" + songs + "}",
            { 5, 0 }, 0 },
        { "the first of a name counts",
            R"({"dataVersion": 1, "version": {"major": 1, "minor": 1, "major": 9}, "modified": 3, )"
            R"("version": {"major": 8, "minor": 8}})",
            { 1, 1 }, 3 },
        { "unknown members and nesting",
            R"({"x": {"version": {"major": 7}}, "dataVersion": 1, )"
            R"("version": {"y": [1, {"major": 3}], "major": 6, "minor": 6}, "modified": 1})",
            { 6, 6 }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("Any-1.0.logdata");
        WriteText(path, c.content);
        const CL::ChangeLogHeader header = CL::ChangeLogHeaderReader::ReadFile(path);
        EXPECT_EQ(header.version, c.version);
        EXPECT_EQ(header.modificationTime, c.modified);
        // The full load must agree with the header on every case.
        const CL::ChangeLog full(path, {});
        EXPECT_EQ(full.GetVersion(), c.version);
        EXPECT_EQ(full.GetModificationTime(), c.modified);
    }
}

// Faults of the header itself are refused as a load refuses them, word for word.
TEST(ChangeLogHeader, HeaderFaultsAreRefusedAsALoadRefusesThem)
{
    TempFolder folder;
    // Includes an empty file, non-object roots and 17 bytes with embedded NULs, whose length is
    // given so that the NULs stay. Also a text cut inside a name, a missing or non-integer or zero
    // dataVersion, a missing or malformed version, and major 65536, just past 16 bits. Then come
    // modified 4294967296 (2^32) and 1.8e308, both past 32 bits, a newer dataVersion with a
    // missing minor, and an invalid UTF-8 byte 0xff after a complete header.
    const std::vector<std::string> contents = {
        "",
        "[1, 2, 3]",
        "7",
        std::string("\x89PNG\r\n\x1a\n\0\0garbage", 17),
        R"({"dataVersion": 1, "vers)",
        R"({"version": {"major": 1, "minor": 0}})",
        R"({"dataVersion": "1", "version": {"major": 1, "minor": 0}})",
        R"({"dataVersion": 0, "version": {"major": 1, "minor": 0}})",
        R"({"dataVersion": 1.0, "version": {"major": 1, "minor": 0}})",
        R"({"dataVersion": 1})",
        R"({"dataVersion": 1, "version": [1, 0]})",
        R"({"dataVersion": 1, "version": {"minor": 0}})",
        R"({"dataVersion": 1, "version": {"major": 65536, "minor": 0}})",
        R"({"dataVersion": 1, "version": {"major": 1, "minor": -1}})",
        R"({"dataVersion": 1, "version": {"major": 1, "minor": {"x": 1}}})",
        R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, "modified": 4294967296})",
        R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, "modified": 1.8e308})",
        R"({"dataVersion": 2, "version": {"major": 1}, "modified": 1})",
        "{\"dataVersion\": 1, \"version\": {\"major\": 1, \"minor\": 0}, \"modified\": 1, \"x\": \"\xff\"}",
    };
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        const std::string path = folder.File("Bad-1.0.logdata");
        WriteText(path, content);
        const std::optional<std::string> full = FullReadFailure(path);
        ASSERT_TRUE(full.has_value());
        // Catches any std::exception, so that a refusal of another type still shows up as a
        // differing sentence.
        std::optional<std::string> checked;
        try {
            CL::ChangeLogHeaderReader::CheckFile(path, kNeverStop);
        } catch (const std::exception& e) {
            checked = e.what();
        }
        EXPECT_EQ(checked, full);
        // Read alone, the header is refused unless its fault lies after it.
        const std::optional<std::string> header = HeaderReadFailure(path);
        // Where the header read refuses, it uses the load's sentence. Where it accepts, the
        // content must be the one with the 0xff byte, whose fault lies past a complete header.
        if (header) {
            EXPECT_EQ(*header, *full);
        } else {
            EXPECT_NE(content.find("\"x\": \""), std::string::npos)
                << "only the last case ends after its header";
        }
    }
    // A missing file and a named pipe are refused as I/O errors, not as version errors.
    EXPECT_THROW(CL::ChangeLogHeaderReader::ReadFile(folder.File("missing-1.0.logdata")), kit::IoError);
    // mkfifo makes a named pipe with mode 0600. The ASSERT ends the test if it cannot be made.
    ASSERT_EQ(::mkfifo(folder.File("Pipe-1.0.logdata").c_str(), 0600), 0);
    EXPECT_THROW(CL::ChangeLogHeaderReader::ReadFile(folder.File("Pipe-1.0.logdata")), kit::IoError);
}

// A newer data format is no damage: its header reads, and so does the file.
TEST(ChangeLogHeader, ANewerDataFormatReads)
{
    // dataVersion 7 and the unknown "future" member do not stop the header read or the check. The
    // header reports the 7 as written.
    TempFolder folder;
    const std::string path = folder.File("New-4.0.logdata");
    WriteText(
        path, R"({"dataVersion": 7, "version": {"major": 4, "minor": 0}, "modified": 5, "future": [1]})");
    const CL::ChangeLogHeader header = CL::ChangeLogHeaderReader::ReadFile(path);
    EXPECT_EQ(header.dataFormatVersion, 7);
    EXPECT_EQ(header.version, cmn::MIVOVersion(4, 0));
    EXPECT_TRUE(CL::ChangeLogHeaderReader::CheckFile(path, kNeverStop).has_value());
}

TEST(ChangeLogHeader, TheCheckStopsWhenAsked)
{
    TempFolder folder;
    // About 200,000 bytes of "1," after a complete header, so the check has plenty left to read
    // when asked to stop.
    std::string content = R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, "modified": 1, "x": [)";
    for (int i = 0; i < 100000; ++i) {
        content += "1,";
    }
    content += "1]}";
    const std::string path = folder.File("Long-1.0.logdata");
    WriteText(path, content);
    std::atomic<int> asked { 0 };
    const auto stopAtOnce = [&asked] {
        ++asked;
        return true;
    };
    // A stop is no refusal: CheckFile returns an empty optional without throwing. It asks once and
    // stops at the first true.
    EXPECT_FALSE(CL::ChangeLogHeaderReader::CheckFile(path, stopAtOnce).has_value());
    EXPECT_EQ(asked.load(), 1);
    // The same file checks through when never stopped, so the empty result above came from the
    // stop alone.
    EXPECT_TRUE(CL::ChangeLogHeaderReader::CheckFile(path, kNeverStop).has_value());
}

// Every kind of file a load refuses, the version list refuses too, with the
// load's sentence: at once where the header read meets the fault, else once the
// file is read through.
TEST(ChangeLogHeader, TheListRefusesWhatALoadRefusesWithItsSentence)
{
    TempFolder folder;
    // Each case supplies its content, a name and the phrase its refusal must contain. The full
    // sentence must also name the file "Bad-1.0.logdata".
    for (const mivo_test::ChangelogRefusal& c : mivo_test::ChangelogRefusals()) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("Bad-1.0.logdata");
        WriteText(path, c.content(mivo_test::RefusalHeader(0)));
        const std::optional<std::string> full = FullReadFailure(path);
        ASSERT_TRUE(full.has_value());
        EXPECT_NE(full->find("The changelog file \"Bad-1.0.logdata\" cannot be read: "), std::string::npos)
            << *full;
        EXPECT_NE(full->find(c.phrase), std::string::npos) << *full;
        const std::optional<std::string> header = HeaderReadFailure(path);
        // The check must always refuse with the load's sentence. The header read may accept when
        // the fault lies after the header, but if it refuses, its sentence must match too.
        const std::optional<std::string> checked = CheckFailure(path);
        EXPECT_EQ(checked, full);
        if (header) {
            EXPECT_EQ(*header, *full);
        }
    }
}

// A header read ends where the nesting passes its bound, whether or not the
// header is complete: a file of nothing but opening brackets after its version
// costs no more than its first piece.
TEST(ChangeLogHeader, DeepNestingEndsTheHeaderReadAtItsBound)
{
    TempFolder folder;
    const std::string path = folder.File("Deep-1.0.logdata");
    // 8 << 20 (8 MiB) of '[' after "later". The header lacks "modified", so the header read cannot
    // end before it meets the brackets.
    WriteText(path,
        R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, "later": )" + std::string(8 << 20, '['));
    const std::optional<std::string> header = HeaderReadFailure(path);
    ASSERT_TRUE(header.has_value());
    EXPECT_NE(header->find("nested more than 1000 levels deep (at byte "), std::string::npos) << *header;
    EXPECT_EQ(header, FullReadFailure(path));
    // Counts polls of the stop callback. At most one poll shows that the read did not scan the
    // megabytes past the nesting bound.
    int asked = 0;
    const std::function<bool()> counting = [&asked] {
        ++asked;
        return false;
    };
    EXPECT_THROW(CL::ChangeLogHeaderReader::ReadFile(path, counting), CL::ChangeLogVersionError);
    EXPECT_LE(asked, 1) << "the header read went on past the bound";
}

// The header read stops when asked, as the check does.
TEST(ChangeLogHeader, TheHeaderReadStopsWhenAsked)
{
    TempFolder folder;
    // No modification time: the header is complete only at the end.
    std::string content = R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, "x": [)";
    for (int i = 0; i < 100000; ++i) {
        content += "1,";
    }
    content += "1]}";
    const std::string path = folder.File("Long-1.0.logdata");
    WriteText(path, content);
    // A read told to stop at once returns an empty optional rather than a header or a throw.
    EXPECT_FALSE(CL::ChangeLogHeaderReader::ReadFile(path, [] { return true; }).has_value());
    const auto header = CL::ChangeLogHeaderReader::ReadFile(path, kNeverStop);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->version, cmn::MIVOVersion(1, 0));
}
