#include "ChangeLogTestSupport.h"

#include <kit/Exceptions.h>
#include <mivo_core/CL/ChangeLogFileName.h>
#include <mivo_core/CL/ChangeLogVersionError.h>
#include <mivo_core/CL/Editor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace changelog_test;

namespace {

// An editor holding every kind of event and every show-wide part.
void FillWithEverything(CL::Editor& editor)
{
    editor.SetSongGeometry("1", FourFourSong());
    editor.SetSongGeometry("12A", FourFourSong());
    editor.SelectSongLogForEditing("1");
    editor.AddEvent(CL::Cut(1920, 3840, "CUT2", 0));
    editor.AddEvent(CL::Fermata(3840, 5760, "SKIP3", 0));
    editor.AddEvent(CL::Vamp(5760, 7680, "VAMP4", 0));
    editor.AddEvent(CL::Repeat(7680, 9600, "REPEAT5", 3));
    editor.AddEvent(CL::Transpose(9600, 11520, "TRANSPOSE6", -2));
    editor.AddEvent(CL::TempoScale(11520, 13440, "TEMPO7", 1.17));
    editor.AddEvent(CL::Click(13440, 15360, "CLICK8", 8));
    // Marker names are outside text: quotes, a line break, non-ASCII, a NUL.
    editor.AddEvent(CL::Marker(960, "MARKER1",
        std::string("Act \"1\"\n\xc3\xa9t\xc3\xa9 \xe2\x99\xaa") + std::string(1, '\0') + "end"));
    CL::Caesura caesura(480, "CAESURA1", 0);
    caesura.SetVersionTarget(2);
    editor.AddEvent(caesura);
    editor.AddEvent(CL::Osc(2400, "OSC2", { "/cue/1/start 1 \"two\"", "NETWORK0" }));
    CL::SfxProperties sfx;
    sfx.name = "Door";
    sfx.audioFile = "door slam.wav";
    sfx.outputPathId = "path-1";
    sfx.volume = 0.501187;
    sfx.pan = 25.0;
    sfx.fadeInMs = 1500;
    sfx.loop = true;
    editor.AddEvent(CL::Sfx(2880, "SFX2", sfx));
    editor.AddEvent(CL::AmbientSfx(3000, 9000, "AMBIENT2", sfx));
    editor.SelectSongLogForEditing("12A");
    editor.AddEvent(CL::Marker(0, "MARKER1", "Finale"));
    editor.SetAttacca("12A", 2);
    editor.SetAttacca("1", 1);
    editor.UpdateNetworks({ { "Lighting desk", "NETWORK0", "192.168.1.20", 53000, false },
        { "Sound", "NETWORK1", "10.0.0.5", 8001, true } });
    editor.AddOrReplaceOutputPath(CL::OutputPath("path-1", "Stage left", "hw:1", "USB Audio"));
}

TEST(ChangeLogFile, SaveThenLoadGivesAnEqualChangelog)
{
    TempFolder folder;
    CL::Editor editor;
    FillWithEverything(editor);
    const std::string name = editor.SaveAs(folder.path().string(), "Spring Show", cmn::MIVOVersion(2, 11));

    EXPECT_EQ(name, "Spring Show-2.11.logdata");
    EXPECT_EQ(folder.Names(), std::vector<std::string> { name }) << "a temporary file was left behind";
    EXPECT_EQ(editor.GetVersion(), cmn::MIVOVersion(2, 11));
    EXPECT_GT(editor.GetChangeLog().GetModificationTime(), 1600000000u);

    CL::ChangeLog loaded(folder.File(name), folder.File("show.key"));
    EXPECT_TRUE(loaded == editor.GetChangeLog());
    EXPECT_FALSE(loaded.IsReadOnly());
    EXPECT_EQ(DescribeSong(loaded, "1"), DescribeSong(editor.GetChangeLog(), "1"));
    // The machine's device of an output path is not part of the changelog.
    EXPECT_EQ(loaded.GetOutputPaths().at("path-1"), CL::OutputPath("path-1", "Stage left", ""));

    // A second round gives the same bytes.
    loaded.WriteToFile(folder.File("again.logdata"));
    EXPECT_EQ(ReadText(folder.File("again.logdata")), ReadText(folder.File(name)));
}

// A file written elsewhere may hold ids the editor would not give a new event.
// They load, and their events can be changed, undone and saved with the id they
// have; a new event is still refused such an id.
TEST(ChangeLogFile, AnEventWithAnIdTheRulesRefuseCanBeEditedAndKeepsIt)
{
    struct Case {
        const char* name;
        std::string json; // the id as the file writes it
        std::string id;
    };
    const std::vector<Case> cases = {
        { "empty", "", "" },
        { "300 bytes", std::string(300, 'x'), std::string(300, 'x') },
        { "newline", "M\\n1", "M\n1" },
        { "U+0001", "M\\u0001", "M\x01" },
        { "U+0000", "M\\u0000 1", std::string("M\0 1", 4) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteText(folder.File("Show-1.0.logdata"),
            R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, "modified": 1700000000,
                "songs": [{"number": "1", "attacca": 1, "events": [
                    {"code": "E", "id": ")"
                + c.json + R"(", "start": 960, "text": "Intro"},
                    {"code": "@", "id": ")"
                + c.json + R"(", "start": 1920, "end": 3840, "int": 2}]}]})");
        CL::Editor editor(folder.File("Show-1.0.logdata"), {});
        editor.SetSongGeometry("1", FourFourSong());
        editor.SelectSongLogForEditing("1");
        const CL::Marker marker(960, c.id, "Intro");
        const CL::Vamp vamp(1920, 3840, c.id, 2);

        editor.EditEventStringValue(marker, "Verse");
        editor.EditEventStartEndValues(marker, 1920, 0);
        editor.EditEventIntValue(vamp, 3);
        editor.EditEventStartEndValues(vamp, 3840, 5760);
        const std::vector<std::string> edited = { "E " + c.id + " 1920 Verse", "@ " + c.id + " 3840-5760 3" };
        EXPECT_EQ(DescribeSong(editor.GetChangeLog(), "1"), edited);
        editor.Undo();
        editor.Undo();
        editor.Redo();
        editor.Redo();
        EXPECT_EQ(DescribeSong(editor.GetChangeLog(), "1"), edited);

        // An id the editor is given for a new event is held to the rules.
        if (!c.id.empty()) {
            EXPECT_THROW(editor.AddEvent(CL::Marker(0, c.id + "2", "Top")), CL::EditorError);
        }
        const std::string saved = editor.SaveAs(folder.path().string(), "Show", cmn::MIVOVersion(1, 1));
        const CL::Editor reloaded(folder.File(saved), {});
        EXPECT_EQ(DescribeSong(reloaded.GetChangeLog(), "1"), edited);
    }
}

TEST(ChangeLogFile, ANewerDataFormatOpensReadOnly)
{
    TempFolder folder;
    WriteText(folder.File("Show-3.0.logdata"), R"({
        "dataVersion": 7, "version": {"major": 3, "minor": 0}, "modified": 1700000000,
        "somethingNew": {"x": [1, 2]},
        "songs": [{"number": "1", "attacca": 1, "events": [
            {"code": "B", "id": "CUT1", "start": 0, "end": 1920, "future": true},
            {"code": "Z", "id": "NEWKIND", "start": 5}
        ]}]})");
    CL::Editor editor(folder.File("Show-3.0.logdata"), {});
    EXPECT_TRUE(editor.ChangelogIsReadOnly());
    EXPECT_EQ(editor.GetVersion(), cmn::MIVOVersion(3, 0));
    EXPECT_EQ(DescribeSong(editor.GetChangeLog(), "1"), std::vector<std::string> { "B CUT1 0-1920 0" });

