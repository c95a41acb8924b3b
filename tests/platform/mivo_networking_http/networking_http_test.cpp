// The web-service client against the test web service on 127.0.0.1.
#include <QDir>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include <mivo_networking_http/mivo_download/DownloadException.h>
#include <mivo_networking_http/mivo_download/PerformShowDownload.h>
#include <mivo_networking_http/networking/DownloadPlan.h>
#include <mivo_networking_http/networking/MIVODownloader.h>
#include <mivo_networking_http/networking/NetworkApiInterface.h>
#include <mivo_networking_http/networking/ShowFileName.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>

#include "NetworkingTestFiles.h"
#include "NetworkingTestShow.h"
#include "WebServiceProcess.h"

using namespace mivo::networking;
using namespace networking_test;
namespace fs = std::filesystem;

namespace {

using Api = NetworkApiInterface;

// Everything the client writes to standard output and error and through Qt's
// message handler while it lives.
class CapturedOutput {
public:
    // out and err are declared before oldOut and oldErr, so they are constructed before their
    // buffers are handed to std::cout and std::cerr here. Reordering the fields would hand over
    // buffers that do not exist yet.
    CapturedOutput()
        : oldOut(std::cout.rdbuf(out.rdbuf()))
        , oldErr(std::cerr.rdbuf(err.rdbuf()))
    {
        // The handler is a lambda without captures, so it converts to a QtMessageHandler function
        // pointer. Because it can reach no object, it writes to this static text instead, which is
        // cleared here so each capture starts empty. Two captures alive at once would share it.
        messages().clear();
        oldHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            messages() += text.toStdString() + '\n';
        });
    }
    ~CapturedOutput()
    {
        // Restored in the destructor body, before out and err are destroyed, so nothing writes
        // into a dead stream.
        std::cout.rdbuf(oldOut);
        std::cerr.rdbuf(oldErr);
        qInstallMessageHandler(oldHandler);
    }
    std::string All() const { return out.str() + err.str() + messages(); }
    std::string Err() const { return err.str(); }

private:
    static std::string& messages()
    {
        static std::string text;
        return text;
    }
    std::ostringstream out;
    std::ostringstream err;
    std::streambuf* oldOut;
    std::streambuf* oldErr;
    QtMessageHandler oldHandler = nullptr;
};

// Names of everything in a folder and its subfolders.
std::vector<std::string> FolderContent(const fs::path& folder)
{
    // Paths relative to the folder, folders included, sorted so tests can compare whole lists. A
    // missing folder gives an empty list.
    std::vector<std::string> names;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            names.push_back(fs::relative(entry.path(), folder).string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class NetworkingHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh temporary folder, removed along with the fixture, and a show
        // folder inside it.
        ASSERT_TRUE(local.isValid());
        showFolder = fs::path(local.path().toStdString()) / "show";
        fs::create_directories(showFolder);
    }

    // The server holds a show of show.json, a score and a changelog.
    void ServeShow()
    {
        // The score is 70000 bytes and the changelog 900, both made by Pattern. Tests work out the
        // expected sizes and sums from the same calls.
        service.AddShowFile(kShowId, "show.json", ShowJson(""));
        service.AddShowFile(kShowId, "Spring.score", Pattern(70000));
        service.AddShowFile(kShowId, "Spring Show-3.2.logdata", Pattern(900));
    }

    bool StartService(const QStringList& extra = {})
    {
        // Uses EXPECT and a returned bool rather than ASSERT, because gtest's ASSERT returns from
        // the enclosing function and so only works in one returning void. Callers wrap the result
        // in ASSERT_TRUE, and on failure the service's output is printed.
        const bool started = service.StartWithToken(kToken, extra);
        EXPECT_TRUE(started) << service.Output().toStdString();
        return started;
    }

    ShowAccount Account() const { return networking_test::Account(showFolder, service.BaseAddress()); }

    std::unique_ptr<Api> MakeApi(const std::string& token = kToken)
    {
        auto api = std::make_unique<Api>(service.BaseAddress());
        api->SetCredentials(ShowCredentials { kShowId, token }, 7);
        // A long timeout; the timeout test builds its own Api with 300 ms instead.
        api->SetTimeout(std::chrono::seconds(30));
        return api;
    }

    void ExpectNoTokenIn(const std::string& text)
    {
        // The token must appear neither in what the caller got nor in anything the service process
        // printed.
        EXPECT_EQ(text.find(kToken), std::string::npos);
        EXPECT_EQ(service.Output().toStdString().find(kToken), std::string::npos);
    }

    QTemporaryDir local;
    fs::path showFolder;
    WebServiceProcess service;
};

