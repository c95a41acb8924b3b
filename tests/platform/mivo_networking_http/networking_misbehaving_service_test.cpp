// The web-service client against a service that misbehaves (the test web
// service's misbehaving modes): it stalls, trickles, streams without end, lies
// about sizes, lists odd names, closes a connection mid-upload. The client
// stays bounded in time and memory, says why a request failed, sends an upload
// once and leaves the show folder as it was when a download does not finish.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <mivo_networking_http/mivo_download/DownloadException.h>
#include <mivo_networking_http/mivo_download/PerformShowDownload.h>
#include <mivo_networking_http/networking/DownloadPlan.h>
#include <mivo_networking_http/networking/MIVODownloader.h>
#include <mivo_networking_http/networking/NetworkApiInterface.h>
#include <mivo_networking_http/networking/TransferLimits.h>

#include "NetworkingTestFiles.h"
#include "NetworkingTestShow.h"
#include "WebServiceProcess.h"

using namespace mivo::networking;
using namespace networking_test;
namespace fs = std::filesystem;

namespace {

using Api = NetworkApiInterface;

// Every file in a folder and its subfolders, hidden ones too, with its content
// (or its size, where that is long).
std::map<std::string, std::string> FolderContent(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            const std::string content = ReadAll(entry.path());
            files[fs::relative(entry.path(), folder).string()]
                = content.size() <= 64 ? content : std::to_string(content.size()) + " bytes";
        }
    }
    return files;
}

// A file list entry of kind SONG.
QByteArray Song(const QByteArray& jsonName, std::uint64_t size)
{
    return R"({"name": ")" + jsonName + R"(", "kind": "SONG", "version": "1.0", "size": )"
        + QByteArray::number(static_cast<qulonglong>(size)) + "}";
}

class MisbehavingServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(local.isValid());
        showFolder = fs::path(local.path().toStdString()) / "show";
        fs::create_directories(showFolder);
    }

    // A service of its own for each case, listing `list` (JSON text as it is).
    void Serve(const QByteArray& list, const QStringList& modes)
    {
        service = std::make_unique<WebServiceProcess>();
        service->SetFileList(kShowId, list);
        ASSERT_TRUE(service->Start(modes)) << service->Output().toStdString();
    }

    std::unique_ptr<Api> MakeApi(std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        auto api = std::make_unique<Api>(service->BaseAddress());
        api->SetCredentials(ShowCredentials { kShowId, kToken }, 7);
        api->SetTimeout(timeout);
        return api;
    }

    ShowAccount Account() const { return networking_test::Account(showFolder, service->BaseAddress()); }

    std::unique_ptr<DownloadPlan> PlanOfList()
    {
        const auto files = MakeApi()->GetAllShowFiles();
        EXPECT_TRUE(files.HasData()) << files.GetDisplayMessage();
        return std::make_unique<DownloadPlan>(
            files.HasData() ? GetDownloadPlan(files.GetData()) : DownloadPlan {});
    }

    // How often the service has received `request` ("POST /shows/..."), once
    // it has printed `last`, a request sent after the ones counted.
    int Count(const QByteArray& request, const QByteArray& last)
    {
        QByteArray output = service->Output();
        for (int i = 0; i < 12000 && !output.contains(last); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            output = service->Output();
        }
        EXPECT_TRUE(output.contains(last)) << output.toStdString();
        return static_cast<int>(output.count(request));
    }

    QTemporaryDir local;
    fs::path showFolder;
    std::unique_ptr<WebServiceProcess> service;
};

// A service that accepts and never answers, and one that sends its answer's
// body a byte at a time (never idle for the timeout, so only a bound on the
// whole time ends it): each request ends near its timeout saying so.
TEST_F(MisbehavingServiceTest, StalledOrTricklingServiceFailsSayingWhy)
{
    struct Case {
        const char* what;
        QStringList modes;
        std::string message;
    };
    const Case cases[] = {
        { "silent", { QStringLiteral("--misbehave"), QStringLiteral("stall:GET:/") },
            "The web service did not answer within 0.5 s." },
        { "a byte every 20 ms", { QStringLiteral("--trickle-ms"), QStringLiteral("20") },
            "The web service did not send its whole answer within 0.5 s." },
    };
    QByteArray longList = "[";
    for (int i = 0; i < 40; ++i) {
        longList += Song("song number " + QByteArray::number(i) + ".mid", 1) + ",";
    }
    longList += Song("last.mid", 1) + "]";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve(longList, c.modes);
        const auto result = MakeApi(std::chrono::milliseconds(500))->GetAllShowFiles();
        EXPECT_EQ(result.GetResultCode(), Api::API_NETWORK_ERROR);
        EXPECT_FALSE(result.HasData());
        EXPECT_EQ(result.GetDisplayMessage(), c.message);
    }
}

