// The edits and the web service: sharing them as the next major version, and
// fetching the service's newest version to play. The requests run on threads
// of their own (WebServiceCall): the window answers while the service thinks,
// stalls or never answers.
#include "MusicalMainController.h"

#include "EditController.h"
#include "PlayerFactory.h"
#include "ShowManager.h"
#include "TimelineEditController.h"
#include "WebServiceAnswers.h"

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/cmn/MIVOVersion.h>
#include <mivo_networking_http/networking/MIVODownloader.h>
#include <mivo_networking_http/networking/NetworkApiInterface.h>
#include <mivo_networking_http/networking/ShowFileName.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>
#include <mivo_player_core/Interface.h>

#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace mivo::qt {

namespace fs = std::filesystem;
using mivo::networking::ChangelogInfo;
using mivo::networking::ChangelogInfoList;
using mivo::networking::NetworkApiInterface;
using mivo::networking::RequestResult;
using mivo::networking::ShowAccount;

namespace {

const char* const kShareCompleteText = "Your edits are now available in Bell|wyn and Cor|vane.";

// The same edits, whatever versions and times the two carry.
bool SameEdits(const CL::ChangeLog& a, const CL::ChangeLog& b)
{
    CL::ChangeLog aligned = a;
    aligned.SetVersion(b.GetVersion());
    aligned.SetModificationTime(b.GetModificationTime());
    return aligned == b;
}

// What came of fetching the newest version: its file name in the show folder,
// or why there is none (a sentence).
struct LatestLogDownload {
    std::string fileName;
    cmn::MIVOVersion version;
    std::string problem;
};

// Runs on a thread of the latest-log call.
LatestLogDownload FetchLatestLog(const std::string& base, const ShowAccount& account, int productId,
    const std::string& showFolder, const std::atomic<bool>& cancel)
{
    const auto api = WebServiceCall::Client(base, account.credentials, productId, cancel);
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
    try {
        mivo::networking::MIVODownloader downloader(base, account.credentials, productId);
        downloader.SetCancelFlag(&cancel);
        downloader.Download(record.link, *target, record.size, record.sha256);
    } catch (const std::exception& e) {
        return { {}, version, e.what() };
    }
    return { fs::path(*target).filename().string(), version, {} };
}

} // namespace

// What a share sends: the new version's file, written into a folder of its own
// (which goes with the last holder), and what it was made of.
struct MusicalMainController::ShareUpload_ {
    std::shared_ptr<QTemporaryDir> folder;
    std::string fileName;
    int major = 0;
    std::shared_ptr<Interface> player;
    std::string changelogInUse;
    std::shared_ptr<const CL::ChangeLog> edits;
};

void MusicalMainController::onSaveAndUploadButton()
{
    if (UsingPortal()) {
        onSaveAndUploadPortalButton();
        return;
    }
    // One share at a time: the edits the first sends are the ones it reports on.
    if (shareCall.IsBusy()) {
        return;
    }
    try {
        if (!player || !showManager || !showPackageInfo) {
            ShowSaveState_();
            return;
        }
        // Nothing was tried, so no connection is to blame; the edits stay unsaved.
        if (showPackageInfo->webServiceBase.empty()) {
            onError("This show has no web-service address, so its edits cannot be shared. Save keeps "
                    "them on this computer.",
                "Save and Share Failed");
            ShowSaveState_();
            return;
        }
        const ShowAccount account = ShowAccount::FromPackage(*showPackageInfo);
        shareCall.Start<RequestResult<ChangelogInfoList>>(
            [account, productId = factory->productId](const std::atomic<bool>& cancel) {
                return WebServiceCall::Client(
                    account.package.webServiceBase, account.credentials, productId, cancel)
                    ->GetAvailableLogs();
            },
            [this, account](RequestResult<ChangelogInfoList> logs) { ShareAsNextMajor_(account, logs); });
    } catch (const std::exception& e) {
        onError(e.what(), "Save and Share Failed");
        ShowSaveState_();
    }
}