TEST_F(NetworkingHttpTest, FileListGivesNameKindVersionSizeAndSum)
{
    ServeShow();
    ASSERT_TRUE(StartService());
    const auto result = MakeApi()->GetAllShowFiles();
    // The display message is printed on failure, so a wrong code also says why.
    ASSERT_EQ(result.GetResultCode(), Api::API_SUCCESS) << result.GetDisplayMessage();
    ASSERT_TRUE(result.HasData());
    const FileInfoList& files = result.GetData();
    ASSERT_EQ(files.size(), 3u);
    const auto log
        = std::find_if(files.begin(), files.end(), [](const FileInfo& f) { return f.kind == "LOG"; });
    ASSERT_NE(log, files.end());
    EXPECT_EQ(log->name, "Spring Show-3.2.logdata");
    EXPECT_EQ(log->version, "3.2");
    EXPECT_EQ(log->size, 900u);
    // The expected version 3.2 matches the one in the file name, and the sum is the hex SHA-256 of
    // the same Pattern(900) the service was given.
    EXPECT_EQ(log->sha256, Sha256Hex(Pattern(900)).toStdString());

    const DownloadPlan plan = GetDownloadPlan(files);
    ASSERT_EQ(plan.size(), 3u);
    const auto logEntry
        = std::find_if(plan.begin(), plan.end(), [](const DownloadPlanEntry& e) { return e.kind == "LOG"; });
    // The plan splits the version into numbers: 3.2 gives major 3 and minor 2.
    EXPECT_EQ(logEntry->logMajor, 3);
    EXPECT_EQ(logEntry->logMinor, 2);
}

TEST_F(NetworkingHttpTest, ValidatedPlanKeepsMissingAndDifferingFiles)
{
    ServeShow();
    ASSERT_TRUE(StartService());
    WriteAll(showFolder / "show.json", ShowJson("")); // same as the server's
    WriteAll(showFolder / "Spring.score", Pattern(69999)); // shorter
    WriteAll(showFolder / "Spring Show-3.2.logdata", Pattern(900).replace(0, 1, "!")); // same size, other sum
    const auto files = MakeApi()->GetAllShowFiles();
    ASSERT_TRUE(files.HasData());
    // Of the three local files, show.json is identical, the score is one byte short, and the
    // changelog has the right size with its first byte changed. Only the score is expected in the
    // plan.
    const DownloadPlan needed = ValidateDownloadPlan(GetDownloadPlan(files.GetData()), showFolder.string());
    std::vector<std::string> names;
    for (const auto& entry : needed) {
        names.push_back(entry.file.name);
    }
    std::sort(names.begin(), names.end());
    // The changelog of that version here is this computer's own: never replaced.
    EXPECT_EQ(names, (std::vector<std::string> { "Spring.score" }));
}

// A changelog version is downloaded only where no file of the show folder
// holds it otherwise, under its own name or another: the team's version of a
// number this computer holds differently is left out, and so is one whose local
// file cannot be read to tell.
TEST_F(NetworkingHttpTest, ValidatedPlanNeverReplacesALocalVersion)
{
    service.AddShowFile(kShowId, "Spring Show-3.2.logdata", Pattern(900));
    service.AddShowFile(kShowId, "Spring Show-4.0.logdata", Pattern(800));
    service.AddShowFile(kShowId, "Spring Show-5.0.logdata", Pattern(700));
    ASSERT_TRUE(StartService());
    WriteAll(showFolder / "Tour-3.2.logdata", Pattern(900).replace(0, 1, "!")); // that version, another name
    WriteAll(showFolder / "Tour-4.0.logdata", Pattern(800)); // that version, the same bytes
    const auto files = MakeApi()->GetAllShowFiles();
    ASSERT_TRUE(files.HasData());
    std::vector<VersionKept> kept;
    // Tour-3.2 holds version 3.2 with other bytes, so the server's 3.2 is kept out of the plan and
    // reported in kept under the local name. Tour-4.0 holds 4.0 with the same bytes, so 4.0 stays
    // in the plan, as does 5.0, which no local file holds.
    const DownloadPlan needed
        = ValidateDownloadPlan(GetDownloadPlan(files.GetData()), showFolder.string(), &kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().entry.file.name, "Spring Show-3.2.logdata");
    EXPECT_EQ(kept.front().entry.logMajor, 3);
    EXPECT_EQ(kept.front().localFile, "Tour-3.2.logdata");
    std::vector<std::string> names;
    for (const auto& entry : needed) {
        names.push_back(entry.file.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "Spring Show-4.0.logdata", "Spring Show-5.0.logdata" }));
    // LocalVersionClash names the local file that holds the version with different content. It
    // gives an empty string when the only holder has the same size and sum.
    EXPECT_EQ(LocalVersionClash(
                  showFolder.string(), "Spring Show-3.2.logdata", 900, Sha256Hex(Pattern(900)).toStdString()),
        "Tour-3.2.logdata");
    EXPECT_EQ(LocalVersionClash(
                  showFolder.string(), "Spring Show-4.0.logdata", 800, Sha256Hex(Pattern(800)).toStdString()),
        "");
}