// Qt's network access manager sends a request again when its connection
// closes before an answer; an upload must go once.
TEST_F(MisbehavingServiceTest, UploadClosedUnansweredIsSentOnce)
{
    Serve("[]", { QStringLiteral("--misbehave"), QStringLiteral("close:POST:/") });
    WriteAll(showFolder / "Spring Show-2.0.logdata", "edits");
    auto api = MakeApi();
    const auto uploaded = api->UploadChangelog(showFolder.string(), "Spring Show-2.0.logdata", 2, 0);
    EXPECT_EQ(uploaded.GetResultCode(), Api::API_NETWORK_ERROR);
    EXPECT_EQ(uploaded.GetDisplayMessage(), "The web service closed the connection without answering.");
    EXPECT_EQ(api->GetAllShowFiles().GetResultCode(), Api::API_SUCCESS);
    EXPECT_EQ(Count("POST /shows/spring-show/logs/2.0", "GET /shows/spring-show/files"), 1);
}

// A body of any size goes to the file a bounded piece at a time; one larger
// than listed is refused as it arrives (with its length announced or not),
// and Cancel stops one that would run for long. Nothing stays behind.
TEST_F(MisbehavingServiceTest, StreamedBodyIsBoundedAndLeavesNothingWhenStopped)
{
    constexpr std::uint64_t kStreamed = 256ull * 1024 * 1024;
    struct Case {
        const char* what;
        QStringList modes;
        std::uint64_t listed;
        bool cancel;
        const char* outcome;
    };
    const QStringList stream { QStringLiteral("--stream-bytes"), QString::number(kStreamed) };
    const Case cases[] = {
        { "whole", stream, kStreamed, false, "installed" },
        { "cancelled", stream, 3 * kStreamed, true, "cancelled" },
        { "larger than listed", stream, 1000, false, "The file 1.mid is larger than the web service said" },
        { "larger than listed, no length", stream + QStringList { QStringLiteral("--no-length") }, 1000,
            false, "The file 1.mid is larger than the web service said" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve("[" + Song("1.mid", c.listed) + "]", c.modes);
        fs::remove_all(showFolder);
        WriteAll(showFolder / "songs" / "1.mid", "old song");

        MIVODownloader downloader(service->BaseAddress(), ShowCredentials { kShowId, kToken }, 7);
        std::atomic<bool> cancel { false };
        downloader.SetCancelFlag(&cancel);
        std::uint64_t last = 0;
        std::uint64_t largestPiece = 0;
        downloader.SetProgress([&](std::uint64_t received, std::uint64_t) {
            largestPiece = std::max(largestPiece, received - last);
            last = received;
            if (c.cancel && received > 10 * limits::kReadBufferSize) {
                cancel = true;
            }
        });
        std::string outcome = "installed";
        try {
            downloader.Download(
                "shows/spring-show/files/1.mid", (showFolder / "songs" / "1.mid").string(), c.listed, {});
        } catch (const mivo_download::DownloadCancelled&) {
            outcome = "cancelled";
        } catch (const mivo_download::DownloadException& e) {
            outcome = e.what();
        }
        EXPECT_EQ(outcome.rfind(c.outcome, 0), 0u) << outcome;
        EXPECT_LE(largestPiece, limits::kReadBufferSize);
        if (outcome == "installed") {
            EXPECT_EQ(fs::file_size(showFolder / "songs" / "1.mid"), kStreamed);
        } else {
            EXPECT_EQ(FolderContent(showFolder),
                (std::map<std::string, std::string> { { "songs/1.mid", "old song" } }));
        }
    }
}

// A show download that does not finish leaves the show folder exactly as it
// was: no new file, no replaced one, no temporary one.
TEST_F(MisbehavingServiceTest, UnfinishedShowDownloadLeavesTheFolderAsItWas)
{
    constexpr std::uint64_t kSize = 1000;
    struct Case {
        const char* what;
        std::uint64_t thirdListed;
        bool cancelAtThird;
    };
    const Case cases[] = {
        { "cancelled at the third file", kSize, true },
        { "third file larger than listed", kSize - 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve("[" + Song("1.mid", kSize) + "," + Song("2.mid", kSize) + "," + Song("3.mid", c.thirdListed)
                + "]",
            { QStringLiteral("--stream-bytes"), QString::number(kSize) });
        fs::remove_all(showFolder);
        WriteAll(showFolder / "songs" / "1.mid", "old song");
        const auto before = FolderContent(showFolder);

        std::atomic<bool> cancel { false };
        auto callbacks = std::make_shared<DownloadCallbacks>();
        const bool cancelAtThird = c.cancelAtThird;
        callbacks->progress
            = [&cancel, cancelAtThird](const std::string& name, std::uint64_t, std::uint64_t) {
                  if (cancelAtThird && name == std::string_view("3.mid")) {
                      cancel = true;
                  }
              };
        EXPECT_THROW(mivo_download::PerformShowDownload(Account(), callbacks, &cancel, {}, 7, PlanOfList()),
            mivo_download::DownloadException);
        EXPECT_EQ(FolderContent(showFolder), before);
    }
}

TEST_F(MisbehavingServiceTest, FileListIsBoundedInLength)
{
    for (const std::size_t count : { limits::kMaxListedFiles, limits::kMaxListedFiles + 1 }) {
        SCOPED_TRACE(count);
        QByteArray list = "[";
        for (std::size_t i = 0; i < count; ++i) {
            list += (i == 0 ? "" : ",") + Song(QByteArray::number(static_cast<qulonglong>(i)) + ".mid", 1);
        }
        Serve(list + "]", { QStringLiteral("--stream-bytes"), QStringLiteral("1") });
        const auto files = MakeApi()->GetAllShowFiles();
        if (count <= limits::kMaxListedFiles) {
            ASSERT_TRUE(files.HasData()) << files.GetDisplayMessage();
            EXPECT_EQ(files.GetData().size(), count);
        } else {
            EXPECT_EQ(files.GetResultCode(), Api::API_BAD_ANSWER);
            EXPECT_EQ(files.GetDisplayMessage(),
                "The web service listed more than 500 files; this program takes no more.");
        }
    }
}

// Names with control or format characters, or no valid text at all, are
// neither requested nor stored; the good one is stored under exactly its
// listed name.
TEST_F(MisbehavingServiceTest, OddNamesAreNeitherRequestedNorStored)
{
    Serve("[" + Song(R"(a\nb.mid)", 4) + "," + Song(R"(\u001b]0;pwned\u0007\u001b[31mred.mid)", 4) + ","
            + Song(R"(tab\there.mid)", 4) + "," + Song(R"(\u202egnp.mid)", 4) + ","
            + Song(R"(\ud800x.mid)", 4) + "," + Song(R"(\u2028x.mid)", 4) + ","
            + Song(R"(\u00dcberture \u5e8f\u66f2.mid)", 4) + "]",
        { QStringLiteral("--stream-bytes"), QStringLiteral("4") });
    const auto files = MakeApi()->GetAllShowFiles();
    ASSERT_TRUE(files.HasData()) << files.GetDisplayMessage();
    EXPECT_EQ(files.GetData().size(), 7u);
    auto plan = std::make_unique<DownloadPlan>(GetDownloadPlan(files.GetData()));
    WriteAll(showFolder / "show.json", ShowJson(""));
    const std::string good = "\xc3\x9c"
                             "berture \xe5\xba\x8f\xe6\x9b\xb2.mid";
    ASSERT_EQ(plan->size(), 1u);
    EXPECT_EQ(plan->front().file.name, good);

    mivo_download::PerformShowDownload(Account(), nullptr, nullptr, {}, 7, std::move(plan));
    std::vector<std::string> stored;
    for (const auto& entry : fs::directory_iterator(showFolder / "songs")) {
        stored.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(stored, std::vector<std::string> { good });
    EXPECT_EQ(Count("GET /shows/spring-show/files/", "GET /shows/spring-show/files/%C3%9Cberture"), 1);
}

} // namespace
