// Sharing the edits as the next major version. The edits are kept in the show
// folder from the moment Share is pressed; the version they are shared as is
// numbered above the service's versions and this computer's, written here, and
// that same file is sent. A Share that fails, is stopped or never ends leaves
// that version here, where the next start opens it; one whose answer was lost
// never makes later edits look older than it, as every later version is
// numbered above it.
#include "MusicalMainController.h"

#include "DialogTypeText.h"
#include "EditController.h"
#include "EditModel.h"
#include "LocalChangelogFiles.h"
#include "PlayerFactory.h"
#include "ShowManager.h"
#include "WebServiceAnswers.h"
#include "WebServiceClient.h"

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/cmn/MIVOVersion.h>
#include <mivo_networking_http/networking/NetworkApiInterface.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>
#include <mivo_player_core/Interface.h>
#include <mivo_player_core/SaveRefusedError.h>

#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>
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

} // namespace

// A Share from its press to what came of it.
struct MusicalMainController::ShareRun_ {
    enum class Phase { Listing, Uploading };
    Phase phase = Phase::Listing;
    ShowAccount account;
    // The edits as they were when Share was pressed, and the player they are of.
    std::shared_ptr<const CL::ChangeLog> edits;
    std::shared_ptr<Interface> player;
    // The version of the show folder that holds them; empty where none could
    // be written, and `notKept` says why.
    std::string keptAs;
    std::string notKept;
    // The version they are shared as, once the service has listed its own,
    // and its file: in the show folder, or (where that takes no file) in a
    // folder of its own.
    cmn::MIVOVersion version;
    std::string fileName;
    std::shared_ptr<QTemporaryDir> spare;
    // Save was pressed while the version's number was not yet known: the save
    // follows once it is, so that it comes after the shared version.
    bool saveWaits = false;
};

bool MusicalMainController::IsSharing() const
{
    return share != nullptr;
}

bool MusicalMainController::ShareAwaitsNumber_() const
{
    return share && share->phase == ShareRun_::Phase::Listing;
}

bool MusicalMainController::SaveWaitsForShare_()
{
    if (!ShareAwaitsNumber_()) {
        return false;
    }
    share->saveWaits = true;
    ShowShareState_();
    return true;
}

cmn::MIVOVersion MusicalMainController::VersionToFollow_(const std::string& leftOut)
{
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    FindLatestLogVersion(major, minor);
    cmn::MIVOVersion newest(major, minor);
    if (!leftOut.empty()) {
        newest = LocalChangelogFiles::NewestBut(showFolder, leftOut).value_or(cmn::MIVOVersion());
    }
    // The version in use counts too: where the folder cannot be listed (it was
    // renamed away), the file to be written is still the one after it.
    if (player && player->GetChangeLogEditor() != nullptr) {
        newest = std::max(newest, player->GetChangeLogEditor()->GetVersion());
    }
    // The service may hold a version sent this session though no answer said
    // so, or hold it where this computer's copy could not be written.
    if (sentVersion) {
        newest = std::max(newest, *sentVersion);
    }
    return newest;
}

std::string MusicalMainController::ShareUnderWayText() const
{
    if (!share) {
        return {};
    }
    std::string text = share->phase == ShareRun_::Phase::Listing
        ? "Your edits are being shared; the web service has not yet listed its versions."
        : "Your edits are being shared as version " + share->version.GetAsString()
            + "; the web service has not answered yet.";
    text += share->keptAs.empty()
        ? " They could not be saved on this computer."
        : " They are saved on this computer as version " + KeptVersionText_(*share) + ".";
    return text;
}

std::string MusicalMainController::KeptVersionText_(const ShareRun_& run)
{
    const auto version = LocalChangelogFiles::VersionOf(run.keptAs);
    return version ? version->GetAsString() : run.keptAs;
}

void MusicalMainController::ShowShareState_()
{
    std::string text;
    if (share) {
        text = share->phase == ShareRun_::Phase::Listing
            ? "Sharing: asking the web service for its versions..."
            : "Sharing: sending version " + share->version.GetAsString() + " to the web service...";
        if (share->saveWaits) {
            text += " Save follows.";
        }
        if (closingAfterShare) {
            text += " The program closes once it has gone through.";
        }
    }
    if (QObject* window = GetQmlObject()) {
        window->setProperty("shareStatus", QString::fromStdString(text));
    }
}