TEST_F(NetworkingHttpTest, ShowDownloadInstallsEveryFileWithProgress)
{
    ServeShow();
    ASSERT_TRUE(StartService());
    CapturedOutput captured;
    auto callbacks = std::make_shared<DownloadCallbacks>();
    std::int32_t size = 0;
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> lastProgress;
    // downloadSize receives the plan's total byte count. progress is called per file with the
    // bytes received so far and the total, and only the last call for each name is kept.
    callbacks->downloadSize = [&](std::int32_t s) { size = s; };
    callbacks->progress = [&](std::string name, std::uint64_t received, std::uint64_t total) {
        lastProgress[name] = { received, total };
    };
    const auto files = MakeApi()->GetAllShowFiles();
    ASSERT_TRUE(files.HasData());
    auto plan = std::make_unique<DownloadPlan>(GetDownloadPlan(files.GetData()));

    const ShowPackageInfo package
        = mivo_download::PerformShowDownload(Account(), callbacks, nullptr, {}, 7, std::move(plan));

    EXPECT_EQ(package.id, kShowId);
    EXPECT_EQ(package.showName, "Spring Show");
    // show.json's size plus 70000 for the score and 900 for the changelog: the three files
    // ServeShow serves.
    EXPECT_EQ(size, static_cast<std::int32_t>(ShowJson("").size() + 70000 + 900));
    EXPECT_EQ(lastProgress["Spring.score"], std::make_pair(std::uint64_t { 70000 }, std::uint64_t { 70000 }));
    EXPECT_EQ(ReadAll(showFolder / "Spring.score"), Pattern(70000).toStdString());
    // Exactly these three names, so no temporary or partial file is left beside them.
    EXPECT_EQ(FolderContent(showFolder),
        (std::vector<std::string> { "Spring Show-3.2.logdata", "Spring.score", "show.json" }));
    // Validating the same plan against the installed folder finds nothing more to fetch.
    EXPECT_TRUE(ValidateDownloadPlan(GetDownloadPlan(files.GetData()), showFolder.string()).empty());
    ExpectNoTokenIn(captured.All());
}

TEST_F(NetworkingHttpTest, FileNotMatchingItsListingIsNotInstalled)
{
    struct Case {
        const char* what;
        QByteArray listing;
    };
    // The file served is always 70000 bytes, and each listing disagrees with it once. A listed
    // size of 70001 makes the body too short, 69999 makes it too long, and the sum of other bytes
    // is a mismatch.
    const std::vector<Case> cases {
        { "too short", R"([{"name": "Spring.score", "size": 70001}])" },
        { "too long", R"([{"name": "Spring.score", "size": 69999}])" },
        { "other sum", R"([{"name": "Spring.score", "sha256": ")" + Sha256Hex("x") + R"("}])" },
    };
    service.AddShowFile(kShowId, "Spring.score", Pattern(70000));
    ASSERT_TRUE(StartService());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The listing is swapped while the service keeps running, and the local score is reset, so
        // each case starts from the same folder.
        service.SetFileList(kShowId, c.listing);
        WriteAll(showFolder / "Spring.score", "old score");
        const auto files = MakeApi()->GetAllShowFiles();
        ASSERT_TRUE(files.HasData());
        auto plan = std::make_unique<DownloadPlan>(GetDownloadPlan(files.GetData()));
        // Each download must throw and leave the old score, and nothing else, in the folder.
        EXPECT_THROW(mivo_download::PerformShowDownload(Account(), nullptr, nullptr, {}, 7, std::move(plan)),
            mivo_download::DownloadException);
        EXPECT_EQ(ReadAll(showFolder / "Spring.score"), "old score");
        EXPECT_EQ(FolderContent(showFolder), (std::vector<std::string> { "Spring.score" }));
    }
}

