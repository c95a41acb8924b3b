// What a changelog file may cost the reader: members it does not know are
// skipped unbuilt wherever they stand, and the counts, nesting and lengths a
// file controls are bounded, for the writer as for the reader.

#include "ChangeLogTestSupport.h"

#include <kit/Exceptions.h>
#include <mivo_core/CL/ChangeLogVersionError.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace changelog_test;

namespace {

const std::string kHeader = R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, )";

// Texts in a changelog file are at most 16 MiB long, quotes included.
constexpr std::size_t kLongestToken = std::size_t { 16 } << 20;

// `count` small objects in a list: `[{"a": 1}, ...]`.
std::string ManyObjects(std::size_t count)
{
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) {
        text += i ? R"(, {"a": 1})" : R"({"a": 1})";
    }
    return text + "]";
}

std::string ReadError(const TempFolder& folder, const std::string& content)
{
    WriteText(folder.File("Bad-1.0.logdata"), content);
    try {
        CL::ChangeLog changelog(folder.File("Bad-1.0.logdata"), {});
    } catch (const CL::ChangeLogVersionError& e) {
        return e.what();
    }
    return "(read)";
}

// A file of every part the format has, with members a later version might add
// (`extra`, "" for none) in every object.
std::string EveryPart(const std::string& extra)
{
    const std::string x = extra.empty() ? "" : extra + ", ";
    return R"({)" + x + R"("dataVersion": 1, "version": {)" + x + R"("major": 2, "minor": 3}, "modified": 17,
        "networks": [{)"
        + x + R"("name": "Desk", "id": "N0", "address": "10.0.0.1", "port": 53000}],
        "outputPaths": [{)"
        + x + R"("id": "p1", "name": "Left"}],
        "songs": [{)"
        + x + R"("number": "1", "attacca": 1, "events": [
            {)"
        + x + R"("code": "E", "id": "M1", "start": 5, "text": "Verse"},
            {)"
        + x + R"("code": "S", "id": "O1", "start": 9, "osc": {)" + x
        + R"("message": "/go", "networkId": "N0"}},
            {)"
        + x + R"("code": "Q", "id": "S1", "start": 12, "sfx": {)" + x
        + R"("name": "Door", "volume": 0.5, "loop": true}}]}]})";
}

} // namespace

// Members this program does not know, of any type and size, change nothing of
// what is read; a member listed twice counts as first listed.
TEST(ChangeLogBounds, UnknownMembersAnywhereChangeNothing)
{
    TempFolder folder;
    WriteText(folder.File("Plain-2.3.logdata"), EveryPart(""));
    const CL::ChangeLog plain(folder.File("Plain-2.3.logdata"), {});
    ASSERT_EQ(DescribeSong(plain, "1").size(), 3u);

    const std::vector<std::string> extras = {
        R"("later": {"songs": [{"number": "9"}], "events": [{"code": "E"}], "id": "x"})",
        R"("later": [[[{"a": [1, 2.5, -3, true, null, "t"]}]]], "more": "text")",
        R"("l": )" + ManyObjects(1000),
        R"("n": )" + std::string(900, '[') + std::string(900, ']'),
        R"("t": ")" + std::string(1 << 20, 'z') + "\"",
    };
    for (const std::string& extra : extras) {
        SCOPED_TRACE(extra.substr(0, 60));
        WriteText(folder.File("Extra-2.3.logdata"), EveryPart(extra));
        const CL::ChangeLog read(folder.File("Extra-2.3.logdata"), {});
        EXPECT_TRUE(read == plain);
        EXPECT_EQ(DescribeSong(read, "1"), DescribeSong(plain, "1"));
    }

    WriteText(folder.File("Twice-1.0.logdata"),
        kHeader + R"("modified": 5, "modified": "x", "networks": [{"id": "A", "address": "a", "port": 1}],
        "networks": 7, "songs": [{"number": "1", "number": 2, "events": [
            {"code": "E", "code": 5, "id": "M", "id": [], "start": 3, "text": "a", "text": "b"}]}]})");
    const CL::ChangeLog twice(folder.File("Twice-1.0.logdata"), {});
    EXPECT_EQ(twice.GetModificationTime(), 5u);
    ASSERT_EQ(twice.GetNetworks().size(), 1u);
    EXPECT_EQ(twice.GetNetworks()[0].NetworkId, "A");
    EXPECT_EQ(DescribeSong(twice, "1"), std::vector<std::string> { "E M 3 a" });
}