    // Playing needs nothing more; every change is refused, the file is not overwritten.
    editor.SetSongGeometry("1", FourFourSong());
    editor.SelectSongLogForEditing("1");
    const CL::Cut cut(0, 1920, "CUT1", 0);
    const std::vector<std::function<void()>> changes = {
        [&] { editor.AddEvent(CL::Vamp(0, 960, "V1", 1)); },
        [&] { editor.DeleteEvent(cut); },
        [&] { editor.EditEventStartEndValues(cut, 0, 960); },
        [&] { editor.EditEventIntValue(cut, 1); },
        [&] { editor.UpdateNetworks({}); },
        [&] { editor.SetAttacca("1", 0); },
        [&] { editor.AddOrReplaceOutputPath(CL::OutputPath("p", "P", "")); },
        [&] { editor.RemoveOutputPath("p"); },
        [&] { editor.SaveAs(folder.path().string(), "Show", cmn::MIVOVersion(3, 0)); },
    };
    const CL::ChangeLog before = editor.GetChangeLog();
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_THROW(changes[i](), CL::EditorError) << "change " << i;
    }
    EXPECT_TRUE(editor.GetChangeLog() == before);
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "Show-3.0.logdata" });
}

TEST(ChangeLogFile, UnreadableFilesThrowAVersionErrorThatSaysWhy)
{
    TempFolder folder;
    CL::Editor editor;
    FillWithEverything(editor);
    const std::string good = ReadText(folder.File(editor.SaveAs(folder.path().string(), "Show", { 1, 0 })));

    const std::string header = R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, )";
    struct Case {
        const char* name;
        std::string content;
        const char* phrase;
    };
    const std::vector<Case> cases = {
        { "garbage", std::string("\x89PNG\r\n\x1a\n\0\0garbage", 17), "damaged or incomplete" },
        { "truncated", good.substr(0, good.size() / 2), "damaged or incomplete" },
        { "cut short", good.substr(0, good.size() / 2), "it ends too early" },
        { "too large a number", header + R"("modified": 1.8e308})", "a number too large" },
        { "empty", "", "damaged or incomplete" },
        { "trailing text", good + "}", "damaged or incomplete" },
        { "invalid UTF-8 in a name", header + "\"songs\": [{\"number\": \"\xff\xfe\"}]}",
            "damaged or incomplete" },
        { "deep nesting", std::string(100000, '['), "damaged or incomplete" },
        { "not an object", "[1, 2, 3]", "does not hold a changelog" },
        { "no data format", R"({"version": {"major": 1, "minor": 0}})", "which data format" },
        { "no version", R"({"dataVersion": 1})", "\"version\" is missing" },
        { "start not a tick",
            header + R"("songs": [{"number": "1", "events": [{"code": "B", "id": "C", "start": -5}]}]})",
            "song \"1\", event 1: \"start\" must be a whole number" },
        { "unknown kind",
            header + R"("songs": [{"number": "1", "events": [{"code": "Z", "id": "C", "start": 5}]}]})",
            "no kind of event with the code 'Z'" },
        { "same id twice", header + R"("songs": [{"number": "1", "events": [
             {"code": "B", "id": "C", "start": 0, "end": 5}, {"code": "B", "id": "C", "start": 9, "end": 15}]}]})",
            "already holds a Cut \"C\"" },
        { "song twice", header + R"("songs": [{"number": "1"}, {"number": "1"}]})", "listed twice" },
        { "port out of range", header + R"("networks": [{"id": "N", "address": "x", "port": 70000}]})",
            "OSC destination 1: \"port\" must be a whole number from 0 to 65535" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(folder.File("Bad-1.0.logdata"), c.content);
        try {
            CL::ChangeLog changelog(folder.File("Bad-1.0.logdata"), {});
            ADD_FAILURE() << "the file was accepted";
        } catch (const CL::ChangeLogVersionError& e) {
            std::string text = e.what();
            EXPECT_NE(text.find("The changelog file \"Bad-1.0.logdata\" cannot be read: "), std::string::npos)
                << text;
            EXPECT_NE(text.find(c.phrase), std::string::npos) << text;
        }
    }
    EXPECT_THROW(CL::ChangeLog(folder.File("missing.logdata"), {}), kit::IoError);
    // A FIFO would block a reader for ever.
    ASSERT_EQ(::mkfifo(folder.File("Pipe-1.0.logdata").c_str(), 0600), 0);
    try {
        CL::ChangeLog changelog(folder.File("Pipe-1.0.logdata"), {});
        ADD_FAILURE() << "the FIFO was read";
    } catch (const kit::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("is not a regular file"), std::string::npos) << e.what();
    }
}