TEST_F(NetworkingHttpTest, TraversalAndForeignNamesAreRefused)
{
    // Eight names, each refused for its own reason: a parent step, an absolute path, a subfolder
    // with either slash, the parent itself, a reserved name, and an extension that does not fit
    // its kind. Only 1.mid as SONG is acceptable.
    service.SetFileList(kShowId,
        R"([{"name": "../x.json", "kind": "SHOW", "size": 1}, {"name": "/etc/x.json", "kind": "SHOW", "size": 1},
            {"name": "a/b.json", "kind": "SHOW", "size": 1}, {"name": "a\\b.json", "kind": "SHOW", "size": 1},
            {"name": "..", "kind": "SHOW", "size": 1}, {"name": "credentials.json", "kind": "SHOW", "size": 1},
            {"name": "show.json", "kind": "LOG", "size": 1}, {"name": "1.mid", "kind": "SONG", "size": 1}])");
    ASSERT_TRUE(StartService());
    CapturedOutput captured;
    const auto files = MakeApi()->GetAllShowFiles();
    ASSERT_TRUE(files.HasData());
    // The listing itself keeps all eight entries; the refusing happens when the plan is made.
    ASSERT_EQ(files.GetData().size(), 8u);
    const DownloadPlan plan = GetDownloadPlan(files.GetData());
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].file.name, "1.mid");
    // A SONG goes under the songs subfolder of the show folder.
    EXPECT_EQ(ShowFileName::TargetPath("/shows/a", "1.mid", "SONG"),
        std::optional<std::string>("/shows/a/songs/1.mid"));
    // Each refused name is reported on standard error, in quotes.
    EXPECT_NE(captured.Err().find("\"../x.json\""), std::string::npos);
}

// A changelog version the start-up download fetches takes the mode of the
// newest version here: the team's private versions stay private.
TEST_F(NetworkingHttpTest, ADownloadedVersionTakesTheModeOfTheNewestLocalOne)
{
    ServeShow();
    ASSERT_TRUE(StartService());
    WriteAll(showFolder / "Spring Show-1.0.logdata", "older");
    WriteAll(showFolder / "Spring Show-3.1.logdata", "newest");
    // 1.0 is readable by others, while 3.1, the newest, is owner-only. The downloaded 3.2 is
    // expected to take 0600 from 3.1, not 0644 from 1.0.
    fs::permissions(showFolder / "Spring Show-1.0.logdata", fs::perms(0644));
    fs::permissions(showFolder / "Spring Show-3.1.logdata", fs::perms(0600));
    const auto files = MakeApi()->GetAllShowFiles();
    ASSERT_TRUE(files.HasData());
    auto plan = std::make_unique<DownloadPlan>(GetDownloadPlan(files.GetData()));
    mivo_download::PerformShowDownload(Account(), nullptr, nullptr, {}, 7, std::move(plan));
    EXPECT_EQ(ReadAll(showFolder / "Spring Show-3.2.logdata"), Pattern(900).toStdString());
    // Masked with perms::all so that only the read, write and execute bits are compared.
    EXPECT_EQ(
        fs::status(showFolder / "Spring Show-3.2.logdata").permissions() & fs::perms::all, fs::perms(0600));
}

// A name of all the 255 bytes a file name may have is downloaded; a file that
// cannot be put in place (a folder stands there) says the system's reason.
TEST_F(NetworkingHttpTest, TheLongestNameIsDownloadedAndAFailedWriteSaysWhy)
{
    // 250 characters plus .json is 255 bytes.
    const std::string longest = std::string(250, 'n') + ".json";
    service.AddShowFile(kShowId, longest, QByteArray("long"));
    service.AddShowFile(kShowId, "show.json", ShowJson(""));
    ASSERT_TRUE(StartService());
    const auto files = MakeApi()->GetAllShowFiles();
    ASSERT_TRUE(files.HasData());
    const DownloadPlan plan = GetDownloadPlan(files.GetData());
    ASSERT_EQ(plan.size(), 2u);
    mivo_download::PerformShowDownload(
        Account(), nullptr, nullptr, {}, 7, std::make_unique<DownloadPlan>(plan));
    EXPECT_EQ(ReadAll(showFolder / longest), "long");

    fs::remove(showFolder / "show.json");
    // show.json is turned into a folder with something inside, so installing the file over it
    // fails. The exception must name the file and carry strerror(EISDIR).
    fs::create_directories(showFolder / "show.json" / "in the way");
    try {
        mivo_download::PerformShowDownload(
            Account(), nullptr, nullptr, {}, 7, std::make_unique<DownloadPlan>(plan));
        FAIL() << "a file was put in place of a folder";
    } catch (const mivo_download::DownloadException& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("show.json could not be written to the show folder"), std::string::npos) << text;
        EXPECT_NE(text.find(std::strerror(EISDIR)), std::string::npos) << text;
    }
}