void MusicalMainController::onSaveAndUploadButton()
{
    if (UsingPortal()) {
        onSaveAndUploadPortalButton();
        return;
    }
    // Pressing Share greys Save; whatever comes of the press, Save then shows
    // whether there is anything to save, as the menu's Save does.
    const auto showSaveState = ShowSaveStateOnReturn_();
    // One Share at a time: the edits the first sends are the ones it reports on.
    if (share) {
        onInformation(
            ShareUnderWayText() + " Share again once it has ended to share what was edited since it began.",
            "Share in Progress");
        return;
    }
    // Nothing edited since the last Share went through: another would send
    // the same edits again as a new version.
    if (editController && editController->GetEditModel() && !editController->GetEditModel()->needsUpload) {
        onInformation("These edits are shared already. Share sends what is edited next.", "Nothing to Share");
        return;
    }
    try {
        if (!player || !showManager || !showPackageInfo) {
            return;
        }
        // Nothing was tried, so no connection is to blame; the edits stay unsaved.
        if (showPackageInfo->webServiceBase.empty()) {
            onError("This show has no web-service address, so its edits cannot be shared. Save keeps "
                    "them on this computer.",
                "Save and Share Failed");
            return;
        }
        // Nothing to keep, and nothing to send: the version in use would be
        // shared above the one that could not be read.
        if (const Interface::UnreadChangeLog* unread = player->VersionRefusingSaves();
            unread != nullptr && !HasUnsavedEdits()) {
            onError("The edits were not shared: version " + unread->version.GetAsString()
                    + " could not be read when the show opened, and a version shared after it would "
                      "open in its place at every later start, without its edits. "
                    + unread->reason,
                "Share Failed");
            return;
        }
        auto run = std::make_shared<ShareRun_>();
        run->account = ShowAccount::FromPackage(*showPackageInfo);
        run->player = player;
        // In the show folder from this moment on: a Share the program does not
        // live to end (killed, the computer switched off) leaves them where the
        // next start opens them.
        if (HasUnsavedEdits()) {
            try {
                SaveNextVersion_();
            } catch (const SaveRefusedError& e) {
                // A version of the team's could not be read: no version may
                // follow it, here or on the service.
                onError(e.what(), "Save and Share Failed");
                return;
            } catch (const std::exception& e) {
                run->notKept = e.what();
            }
        }
        if (run->notKept.empty()) {
            run->keptAs = player->GetChangelogFilename();
        }
        // As a save does, this pauses playback.
        run->edits
            = std::make_shared<const CL::ChangeLog>(showManager->GetEditorForEditing()->GetChangeLog());
        share = run;
        shareWork.Run<RequestResult<ChangelogInfoList>>(
            [account = run->account, productId = factory->productId, timeout = webServiceTimeout](
                const OffGuiWork::Piece& piece) {
                const auto api
                    = WebServiceClient(account.package.webServiceBase, account.credentials, productId, piece);
                api->SetTimeout(timeout);
                return api->GetAvailableLogs();
            },
            [this](RequestResult<ChangelogInfoList> logs) { ShareAsNextMajor_(logs); });
        ShowShareState_();
    } catch (const std::exception& e) {
        share.reset();
        onError(e.what(), "Save and Share Failed");
        ShowShareState_();
    }
}

void MusicalMainController::ShareAsNextMajor_(const RequestResult<ChangelogInfoList>& logs)
{
    if (!share) {
        return;
    }
    ShareRun_& run = *share;
    if (logs.GetResultCode() != NetworkApiInterface::API_SUCCESS || !logs.HasData()) {
        std::string text = "Failed to get current log on server. " + WebServiceAnswers::FailureText(logs);
        if (WebServiceAnswers::Unreached(logs)) {
            text += " Check internet connectivity?";
        }
        ShareFailed_(text, "Server Error on Save");
        return;
    }
    // Above the service's versions and this computer's: no version of either
    // is ever replaced, and the shared one is the newest of both.
    int newMajor = VersionToFollow_().GetMajor() + 1;
    for (const auto& log : logs.GetData()) {
        newMajor = std::max(newMajor, log.major + 1);
    }
    if (newMajor > std::numeric_limits<std::uint16_t>::max()) {
        ShareFailed_(
            "The edits cannot be shared: no version number is left above the web service's.", "Share Failed");
        return;
    }
    run.version = cmn::MIVOVersion(static_cast<std::uint16_t>(newMajor), 0);
    try {
        WriteSharedVersion_(run);
    } catch (const SaveRefusedError& e) {
        EndShare_(false, e.what(), "Save and Share Failed", kDialogError);
        return;
    } catch (const std::exception& e) {
        ShareFailed_(std::string("The edits could not be made ready to share: ") + e.what(), "Share Failed");
        return;
    }
    run.phase = ShareRun_::Phase::Uploading;
    // From here on the service may hold it, whatever it answers.
    sentVersion = std::max(sentVersion.value_or(run.version), run.version);
    const std::string folder = run.spare ? run.spare->path().toStdString() : showFolder;
    shareWork.Run<RequestResult<ChangelogInfo>>(
        [account = run.account, productId = factory->productId, timeout = webServiceTimeout, folder,
            fileName = run.fileName, version = run.version,
            spare = run.spare](const OffGuiWork::Piece& piece) {
            const auto api
                = WebServiceClient(account.package.webServiceBase, account.credentials, productId, piece);
            api->SetTimeout(timeout);
            return api->UploadChangelog(folder, fileName, version.GetMajor(), version.GetMinor());
        },
        [this](RequestResult<ChangelogInfo> uploaded) { ShareAnswered_(uploaded); });
    const bool saveWaits = run.saveWaits;
    run.saveWaits = false;
    ShowShareState_();
    if (saveWaits) {
        onSaveButton();
    }
}