// What a file controls is bounded: past a bound the file is refused with the
// reason, at it the file reads.
TEST(ChangeLogBounds, CountsNestingAndLengthsHaveBounds)
{
    TempFolder folder;
    auto songs = [](int count) {
        std::string text = kHeader + R"("songs": [)";
        for (int i = 1; i <= count; ++i) {
            text += (i > 1 ? ", " : "") + std::string(R"({"number": ")") + std::to_string(i) + "\"}";
        }
        return text + "]}";
    };
    auto nested = [](std::size_t levels) {
        // The root object is the first level.
        return kHeader + R"("later": )" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    };
    auto text
        = [](std::size_t bytes) { return kHeader + R"("later": ")" + std::string(bytes - 2, 't') + "\"}"; };
    // Escaped backslashes and quotes throughout, across every piece the file is
    // read in: `\\\"` is one backslash and one quote.
    auto escapes = [](std::size_t bytes) {
        std::string inner;
        while (inner.size() + 4 <= bytes - 2) {
            inner += R"(\\\")";
        }
        inner += std::string(bytes - 2 - inner.size(), 'e');
        return kHeader + R"("later": ")" + inner + "\"}";
    };
    auto number
        = [](std::size_t digits) { return kHeader + R"("later": 0.)" + std::string(digits - 2, '1') + "}"; };

    struct Case {
        const char* name;
        std::string content;
        const char* phrase; // null: the file reads
    };
    const std::vector<Case> cases = {
        { "10000 songs", songs(10000), nullptr },
        { "10001 songs", songs(10001), "it holds more than 10000 songs" },
        { "1000 levels", nested(1000), nullptr },
        { "1001 levels", nested(1001), "nested more than 1000 levels deep (at byte " },
        { "a text of 16 MiB", text(kLongestToken), nullptr },
        { "a longer text", text(kLongestToken + 1), "a text or number longer than 16 MiB (at byte " },
        { "escapes of 16 MiB", escapes(kLongestToken), nullptr },
        { "longer escapes", escapes(kLongestToken + 1), "a text or number longer than 16 MiB" },
        { "a longer number", number(kLongestToken + 1), "a text or number longer than 16 MiB" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string said = ReadError(folder, c.content);
        if (c.phrase == nullptr) {
            EXPECT_EQ(said, "(read)");
            continue;
        }
        EXPECT_NE(said.find("The changelog file \"Bad-1.0.logdata\" cannot be read: "), std::string::npos)
            << said;
        EXPECT_NE(said.find(c.phrase), std::string::npos) << said;
    }
}

// The file is read in pieces of 64 KiB, and whitespace is passed over in a
// piece's own buffer: a run of it ending just before, at and after a piece's
// end, or filling whole pieces, reads alike, and a fault after it is placed at
// its byte.
TEST(ChangeLogBounds, WhitespaceAcrossPiecesReads)
{
    TempFolder folder;
    constexpr std::size_t kPiece = 64 * 1024;
    const std::string head = kHeader + R"("songs": [)";
    // The song's '{' (or a stray 'x' in its place) lands at byte `at`.
    auto file = [&](std::size_t at, char first) {
        std::string blank;
        for (std::size_t i = head.size(); i < at; ++i) {
            blank += " \n\t\r"[i % 4];
        }
        std::string song = R"({"number": "7"})";
        song[0] = first;
        return head + blank + song + std::string(kPiece + 3, ' ') + "]}";
    };
    for (const std::size_t at : { kPiece - 1, kPiece, kPiece + 1, kPiece + 16, 3 * kPiece + 5 }) {
        SCOPED_TRACE(at);
        EXPECT_EQ(ReadError(folder, file(at, '{')), "(read)");
        const CL::ChangeLog read(folder.File("Bad-1.0.logdata"), {});
        EXPECT_NE(read.FindSongLog("7"), nullptr);
        const std::string said = ReadError(folder, file(at, 'x'));
        EXPECT_NE(said.find("(at byte " + std::to_string(at) + ")"), std::string::npos) << said;
    }
}

// The writer keeps to the reader's bounds: a changelog it would save past them
// is refused, so that every saved file opens again.
TEST(ChangeLogBounds, TheWriterKeepsToTheBounds)
{
    TempFolder folder;
    CL::ChangeLog songs;
    for (int i = 1; i <= 10000; ++i) {
        songs.SetAttacca(std::to_string(i), 1);
    }
    songs.WriteToFile(folder.File("Songs-1.0.logdata"));
    EXPECT_EQ(CL::ChangeLog(folder.File("Songs-1.0.logdata"), {}).GetSongLogs().size(), 10000u);
    songs.SetAttacca("10001", 1);
    EXPECT_THROW(songs.WriteToFile(folder.File("Songs-1.0.logdata")), kit::IoError);

    // A text's length counts as saved, quotes and escapes included: a control
    // character takes six bytes.
    struct Case {
        std::string text;
        bool saved;
    };
    const std::vector<Case> cases = {
        { std::string(kLongestToken - 2, 'm'), true },
        { std::string(kLongestToken - 1, 'm'), false },
        { std::string(kLongestToken / 6 + 1, '\x01'), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        CL::ChangeLog changelog;
        changelog.GetOrAddSongLog("1").Add(std::make_unique<CL::Marker>(0, "M", c.text));
        if (!c.saved) {
            EXPECT_THROW(changelog.WriteToFile(folder.File("Long-1.0.logdata")), kit::IoError);
            continue;
        }
        changelog.WriteToFile(folder.File("Long-1.0.logdata"));
        EXPECT_TRUE(CL::ChangeLog(folder.File("Long-1.0.logdata"), {}) == changelog);
    }
}

namespace {

// Reads the file with the process's address space bounded to what it has now
// and `megabytes` more; exits 0 when the read succeeded. For a child process.
[[noreturn]] void ReadWithin(const std::string& path, std::size_t megabytes)
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + (megabytes << 20);
    setrlimit(RLIMIT_AS, &limit);
    const CL::ChangeLog changelog(path, {});
    std::_Exit(changelog.FindSongLog("1") != nullptr ? 0 : 2);
}

} // namespace

// Ignored members cost nothing per object: 400,000 of them (a 3 MB file) read
// within 32 MB, once at 512 bytes each.
TEST(ChangeLogBounds, IgnoredObjectsAreNotKept)
{
    TempFolder folder;
    const std::string objects = ManyObjects(100000);
    WriteText(folder.File("Junk-1.0.logdata"),
        kHeader + R"("junk": )" + objects + R"(, "songs": [{"number": "1", "junk": )" + objects
            + R"(, "events": [{"code": "S", "id": "O", "start": 0, "junk": )" + objects
            + R"(, "osc": {"message": "/go", "junk": )" + objects + "}}]}]}");
    EXPECT_EXIT(ReadWithin(folder.File("Junk-1.0.logdata"), 32), testing::ExitedWithCode(0), "");
}