TEST(ShowFileNameTest, OnlyBareNamesWithTheKindsExtension)
{
    struct Case {
        const char* name;
        const char* kind;
        bool acceptable;
    };
    // Kinds compare case-sensitively, so "log" is refused. Reserved names are refused in any
    // letter case, but only as whole names, so midicommands.json.json passes.
    const Case cases[] = {
        { "show.json", "SHOW", true },
        { "Spring Show-3.2.logdata", "LOG", true },
        { "cover.png", "ART", true },
        { "../x.logdata", "LOG", false },
        { "/etc/x.logdata", "LOG", false },
        { "a/b.logdata", "LOG", false },
        { "a\\b.logdata", "LOG", false },
        { "C:x.logdata", "LOG", false },
        { ".logdata", "LOG", false },
        { ".hidden.logdata", "LOG", false },
        { "x.logdata", "SHOW", false },
        { "x.logdata", "log", false },
        { "credentials.json", "SHOW", false },
        { "midicommands.json", "SHOW", false },
        { "MidiCommands.json", "SHOW", false },
        { "outputpathdevices.json", "SHOW", false },
        { "current_show.json", "SHOW", false },
        { "midicommands.json.json", "SHOW", true },
        { "", "SHOW", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowFileName::IsAcceptable(c.name, c.kind), c.acceptable) << c.name << " as " << c.kind;
    }
    // Built with an explicit length of 8 so the NUL stays in the name; read from a plain char
    // pointer, it would end after a.
    EXPECT_FALSE(ShowFileName::IsAcceptable(std::string("a\0b.json", 8), "SHOW"));
}

// Only valid UTF-8 of characters that print as themselves: a name never
// breaks a line, hides its end or retitles the terminal that lists it.
TEST(ShowFileNameTest, OnlyCharactersThatPrintAsThemselves)
{
    struct Case {
        const char* name;
        bool acceptable;
        const char* what;
    };
    // Each case carries its reason in what, which is printed when the case fails.
    const Case cases[] = {
        { "Ouvert\xc3\xbcre \xe5\xba\x8f\xe6\x9b\xb2.mid", true, "letters of other scripts" },
        { "e\xcc\x81t\xc3\xa9 \xf0\x9f\x8e\xb5.mid", true, "a combining accent, a 4-byte character" },
        { "a\nb.mid", false, "a newline" },
        { "tab\there.mid", false, "a tab" },
        { "\x1b]0;pwned\x07\x1b[31mred.mid", false, "terminal escapes" },
        { "del\x7f.mid", false, "DEL" },
        { "c1\xc2\x85.mid", false, "U+0085, a control character" },
        { "\xe2\x80\xaegnp.mid", false, "U+202E, a right-to-left override" },
        { "soft\xc2\xad.mid", false, "U+00AD, a format character" },
        { "\xe2\x80\xa8x.mid", false, "U+2028, a line separator" },
        { "\xed\xa0\x80x.mid", false, "a lone surrogate" },
        { "\xc0\xaf.mid", false, "an overlong '/'" },
        { "\xff.mid", false, "no UTF-8 at all" },
        { "cut\xe5\xba.mid", false, "a character cut short" },
        { "\xf4\x90\x80\x80.mid", false, "beyond U+10FFFF" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowFileName::IsAcceptable(c.name, "SONG"), c.acceptable) << c.what;
    }
}

TEST_F(NetworkingHttpTest, SilentServiceTimesOutSayingSo)
{
    // Nothing here reads or answers the connection, so the client waits out its 300 ms.
    QTcpServer silent; // accepts connections (the kernel does) and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const std::string base = "http://127.0.0.1:" + std::to_string(silent.serverPort());
    Api api(base);
    api.SetCredentials(ShowCredentials { kShowId, kToken }, 7);
    api.SetTimeout(std::chrono::milliseconds(300));
    const auto result = api.GetAllShowFiles();
    EXPECT_EQ(result.GetResultCode(), Api::API_NETWORK_ERROR);
    EXPECT_FALSE(result.HasData());
    // 300 ms is shown as 0.3 s.
    EXPECT_EQ(result.GetDisplayMessage(), "The web service did not answer within 0.3 s.");
    // It took the connection: not the way to it failed, and it may have acted.
    EXPECT_TRUE(result.ReachedService());
    // Status 0 means the service took the connection but sent no HTTP answer.
    EXPECT_EQ(result.GetHttpStatus(), 0);

    MIVODownloader downloader(base, ShowCredentials { kShowId, kToken }, 7);
    downloader.SetTimeout(std::chrono::milliseconds(300));
    try {
        // The downloader gets the same timeout. It must fail with the file's name in front of the
        // same reason, leaving no file behind.
        downloader.Download("shows/x/files/show.json", (showFolder / "show.json").string(), std::nullopt, {});
        ADD_FAILURE() << "no timeout";
    } catch (const mivo_download::DownloadException& e) {
        EXPECT_EQ(std::string(e.what()),
            "The download of show.json failed. The web service did not answer within 0.3 s.");
    }
    EXPECT_TRUE(FolderContent(showFolder).empty());
}