// Reads `content` as a changelog file, saves it and reads the saved file again.
struct RoundTrip {
    CL::ChangeLog first;
    CL::ChangeLog second;
};

RoundTrip LoadSaveLoad(const TempFolder& folder, const std::string& content)
{
    WriteText(folder.File("In-1.0.logdata"), content);
    CL::ChangeLog first(folder.File("In-1.0.logdata"), {});
    first.WriteToFile(folder.File("Out-1.0.logdata"));
    CL::ChangeLog second(folder.File("Out-1.0.logdata"), {});
    return { std::move(first), std::move(second) };
}

const std::string kHeader = R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, )";

// A "\u" escape may spell half a surrogate pair, which is no character: it is
// read as U+FFFD, so the saved file can be opened again. Bytes that are not
// UTF-8 in memory are saved the same way.
TEST(ChangeLogFile, TextsThatAreNotUtf8AreReplacedSoTheSavedFileOpensAgain)
{
    TempFolder folder;
    const std::string replaced = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        const char* escaped;
        std::string read;
    };
    const std::vector<Case> cases = {
        { "unpaired low surrogate", R"(a\udc00b)", "a" + replaced + "b" },
        { "two low surrogates", R"(\udfff\udc00)", replaced + replaced },
        { "a pair stays", R"(\ud83c\udfb5)", "\xF0\x9F\x8E\xB5" },
        { "plain escapes stay", R"(\u00e9\u0000x)", std::string("\xC3\xA9\0x", 4) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loaded = LoadSaveLoad(folder,
            kHeader + R"("songs": [{"number": "1", "events": [
            {"code": "E", "id": "M1", "start": 0, "text": ")"
                + std::string(c.escaped) + R"("}]}]})");
        const auto* marker = loaded.first.FindSongLog("1")->FindEvent(CL::Marker::kCode, "M1");
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetStoredText(), c.read);
        EXPECT_TRUE(loaded.second == loaded.first);
    }

    CL::ChangeLog inMemory;
    inMemory.GetOrAddSongLog("1").Add(std::make_unique<CL::Marker>(0, "M1", "bad \xFF\xC0\x80 end"));
    inMemory.WriteToFile(folder.File("Mem-1.0.logdata"));
    CL::ChangeLog saved(folder.File("Mem-1.0.logdata"), {});
    EXPECT_EQ(saved.FindSongLog("1")->FindEvent(CL::Marker::kCode, "M1")->GetStoredText(),
        "bad " + replaced + replaced + replaced + " end");
}