void MusicalMainController::WriteSharedVersion_(ShareRun_& run)
{
    const int major = run.version.GetMajor();
    try {
        const CL::Editor* editor = player ? player->GetChangeLogEditor() : nullptr;
        if (editor != nullptr && player == run.player && SameEdits(editor->GetChangeLog(), *run.edits)) {
            // Unchanged since the press: the shared version is the one in use.
            run.fileName = player->SaveChangelog(major, 0);
            showManager->GetPlayer()->LoadNewChangeLog();
            if (editController) {
                editController->OnChangeLogSaved();
            }
        } else {
            run.fileName = run.player->SaveChangelogCopy(*run.edits, showFolder, major, 0);
        }
        run.keptAs = run.fileName;
        return;
    } catch (const SaveRefusedError&) {
        // Not a folder that takes no file: sent from elsewhere, it would be
        // the version every start opens all the same.
        throw;
    } catch (const std::exception& e) {
        if (run.keptAs.empty()) {
            run.notKept = e.what();
        }
    }
    // The show folder takes no file: the version is sent from a folder of its
    // own, which goes with the Share.
    run.spare = std::make_shared<QTemporaryDir>();
    if (!run.spare->isValid()) {
        throw std::runtime_error(run.spare->errorString().toStdString());
    }
    run.fileName = run.player->SaveChangelogCopy(*run.edits, run.spare->path().toStdString(), major, 0);
}

void MusicalMainController::ShareAnswered_(const RequestResult<ChangelogInfo>& uploaded)
{
    if (!share) {
        return;
    }
    ShareRun_& run = *share;
    const std::string version = run.version.GetAsString();
    if (uploaded.GetResultCode() != NetworkApiInterface::API_SUCCESS) {
        std::string text = "The edits failed to upload. ";
        const int status = uploaded.GetHttpStatus();
        if (status >= 300) {
            text += "Upload returned an error. ";
        }
        text += WebServiceAnswers::FailureText(uploaded);
        if (WebServiceAnswers::Unreached(uploaded)) {
            text += " Check internet connectivity?";
        } else if (uploaded.ReachedService() && status < 300) {
            text += " The web service may have stored version " + version + " all the same.";
        }
        ShareFailed_(text, "Share Failed");
        return;
    }
    if (!run.spare) {
        SetFileTimeToNow(QString::fromStdString((fs::path(showFolder) / run.fileName).string()));
    }
    const CL::Editor* editor = player ? player->GetChangeLogEditor() : nullptr;
    const bool unchanged
        = editor != nullptr && player == run.player && SameEdits(editor->GetChangeLog(), *run.edits);
    if (unchanged && editController) {
        if (!run.keptAs.empty()) {
            editController->OnChangeLogUploaded();
        } else {
            // Shared, not saved: Share has nothing more to send, Save still
            // keeps them here.
            editController->OnChangeLogShared();
        }
    }
    if (run.keptAs.empty()) {
        EndShare_(true,
            "Your edits are now available in Bell|wyn and Cor|vane as version " + version
                + ", but they could not be saved on this computer: " + run.notKept
                + " Save keeps them here once the show folder takes them.",
            "Save Failed", kDialogError);
        return;
    }
    std::string text = kShareCompleteText;
    if (!unchanged) {
        text += " What was edited after Share was pressed is not shared yet.";
    }
    EndShare_(true, text, "Share Complete", kDialogInformation);
}

void MusicalMainController::KeepUnshared_(ShareRun_& run)
{
    // Nothing was sent, or a later save already stands above it.
    if (run.phase != ShareRun_::Phase::Uploading || VersionToFollow_() != run.version) {
        return;
    }
    const int major = run.version.GetMajor();
    try {
        const CL::Editor* editor = player ? player->GetChangeLogEditor() : nullptr;
        if (editor != nullptr && player == run.player && player->GetChangelogFilename() == run.fileName
            && SameEdits(editor->GetChangeLog(), *run.edits)) {
            run.keptAs = player->SaveChangelog(major, 1);
            showManager->GetPlayer()->LoadNewChangeLog();
            if (editController) {
                editController->OnChangeLogSaved();
            }
        } else {
            run.keptAs = run.player->SaveChangelogCopy(*run.edits, showFolder, major, 1);
        }
        run.notKept.clear();
    } catch (const std::exception& e) {
        // The version sent holds them still, where it could be written.
        std::cerr << "The edits that were not shared could not be saved once more: " << e.what() << '\n';
    }
}