// A failure says whether the service took the request (so it may have acted
// on it) and, where it answered, its HTTP status and its own message, for a
// list as for a download.
TEST_F(NetworkingHttpTest, FailuresSayWhetherTheServiceWasReachedAndWhatItAnswered)
{
    quint16 closedPort = 0;
    {
        // Closed when the block ends, which leaves a port that nothing here listens on.
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
        closedPort = gone.serverPort();
    }
    Api nowhere("http://127.0.0.1:" + std::to_string(closedPort));
    const auto refused = nowhere.GetAvailableLogs();
    EXPECT_EQ(refused.GetResultCode(), Api::API_NETWORK_ERROR);
    EXPECT_EQ(refused.GetDisplayMessage(), "The web service refused the connection.");
    // Refused before any request went out, so the service cannot have acted on it.
    EXPECT_FALSE(refused.ReachedService());

    service.AddShowFile(kShowId, "show.json", ShowJson(""));
    // The extra arguments go to the service process. With them, the test expects a 500 on a GET
    // under /shows/, with the service's own message passed on.
    ASSERT_TRUE(StartService({ QStringLiteral("--misbehave"), QStringLiteral("error:GET:/shows/") }));
    const auto failed = MakeApi()->GetAvailableLogs();
    EXPECT_EQ(failed.GetResultCode(), Api::API_SERVER_ERROR);
    EXPECT_EQ(failed.GetHttpStatus(), 500);
    EXPECT_EQ(failed.GetDisplayMessage(), "The service is having a bad day.");
    EXPECT_TRUE(failed.ReachedService());

    MIVODownloader downloader(service.BaseAddress(), ShowCredentials { kShowId, kToken }, 7);
    try {
        downloader.Download("shows/" + std::string(kShowId) + "/files/show.json",
            (showFolder / "show.json").string(), {}, {});
        ADD_FAILURE() << "downloaded";
    } catch (const mivo_download::DownloadException& e) {
        // A download turned down by the service names the file, the HTTP status and the service's
        // message, and writes nothing.
        EXPECT_EQ(std::string(e.what()),
            "The web service refused the download of show.json (HTTP 500): The service is having a bad day.");
    }
    EXPECT_TRUE(FolderContent(showFolder).empty());
}

// A service that promises 1000 bytes, sends 10 and hangs up: even without a
// listed size the piece is not installed.
TEST_F(NetworkingHttpTest, ConnectionClosedMidBodyLeavesNoFile)
{
    QTcpServer server; // served from the client's own wait loop on this thread
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // The reply promises 1000 bytes in Content-Length, sends 10, then closes. The download is
    // given no size and no sum, so only the promised length can show that the body was cut short.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789");
            socket->disconnectFromHost();
        });
    });
    MIVODownloader downloader(
        "http://127.0.0.1:" + std::to_string(server.serverPort()), ShowCredentials { kShowId, kToken }, 7);
    EXPECT_THROW(downloader.Download("x.logdata", (showFolder / "x.logdata").string(), std::nullopt, {}),
        mivo_download::DownloadException);
    EXPECT_TRUE(FolderContent(showFolder).empty());
}

TEST_F(NetworkingHttpTest, CancelMidDownloadLeavesNoPartialFile)
{
    service.AddShowFile(kShowId, "Spring.score", Pattern(200000));
    // The service is started with --stall-after 50000, and the first progress call sets cancel.
    // The test expects DownloadCancelled, with the old score untouched and no other file left.
    ASSERT_TRUE(StartService({ QStringLiteral("--stall-after"), QStringLiteral("50000") }));
    WriteAll(showFolder / "Spring.score", "old score");
    std::atomic<bool> cancel { false };
    auto callbacks = std::make_shared<DownloadCallbacks>();
    std::uint64_t seen = 0;
    callbacks->progress = [&](std::string, std::uint64_t received, std::uint64_t) {
        seen = received;
        cancel = true; // the user presses Cancel while the bytes come in
    };
    FileInfo score { "Spring.score", "SCORE", "1.0", 200000, Sha256Hex(Pattern(200000)).toStdString() };
    auto plan = std::make_unique<DownloadPlan>(GetDownloadPlan({ score }));
    EXPECT_THROW(mivo_download::PerformShowDownload(Account(), callbacks, &cancel, {}, 7, std::move(plan)),
        mivo_download::DownloadCancelled);
    // Some bytes arrived before the cancel, so it struck mid-body rather than before the request.
    EXPECT_GT(seen, 0u);
    EXPECT_EQ(ReadAll(showFolder / "Spring.score"), "old score");
    EXPECT_EQ(FolderContent(showFolder), (std::vector<std::string> { "Spring.score" }));
}