// Numbers keep every bit through reading and saving, however often.
TEST(ChangeLogFile, NumbersReadAndSaveExactly)
{
    TempFolder folder;
    // As the file says it: the nearest double, not one a digit off.
    const auto loaded = LoadSaveLoad(folder, kHeader + R"("songs": [{"number": "1", "events": [
        {"code": "D", "id": "T1", "start": 0, "end": 960, "float": 1.9420558894170181}]}]})");
    EXPECT_EQ(loaded.first.FindSongLog("1")->FindEvent(CL::TempoScale::kCode, "T1")->float_value(),
        1.9420558894170181);
    EXPECT_TRUE(loaded.second == loaded.first);

    const std::vector<double> values = { 1.9420558894170181, 0.1, 1.0 / 3.0, 2.0, -0.0, 5e-324,
        2.2250738585072014e-308, 1.7976931348623157e308, 1e21, 123456789.12345679, -7.25e-5 };
    CL::ChangeLog changelog;
    for (std::size_t i = 0; i < values.size(); ++i) {
        CL::SfxProperties sfx;
        sfx.volume = values[i];
        sfx.pan = -values[i];
        changelog.GetOrAddSongLog("1").Add(
            std::make_unique<CL::Sfx>(static_cast<std::uint32_t>(i), "S" + std::to_string(i), sfx));
    }
    changelog.WriteToFile(folder.File("Num-1.0.logdata"));
    CL::ChangeLog again(folder.File("Num-1.0.logdata"), {});
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& sfx
            = again.FindSongLog("1")->FindEvent(CL::Sfx::kCode, "S" + std::to_string(i))->sfx_properties();
        EXPECT_EQ(std::bit_cast<std::uint64_t>(sfx.volume), std::bit_cast<std::uint64_t>(values[i]))
            << values[i];
        EXPECT_EQ(std::bit_cast<std::uint64_t>(sfx.pan), std::bit_cast<std::uint64_t>(-values[i]))
            << values[i];
    }
}

