// The web service's newest version, fetched to play. The requests run on a
// thread of their own (OffGuiWork): the window answers while the service
// thinks, stalls or never answers. Sharing is in MusicalMainControllerShare.cpp.
#include "MusicalMainController.h"

#include "EditController.h"
#include "LocalChangelogFiles.h"
#include "PlayerFactory.h"
#include "ShowManager.h"
#include "WebServiceAnswers.h"
#include "WebServiceClient.h"

#include <mivo_core/cmn/MIVOVersion.h>
#include <mivo_networking_http/networking/DownloadPlan.h>
#include <mivo_networking_http/networking/MIVODownloader.h>
#include <mivo_networking_http/networking/NetworkApiInterface.h>
#include <mivo_networking_http/networking/ShowFileName.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>
#include <mivo_player_core/Interface.h>

#include <QString>

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>

namespace mivo::qt {

namespace fs = std::filesystem;
using mivo::networking::NetworkApiInterface;
using mivo::networking::ShowAccount;

namespace {

// What came of fetching the newest version: its file name in the show folder,
// or why there is none (a sentence).
struct LatestLogDownload {
    std::string fileName;
    cmn::MIVOVersion version;
    std::string problem;
};

// Runs on a thread of the latest-log call.
LatestLogDownload FetchLatestLog(const std::string& base, const ShowAccount& account, int productId,
    const std::string& showFolder, const OffGuiWork::Piece& piece)
{
    const auto api = WebServiceClient(base, account.credentials, productId, piece);
    const auto latest = api->GetLatestLog();
    if (latest.GetResultCode() != NetworkApiInterface::API_SUCCESS || !latest.HasData()) {
        return { {}, {}, "Get Latest Log Version Failed. " + WebServiceAnswers::FailureText(latest) };
    }
    const cmn::MIVOVersion version(latest.GetData().major, latest.GetData().minor);
    const auto link = api->GetChangelogLinkByVersion(version.GetMajor(), version.GetMinor());
    if (link.GetResultCode() != NetworkApiInterface::API_SUCCESS || !link.HasData()) {
        return { {}, version, "Latest Log Link Request Failed. " + WebServiceAnswers::FailureText(link) };
    }
    const auto& record = link.GetData();
    // The service names the file: only a bare changelog name in the show folder is taken.
    const auto target = mivo::networking::ShowFileName::TargetPath(showFolder, record.fileName, "LOG");
    if (!target) {
        return { {}, version, "The web service named a changelog file that cannot be taken." };
    }
    const std::string linkProblem = WebServiceAnswers::LinkProblem(base, record.link);
    if (!linkProblem.empty()) {
        return { {}, version,
            "The web service's link to version " + version.GetAsString() + " " + linkProblem
                + ", so it was not followed." };
    }
    // This computer's own version of that number (never shared, say) is not
    // written over.
    const std::string kept
        = mivo::networking::LocalVersionClash(showFolder, record.fileName, record.size, record.sha256);
    if (!kept.empty()) {
        return { {}, version,
            "The web service's version " + version.GetAsString()
                + " was not taken: " + WebServiceAnswers::KeptVersion(version, kept) + "." };
    }
    try {
        mivo::networking::MIVODownloader downloader(base, account.credentials, productId);
        downloader.SetCancelFlag(&piece.StopFlag());
        downloader.Download(record.link, *target, record.size, record.sha256);
    } catch (const std::exception& e) {
        return { {}, version, e.what() };
    }
    return { fs::path(*target).filename().string(), version, {} };
}

// This computer's newest other version where the one fetched takes its place
// without its edits: a newer one, or one saved here and never shared (a minor
// version) below it. Said after the download's message; nothing where there
// is none.
std::string VersionPassedOver(const std::string& showFolder, const LatestLogDownload& fetched)
{
    const auto newest = LocalChangelogFiles::NewestBut(showFolder, fetched.fileName);
    if (!newest || *newest == fetched.version) {
        return {};
    }
    const std::string version = fetched.version.GetAsString();
    if (fetched.version < *newest) {
        return "\n\nVersion " + newest->GetAsString() + " on this computer is newer than version " + version
            + " and is not part of it: View Past Logs lists it.";
    }
    if (newest->GetMinor() == 0) {
        return {};
    }
    return "\n\nVersion " + newest->GetAsString()
        + ", saved on this computer and not shared, is not part of version " + version
        + ": View Past Logs lists it.";
}

} // namespace

void MusicalMainController::GetLatestLogClicked_()
{
    if (UsingPortal()) {
        GetLatestLogPortal_();
        return;
    }
    if (!showPackageInfo || !showManager) {
        return;
    }
    // Said at once: without an address there is nothing to switch to.
    if (showPackageInfo->webServiceBase.empty()) {
        onError("This show has no web-service address, so there is no latest log to download. Its edits "
                "are the ones on this computer.",
            "Download Error");
        return;
    }
    if (latestLogWork.IsBusy()) {
        return;
    }
    try {
        const ShowAccount account = ShowAccount::FromPackage(*showPackageInfo);
        // Fetched first, asked after: what becomes of unsaved edits is asked when
        // the version is at hand to take their place, so nothing edited while
        // the download ran is dropped unasked.
        latestLogWork.Run<LatestLogDownload>(
            [account, productId = factory->productId, folder = showFolder](const OffGuiWork::Piece& piece) {
                return FetchLatestLog(account.package.webServiceBase, account, productId, folder, piece);
            },
            [this](LatestLogDownload fetched) {
                if (!fetched.problem.empty()) {
                    onError("Log failed to download. " + fetched.problem, "Download Error");
                    return;
                }
                SwitchChangelog_(
                    [this, fetched] {
                        onInformation("Log version " + std::to_string(fetched.version.GetMajor()) + "."
                                + std::to_string(fetched.version.GetMinor()) + " has been downloaded."
                                + VersionPassedOver(showFolder, fetched),
                            "Download successful");
                        try {
                            // The file just fetched: the newest name in the folder may
                            // be a damaged file that does not read.
                            UseChangelog_(fetched.fileName);
                        } catch (const std::exception& e) {
                            onError(std::string("Log failed to download. ") + e.what(), "Download Error");
                        }
                    },
                    fetched.fileName);
            });
    } catch (const std::exception& e) {
        onError(std::string("Log failed to download. ") + e.what(), "Download Error");
    }
}

void MusicalMainController::GetLatestLogPortal_()
{
    std::cout << "Placeholder for Get Latest Log.\n";
}

} // namespace mivo::qt