TEST_F(NetworkingHttpTest, DownloadFromAnotherThreadCanBeCancelledFromOutside)
{
    service.AddShowFile(kShowId, "Spring.score", Pattern(200000));
    ASSERT_TRUE(StartService({ QStringLiteral("--stall-after"), QStringLiteral("1000") }));
    std::atomic<bool> cancel { false };
    std::atomic<bool> started { false };
    auto callbacks = std::make_shared<DownloadCallbacks>();
    callbacks->progress = [&](std::string, std::uint64_t, std::uint64_t) { started = true; };
    FileInfo score { "Spring.score", "SCORE", "1.0", 200000, {} };
    std::string outcome;
    // The plan is moved into the lambda's own capture, and the lambda is mutable so the plan can
    // be moved out again into PerformShowDownload.
    std::thread worker([&, plan = std::make_unique<DownloadPlan>(GetDownloadPlan({ score }))]() mutable {
        try {
            mivo_download::PerformShowDownload(Account(), callbacks, &cancel, {}, 7, std::move(plan));
            outcome = "finished";
        } catch (const mivo_download::DownloadCancelled&) {
            outcome = "cancelled";
        } catch (const std::exception& e) {
            outcome = e.what();
        }
    });
    // Polls until the download has shown progress, so the cancel arrives while it runs, not before
    // it starts.
    while (!started) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    cancel = true;
    // Joins before reading outcome, which only the worker writes.
    worker.join();
    EXPECT_EQ(outcome, "cancelled");
    // No earlier file existed here, so nothing at all may be left.
    EXPECT_TRUE(FolderContent(showFolder).empty());
}

TEST_F(NetworkingHttpTest, TokenGoesInTheHeaderOnly)
{
    ServeShow();
    ASSERT_TRUE(StartService());
    CapturedOutput captured;
    EXPECT_EQ(MakeApi()->GetAllShowFiles().GetResultCode(), Api::API_SUCCESS);
    const auto refused = MakeApi("wrong")->GetAllShowFiles();
    EXPECT_EQ(refused.GetResultCode(), Api::API_UNAUTHORIZED);
    EXPECT_EQ(refused.GetDisplayMessage(), "The show's token was not accepted.");
    // The service logged the request by its path, which shows it was reached. Neither that log,
    // the captured output nor the refusal's message may hold the token.
    EXPECT_NE(service.Output().indexOf("GET /shows/spring-show/files"), -1);
    ExpectNoTokenIn(captured.All() + refused.GetDisplayMessage());
}

TEST_F(NetworkingHttpTest, WithoutAUsableAddressEveryCallSaysWhy)
{
    struct Case {
        const char* base;
        const char* message;
    };
    const Case cases[] = {
        { "", "No web-service address is set for this show." },
        { "http://service.example/api", "The web-service address must use https." },
        { "https://user:pw@service.example/api",
            "The web-service address must not carry a user, a query or a fragment." },
        { "ftp://127.0.0.1/", "The web-service address must use https." },
    };
    for (const Case& c : cases) {
        Api api(c.base);
        const auto result = api.GetAvailableLogs();
        EXPECT_EQ(result.GetResultCode(), Api::API_NO_SERVICE) << c.base;
        EXPECT_EQ(result.GetDisplayMessage(), c.message) << c.base;
    }
}