// A number is read as its text says, exactly: RapidJSON's own conversion reads a
// zero with a large negative exponent as garbage ("0e-309" as 1.99e87).
TEST(ChangeLogFile, NumbersWithExponentsReadAsTheySay)
{
    TempFolder folder;
    const std::vector<std::pair<std::string, double>> cases
        = { { "0e-23", 0.0 }, { "0e-309", 0.0 }, { "0e-325", 0.0 }, { "0e+300", 0.0 }, { "-0e-309", -0.0 },
              { "1e-400", 0.0 }, { "-1e-400", -0.0 }, { "2.5e-1", 0.25 }, { "3", 3.0 },
              { "12345678901234567890123", 1.2345678901234568e22 }, { "4.9406564584124654e-324", 5e-324 } };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        const auto loaded = LoadSaveLoad(folder,
            kHeader + R"("songs": [{"number": "1", "events": [
            {"code": "Q", "id": "S1", "start": 0, "sfx": {"volume": )"
                + text + R"(}}]}]})");
        const double read
            = loaded.first.FindSongLog("1")->FindEvent(CL::Sfx::kCode, "S1")->sfx_properties().volume;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(value)) << read;
        EXPECT_TRUE(loaded.second == loaded.first);
    }
}

// Counts, transpositions and tempo scales the player would take as they are
// come into the editor's ranges when read; the file's other edits still open,
// and one line says what was changed.
TEST(ChangeLogFile, ValuesThePlayerReliesOnAreBroughtIntoRange)
{
    TempFolder folder;
    struct Case {
        const char* event;
        unsigned char code;
        double value;
    };
    const std::vector<Case> cases = {
        { R"("code": "D", "id": "X", "start": 0, "end": 960, "float": 10)", CL::TempoScale::kCode, 4.0 },
        { R"("code": "D", "id": "X", "start": 0, "end": 960, "float": 1e87)", CL::TempoScale::kCode, 4.0 },
        { R"("code": "D", "id": "X", "start": 0, "end": 960, "float": 0.0)", CL::TempoScale::kCode, 0.25 },
        { R"("code": "C", "id": "X", "start": 0, "end": 960, "int": 99)", CL::Transpose::kCode, 24 },
        { R"("code": "C", "id": "X", "start": 0, "end": 960, "int": -2147483648)", CL::Transpose::kCode,
            -24 },
        { R"("code": "A", "id": "X", "start": 0, "end": 960, "int": 0)", CL::Repeat::kCode, 1 },
        { R"("code": "@", "id": "X", "start": 0, "end": 960, "int": 2000000)", CL::Vamp::kCode, 10000 },
        { R"("code": "L", "id": "X", "start": 0, "end": 960, "int": 500)", CL::Click::kCode, 128 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        testing::internal::CaptureStderr();
        const auto loaded = LoadSaveLoad(folder,
            kHeader + R"("songs": [{"number": "1", "events": [{"code": "E", "id": "M", "start": 0}, {)"
                + c.event + "}]}]}");
        const std::string said = testing::internal::GetCapturedStderr();
        const auto* event = loaded.first.FindSongLog("1")->FindEvent(c.code, "X");
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(c.code == CL::TempoScale::kCode ? event->float_value() : event->int_value(), c.value);
        EXPECT_NE(loaded.first.FindSongLog("1")->FindEvent(CL::Marker::kCode, "M"), nullptr);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("\"In-1.0.logdata\""), std::string::npos) << said;
    }
}

// What the writer saves, the reader reads: here a file past the size the
// reader once stopped at (64 MiB).
TEST(ChangeLogFile, ALargeSavedChangelogOpensAgain)
{
    TempFolder folder;
    CL::ChangeLog changelog;
    const std::string text(1 << 20, 'm');
    for (int i = 0; i < 70; ++i) {
        changelog.GetOrAddSongLog("1").Add(std::make_unique<CL::Marker>(i, "M" + std::to_string(i), text));
    }
    changelog.WriteToFile(folder.File("Big-1.0.logdata"));
    ASSERT_GT(std::filesystem::file_size(folder.File("Big-1.0.logdata")), 64u << 20);
    const CL::ChangeLog again(folder.File("Big-1.0.logdata"), {});
    EXPECT_TRUE(again == changelog);
}