void MusicalMainController::ShareFailed_(const std::string& why, const std::string& titleWhenKept)
{
    ShareRun_& run = *share;
    KeepUnshared_(run);
    // Share still offers them, as nothing says the team has them.
    if (run.keptAs.empty()) {
        EndShare_(false, why + " They could not be saved on this computer either: " + run.notKept,
            "Save and Share Failed", kDialogError);
        return;
    }
    EndShare_(false,
        why + " Your edits are saved on this computer as version " + KeptVersionText_(run)
            + ", and Share still offers them.",
        titleWhenKept, kDialogError);
}

void MusicalMainController::EndShare_(
    bool shared, const std::string& text, const std::string& title, int type)
{
    const std::shared_ptr<ShareRun_> run = std::move(share);
    share.reset();
    shareWork.Stop();
    ShowDialog(text, title, type);
    ShowShareState_();
    ShowSaveState_();
    emit ShareEnded(shared);
    if (run->saveWaits) {
        onSaveButton();
    }
}

void MusicalMainController::CancelShare()
{
    if (!share) {
        return;
    }
    KeepUnshared_(*share);
    std::string text = "The Share was stopped.";
    if (share->phase == ShareRun_::Phase::Uploading) {
        text += " The web service may have stored version " + share->version.GetAsString() + " all the same.";
    }
    text += share->keptAs.empty() ? " Your edits could not be saved on this computer: " + share->notKept
                                  : " Your edits are saved on this computer as version "
            + KeptVersionText_(*share) + ", and Share still offers them.";
    EndShare_(false, text, "Share Stopped", share->keptAs.empty() ? kDialogError : kDialogInformation);
}

void MusicalMainController::SetClosingAfterShare(bool closing)
{
    closingAfterShare = closing;
    ShowShareState_();
}

void MusicalMainController::CancelShareClicked_()
{
    CancelShare();
}

void MusicalMainController::CheckVersionInUseShared_()
{
    // A major version reads as shared, but one whose Share the program did not
    // live to end (killed while it uploaded) may never have reached the
    // service, and the team would take it for shared.
    if (UsingPortal() || !player || !showPackageInfo || showPackageInfo->webServiceBase.empty()) {
        return;
    }
    // Share refuses a version below one that could not be read: nothing to offer.
    const CL::Editor* editor = player->GetChangeLogEditor();
    if (editor == nullptr || editor->GetVersion().GetMinor() != 0 || editor->GetVersion().GetMajor() == 0
        || player->VersionRefusingSaves() != nullptr) {
        return;
    }
    const cmn::MIVOVersion version = editor->GetVersion();
    const std::string fileName = player->GetChangelogFilename();
    try {
        sharedCheckWork.Run<RequestResult<ChangelogInfoList>>(
            [account = ShowAccount::FromPackage(*showPackageInfo), productId = factory->productId,
                timeout = webServiceTimeout](const OffGuiWork::Piece& piece) {
                const auto api
                    = WebServiceClient(account.package.webServiceBase, account.credentials, productId, piece);
                api->SetTimeout(timeout);
                return api->GetAvailableLogs();
            },
            [this, version, fileName](RequestResult<ChangelogInfoList> logs) {
                // A list that did not come tells nothing.
                if (logs.GetResultCode() != NetworkApiInterface::API_SUCCESS || !logs.HasData()) {
                    return;
                }
                for (const auto& log : logs.GetData()) {
                    if (log.major == version.GetMajor() && log.minor == version.GetMinor()) {
                        return;
                    }
                }
                // Only for the version the list was asked for, and not while a
                // Share says for itself what it sends.
                const CL::Editor* inUse = player ? player->GetChangeLogEditor() : nullptr;
                if (share || inUse == nullptr || inUse->GetVersion() != version
                    || player->GetChangelogFilename() != fileName || !editController) {
                    return;
                }
                editController->OnChangeLogNotShared();
            });
    } catch (const std::exception& e) {
        std::cerr << "Whether the web service holds version " << version.GetAsString()
                  << " could not be asked: " << e.what() << '\n';
    }
}

void MusicalMainController::onSaveAndUploadPortalButton()
{
    // Nothing to share through: saying "Share Complete" would hide that the edits
    // went nowhere.
    onError("Sharing through the portal is not available.", "Save and Share Failed");
}

} // namespace mivo::qt