void MusicalMainController::ShareAsNextMajor_(
    const ShowAccount& account, const RequestResult<ChangelogInfoList>& logs)
{
    if (logs.GetResultCode() != NetworkApiInterface::API_SUCCESS || !logs.HasData()) {
        std::string text = "Failed to get current log on server. " + WebServiceAnswers::FailureText(logs);
        if (logs.GetResultCode() == NetworkApiInterface::API_NETWORK_ERROR) {
            text += " Check internet connectivity?";
        }
        onError(text, "Server Error on Save");
        ShowSaveState_();
        return;
    }
    if (!player || !showManager) {
        ShowSaveState_();
        return;
    }
    int newMajor = 1;
    for (const auto& log : logs.GetData()) {
        newMajor = std::max(newMajor, log.major + 1);
    }
    // The new version goes into the show folder only once the service has it:
    // a share that fails leaves the saved versions as they were, and the next
    // share still offers these edits. A version kept here that the service
    // lacks would be taken by the next share's number for other edits.
    ShareUpload_ upload;
    try {
        // As a save does, this pauses playback.
        const CL::Editor* editor = showManager->GetEditorForEditing();
        upload.folder = std::make_shared<QTemporaryDir>();
        if (!upload.folder->isValid()) {
            throw std::runtime_error(
                "The edits could not be made ready to share: " + upload.folder->errorString().toStdString());
        }
        upload.fileName = player->SaveChangelogCopy(upload.folder->path().toStdString(), newMajor, 0);
        upload.major = newMajor;
        upload.player = player;
        upload.changelogInUse = player->GetChangelogFilename();
        upload.edits = std::make_shared<const CL::ChangeLog>(editor->GetChangeLog());
    } catch (const std::exception& e) {
        onError(e.what(), "Save and Share Failed");
        ShowSaveState_();
        return;
    }
    shareCall.Start<RequestResult<ChangelogInfo>>(
        [account, productId = factory->productId, folder = upload.folder, fileName = upload.fileName,
            major = upload.major](const std::atomic<bool>& cancel) {
            return WebServiceCall::Client(
                account.package.webServiceBase, account.credentials, productId, cancel)
                ->UploadChangelog(
                    folder->path().toStdString(), fileName, static_cast<std::uint16_t>(major), 0);
        },
        [this, upload](RequestResult<ChangelogInfo> uploaded) { KeepSharedVersion_(upload, uploaded); });
}

void MusicalMainController::KeepSharedVersion_(
    const ShareUpload_& upload, const RequestResult<ChangelogInfo>& uploaded)
{
    if (uploaded.GetResultCode() != NetworkApiInterface::API_SUCCESS) {
        onError("The edits failed to upload. Upload returned an error. "
                + WebServiceAnswers::FailureText(uploaded)
                + " The show's saved versions are as they were, and Share still offers these edits.",
            "Save and Share Failed");
        ShowSaveState_();
        return;
    }
    try {
        const CL::Editor* editor = player ? player->GetChangeLogEditor() : nullptr;
        if (editor != nullptr && player == upload.player
            && player->GetChangelogFilename() == upload.changelogInUse
            && SameEdits(editor->GetChangeLog(), *upload.edits)) {
            player->SaveChangelog(upload.major, 0);
            showManager->GetPlayer()->LoadNewChangeLog();
            if (editController) {
                editController->OnChangeLogUploaded();
            }
        } else {
            // Edited (or switched) while the upload ran: the version shared is
            // kept as it was sent, and what came after it stays to be saved and
            // shared.
            const CL::ChangeLog shared(
                (fs::path(upload.folder->path().toStdString()) / upload.fileName).string(), {});
            // As private as the version it was made from.
            shared.WriteToFile((fs::path(showFolder) / upload.fileName).string(),
                upload.changelogInUse.empty() ? std::string()
                                              : (fs::path(showFolder) / upload.changelogInUse).string());
        }
        SetFileTimeToNow(QString::fromStdString((fs::path(showFolder) / upload.fileName).string()));
    } catch (const std::exception& e) {
        onError(
            std::string("The edits were shared, but the shared version could not be kept on this computer: ")
                + e.what(),
            "Save and Share Failed");
        ShowSaveState_();
        return;
    }
    ShowSaveState_();
    onInformation(kShareCompleteText, "Share Complete");
}

void MusicalMainController::onSaveAndUploadPortalButton()
{
    // Nothing to share through: saying "Share Complete" would hide that the edits
    // went nowhere.
    onError("Sharing through the portal is not available.", "Save and Share Failed");
}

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
    if (latestLogCall.IsBusy()) {
        return;
    }
    try {
        const ShowAccount account = ShowAccount::FromPackage(*showPackageInfo);
        // Fetched first, asked after: what becomes of unsaved edits is asked when
        // the version is at hand to take their place, so nothing edited while
        // the download ran is dropped unasked.
        latestLogCall.Start<LatestLogDownload>(
            [account, productId = factory->productId, folder = showFolder](const std::atomic<bool>& cancel) {
                return FetchLatestLog(account.package.webServiceBase, account, productId, folder, cancel);
            },
            [this](LatestLogDownload fetched) {
                if (!fetched.problem.empty()) {
                    onError("Log failed to download. " + fetched.problem, "Download Error");
                    return;
                }
                SwitchChangelog_([this, fetched] {
                    onInformation("Log version " + std::to_string(fetched.version.GetMajor()) + "."
                            + std::to_string(fetched.version.GetMinor()) + " has been downloaded.",
                        "Download successful");
                    try {
                        // The file just fetched: the newest name in the folder may
                        // be a damaged file that does not read.
                        UseChangelog_(fetched.fileName);
                    } catch (const std::exception& e) {
                        onError(std::string("Log failed to download. ") + e.what(), "Download Error");
                    }
                });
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