// OSC and sound-effect settings belong to their kinds: on another kind they are
// not kept, so what is in memory is what a save writes.
TEST(ChangeLogFile, OscAndSfxSettingsCountOnlyOnTheirOwnKinds)
{
    TempFolder folder;
    const auto loaded = LoadSaveLoad(folder, kHeader + R"("songs": [{"number": "1", "events": [
        {"code": "E", "id": "M1", "start": 0, "text": "x", "osc": {"message": "/go", "networkId": "N"},
         "sfx": {"name": "Door", "volume": 0.5}},
        {"code": "S", "id": "O1", "start": 0, "osc": {"message": "/go", "networkId": "N"},
         "sfx": {"name": "Door"}},
        {"code": "Q", "id": "S1", "start": 0, "osc": {"message": "/go"}, "sfx": {"name": "Door"}}]}]})");
    const CL::SongLog& log = *loaded.first.FindSongLog("1");
    const auto* marker = log.FindEvent(CL::Marker::kCode, "M1");
    EXPECT_EQ(marker->osc_properties(), CL::OscProperties {});
    EXPECT_EQ(marker->sfx_properties(), CL::SfxProperties {});
    EXPECT_EQ(log.FindEvent(CL::Osc::kCode, "O1")->osc_properties(), CL::OscProperties("/go", "N"));
    EXPECT_EQ(log.FindEvent(CL::Osc::kCode, "O1")->sfx_properties(), CL::SfxProperties {});
    EXPECT_EQ(log.FindEvent(CL::Sfx::kCode, "S1")->sfx_properties().name, "Door");
    EXPECT_EQ(log.FindEvent(CL::Sfx::kCode, "S1")->osc_properties(), CL::OscProperties {});
    EXPECT_TRUE(loaded.second == loaded.first);
}

// A file may list a song's events in any order; they are kept in tick order,
// and the same kind and id twice is refused wherever the second one stands.
TEST(ChangeLogFile, EventsInAnyOrderAreKeptInTickOrder)
{
    TempFolder folder;
    const auto loaded = LoadSaveLoad(folder, kHeader + R"("songs": [{"number": "1", "events": [
        {"code": "E", "id": "M3", "start": 30}, {"code": "B", "id": "M3", "start": 10, "end": 20},
        {"code": "E", "id": "M1", "start": 10}, {"code": "E", "id": "M0", "start": 0}]}]})");
    EXPECT_EQ(DescribeSong(loaded.first, "1"),
        (std::vector<std::string> { "E M0 0 ", "E M1 10 ", "B M3 10-20 0", "E M3 30 " }));
    EXPECT_TRUE(loaded.second == loaded.first);

    WriteText(folder.File("Dup-1.0.logdata"), kHeader + R"("songs": [{"number": "1", "events": [
        {"code": "E", "id": "A", "start": 50}, {"code": "E", "id": "B", "start": 40},
        {"code": "E", "id": "A", "start": 0}]}]})");
    try {
        CL::ChangeLog changelog(folder.File("Dup-1.0.logdata"), {});
        ADD_FAILURE() << "the file was accepted";
    } catch (const CL::ChangeLogVersionError& e) {
        EXPECT_NE(std::string(e.what()).find("song \"1\", event 3: the song already holds a Marker \"A\""),
            std::string::npos)
            << e.what();
    }

    // Two kinds and ids repeated: the message names the first repeat in file
    // order (event 3), though the other one comes first in tick order.
    WriteText(folder.File("Dup-1.1.logdata"), kHeader + R"("songs": [{"number": "1", "events": [
        {"code": "B", "id": "C", "start": 5, "end": 6}, {"code": "E", "id": "A", "start": 50},
        {"code": "E", "id": "A", "start": 10}, {"code": "B", "id": "C", "start": 0, "end": 6}]}]})");
    try {
        CL::ChangeLog changelog(folder.File("Dup-1.1.logdata"), {});
        ADD_FAILURE() << "the file was accepted";
    } catch (const CL::ChangeLogVersionError& e) {
        EXPECT_NE(std::string(e.what()).find("song \"1\", event 3: the song already holds a Marker \"A\""),
            std::string::npos)
            << e.what();
    }
}