TEST_F(NetworkingHttpTest, ChangelogVersionsListFetchAndUpload)
{
    service.AddShowFile(kShowId, "show.json", ShowJson(""));
    // The three names sort 1.0, 12.3, 2.3 as text. The list is expected to compare as numbers, and
    // the latest is expected to be 12.3, not 2.3.
    service.AddLog(kShowId, "Spring Show-1.0.logdata", "one");
    service.AddLog(kShowId, "Spring Show-12.3.logdata", "twelve");
    service.AddLog(kShowId, "Spring Show-2.3.logdata", "two");
    ASSERT_TRUE(StartService());
    auto api = MakeApi();

    const auto logs = api->GetAvailableLogs();
    ASSERT_TRUE(logs.HasData());
    std::vector<std::pair<int, int>> versions;
    for (const auto& log : logs.GetData()) {
        versions.emplace_back(log.major, log.minor);
        EXPECT_GT(log.modified, 0u);
    }
    std::sort(versions.begin(), versions.end());
    EXPECT_EQ(versions, (std::vector<std::pair<int, int>> { { 1, 0 }, { 2, 3 }, { 12, 3 } }));

    const auto latest = api->GetLatestLog();
    ASSERT_TRUE(latest.HasData());
    EXPECT_EQ(latest.GetData().major, 12);

    const auto link = api->GetChangelogLinkByVersion(2, 3);
    ASSERT_TRUE(link.HasData());
    EXPECT_EQ(link.GetData().fileName, "Spring Show-2.3.logdata");
    MIVODownloader downloader(service.BaseAddress(), ShowCredentials { kShowId, kToken }, 7);
    const fs::path target = showFolder / link.GetData().fileName;
    // The link's size and sum are passed to the download, which checks the file against them.
    downloader.Download(link.GetData().link, target.string(), link.GetData().size, link.GetData().sha256);
    EXPECT_EQ(ReadAll(target), "two");

    // 4.0 was never shared, so it is not found.
    EXPECT_EQ(api->GetChangelogLinkByVersion(4, 0).GetResultCode(), Api::API_NOT_FOUND);

    WriteAll(showFolder / "Spring Show-13.0.logdata", "thirteen");
    // Uploaded by name from the show folder, along with its version numbers. Afterwards the latest
    // is 13, and the service keeps the bytes in its logs folder.
    const auto uploaded = api->UploadChangelog(showFolder.string(), "Spring Show-13.0.logdata", 13, 0);
    ASSERT_EQ(uploaded.GetResultCode(), Api::API_SUCCESS) << uploaded.GetDisplayMessage();
    EXPECT_EQ(api->GetLatestLog().GetData().major, 13);
    EXPECT_EQ(
        ReadAll(service.ShowFolder(kShowId).toStdString() + "/logs/Spring Show-13.0.logdata"), "thirteen");
    const auto again = api->UploadChangelog(showFolder.string(), "Spring Show-13.0.logdata", 13, 0);
    // A version already on the service is refused as a bad request with its own message, and so is
    // a name containing ../.
    EXPECT_EQ(again.GetResultCode(), Api::API_BAD_REQUEST);
    EXPECT_EQ(again.GetDisplayMessage(), "That version is already shared.");
    EXPECT_EQ(api->UploadChangelog(showFolder.string(), "../x-1.0.logdata", 1, 0).GetResultCode(),
        Api::API_BAD_REQUEST);
}

TEST_F(NetworkingHttpTest, LinkToAnotherHostIsRefused)
{
    ASSERT_TRUE(StartService());
    MIVODownloader downloader(service.BaseAddress(), ShowCredentials { kShowId, kToken }, 7);
    for (const char* link :
        { "https://elsewhere.example/x", "//elsewhere.example/x", "http://127.0.0.1:1/x" }) {
        EXPECT_THROW(downloader.Download(link, (showFolder / "x.logdata").string(), std::nullopt, {}),
            mivo_download::DownloadException)
            << link;
    }
    EXPECT_TRUE(FolderContent(showFolder).empty());
}

TEST_F(NetworkingHttpTest, CredentialsFileIsOwnerOnly)
{
    ShowCredentials::WriteToken(showFolder.string(), kToken);
    const fs::perms perms = fs::status(showFolder / ShowCredentials::kFileName).permissions();
    // The token file is written readable and writable by the owner only, 0600.
    EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ShowCredentials::ReadToken(showFolder.string()), kToken);

    fs::permissions(showFolder / ShowCredentials::kFileName, fs::perms::group_read, fs::perm_options::add);
    try {
        // Once the file is group-readable it is refused, and the error must not quote the token.
        ShowCredentials::ReadToken(showFolder.string());
        ADD_FAILURE() << "a group-readable credentials file was read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find(kToken), std::string::npos);
    }
    // A folder with no token file gives an empty token rather than an error.
    EXPECT_EQ(ShowCredentials::ReadToken((showFolder / "none").string()), "");

    WriteAll(showFolder / "show.json", ShowJson("https://service.example/api"));
    // The group bit is taken off again so the account below can read the token.
    fs::permissions(showFolder / ShowCredentials::kFileName, fs::perms::group_read, fs::perm_options::remove);
    // The account is built from the show folder alone. The test expects the show id, the token,
    // the base written into show.json, and a key file path of show.key in that folder.
    const ShowAccount account
        = ShowAccount::FromPackage(ShowPackageInfo::FromShowFolder(showFolder.string()));
    EXPECT_EQ(account.credentials.showId, kShowId);
    EXPECT_EQ(account.credentials.token, kToken);
    EXPECT_EQ(account.package.webServiceBase, "https://service.example/api");
    EXPECT_EQ(account.package.keyFilePath, (showFolder / "show.key").string());
}

} // namespace