// A save that fails half way (the file system refuses more bytes) must leave the
// previous file as it was and no temporary file behind.
TEST(ChangeLogFile, AFailedSaveLeavesThePreviousFileIntact)
{
    TempFolder folder;
    CL::Editor editor;
    editor.SelectSongLogForEditing("1");
    editor.AddEvent(CL::Marker(0, "M0", "first"));
    const std::string name = editor.SaveAs(folder.path().string(), "Show", { 1, 1 });
    const std::string previous = ReadText(folder.File(name));
    for (int i = 1; i < 500; ++i) {
        editor.AddEvent(CL::Marker(i, "M" + std::to_string(i), std::string(100, 'x')));
    }

    rlimit original {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = original;
    small.rlim_cur = previous.size() + 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    try {
        editor.SaveAs(folder.path().string(), "Show", { 1, 1 });
    } catch (const kit::IoError&) {
        failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(failed);
    EXPECT_EQ(ReadText(folder.File(name)), previous);
    EXPECT_EQ(folder.Names(), std::vector<std::string> { name });
    EXPECT_EQ(editor.GetVersion(), cmn::MIVOVersion(1, 1));
    // A save into a folder that does not exist fails the same way.
    EXPECT_THROW(editor.SaveAs(folder.File("no/such/folder"), "Show", { 1, 2 }), kit::IoError);
    EXPECT_EQ(editor.GetVersion(), cmn::MIVOVersion(1, 1));
}

// A save killed midway (kill -9, power cut) leaves its uniquely named temporary
// file behind. The next save or load of that changelog removes such files: ours
// only (this changelog's exact pattern) and never one a save is still writing.
TEST(ChangeLogFile, KilledSavesTemporaryFilesGoAtTheNextSaveOrLoad)
{
    TempFolder folder;
    CL::Editor editor;
    editor.SelectSongLogForEditing("1");
    editor.AddEvent(CL::Marker(0, "M0", "first"));
    const std::string name = editor.SaveAs(folder.path().string(), "Show", { 1, 1 });
    const std::string stale = "." + name + ".tmp-Ab3dE9";
    const std::vector<std::string> kept {
        "." + name + ".tmp-Ab3dE", // not mkstemp's six characters
        "." + name + ".tmp-Ab3dE9x",
        "." + name + ".tmp-Ab3d_9",
        name + ".tmp-Ab3dE9", // not hidden
        ".Other-1.1.logdata.tmp-Ab3dE9", // another changelog's
        ".Show-1.10.logdata.tmp-Ab3dE9",
    };
    for (const std::string& file : kept) {
        WriteText(folder.File(file), "keep");
    }
    // A symbolic link of our pattern is not a file we wrote: neither it nor its target goes.
    WriteText(folder.File("target.txt"), "target");
    std::filesystem::create_symlink(folder.File("target.txt"), folder.File("." + name + ".tmp-Link01"));
    // A save in progress (another program on the same show) holds its file's lock.
    const std::string writing = "." + name + ".tmp-Busy01";
    WriteText(folder.File(writing), "half");
    const int busy = ::open(folder.File(writing).c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    std::vector<std::string> expected = kept;
    expected.push_back(name);
    expected.push_back("target.txt");
    expected.push_back("." + name + ".tmp-Link01");
    expected.push_back(writing);
    std::sort(expected.begin(), expected.end());
    auto names = [&] {
        auto all = folder.Names();
        std::sort(all.begin(), all.end());
        return all;
    };

    WriteText(folder.File(stale), std::string(4096, 'x'));
    editor.AddEvent(CL::Marker(480, "M1", "second"));
    editor.SaveAs(folder.path().string(), "Show", { 1, 1 });
    EXPECT_EQ(names(), expected) << "the next save";

    WriteText(folder.File(stale), std::string(4096, 'x'));
    CL::ChangeLog loaded(folder.File(name), folder.File("show.key"));
    EXPECT_EQ(names(), expected) << "the next load";
    EXPECT_TRUE(loaded == editor.GetChangeLog());

    // Once the other save has died, its file is stale too.
    ::close(busy);
    editor.SaveAs(folder.path().string(), "Show", { 1, 1 });
    expected.erase(std::find(expected.begin(), expected.end(), writing));
    EXPECT_EQ(names(), expected);
}

TEST(ChangeLogFile, FileNames)
{
    EXPECT_EQ(CL::MakeChangeLogFileName("Spring Show", { 2, 3 }), "Spring Show-2.3.logdata");
    for (const char* bad : { "", ".", "..", "a/b", "..\\x" }) {
        EXPECT_THROW(CL::MakeChangeLogFileName(bad, { 1, 0 }), std::invalid_argument) << bad;
    }
    EXPECT_EQ(CL::ChangeLogBaseName("folder/Spring Show-2.3.logdata"), "Spring Show");
    EXPECT_EQ(CL::ChangeLogBaseName("a-b-1.0.logdata"), "a-b");
    EXPECT_EQ(CL::ChangeLogBaseName("Show.logdata"), "Show");
    CL::Editor editor;
    EXPECT_THROW(editor.SaveAs("/tmp", "../escape", { 1, 0 }), std::invalid_argument);
}

} // namespace
