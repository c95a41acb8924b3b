// Keeping the edits: local saves, switching to another version of the
// changelog and the PDF report. Sharing and the web service's newest version
// are in MusicalMainControllerWebService.cpp.
#include "MusicalMainController.h"

#include "ChangelogListModel.h"
#include "ChangelogManagerController.h"
#include "DialogTypeText.h"
#include "EditController.h"
#include "ExportManager.h"
#include "InputDialogController.h"
#include "LocalChangelogFiles.h"
#include "PlayerFactory.h"
#include "ShowManager.h"
#include "TimelineEditController.h"
#include "UnsavedChangesPrompt.h"

#include <mivo_core/CL/Editor.h>
#include <mivo_core/cmn/MIVOVersion.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>
#include <mivo_player_core/Interface.h>
#include <mivo_player_core/UnreadChangeLogsText.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace mivo::qt {

namespace fs = std::filesystem;

namespace {

const char* const kSaveCompleteText
    = "These changes are only saved locally and are NOT distributed to your cast. "
      "We always recommend sharing changes when possible.";

// What the report's header tells of the show; nothing when show.json cannot be read.
std::shared_ptr<const mivo_midi::ShowInfo> ReadShowInfo(const std::string& showFolder)
{
    const fs::path path = fs::path(showFolder) / mivo_midi::ShowDataReader::kShowFileName;
    try {
        return std::make_shared<const mivo_midi::ShowInfo>(
            mivo_midi::ShowDataReader::ReadShowJson(path.string()).first);
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

bool MusicalMainController::UsingPortal()
{
    // This product shares through the web service only; no portal is configured.
    return false;
}

bool MusicalMainController::FindLatestLogVersion(std::uint16_t& major, std::uint16_t& minor)
{
    major = 0;
    minor = 0;
    bool found = false;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(showFolder), ec)) {
        const auto version = LocalChangelogFiles::VersionOf(entry.path().filename().string());
        if (!version) {
            continue;
        }
        if (!found || cmn::MIVOVersion(major, minor) < *version) {
            major = version->GetMajor();
            minor = version->GetMinor();
        }
        found = true;
    }
    return found;
}

QString MusicalMainController::FindLatestLogFile()
{
    return QString::fromStdString(LocalChangelogFiles::FindLatest(showFolder));
}

bool MusicalMainController::SetFileTimeToNow(QString path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadWrite)) {
        return false;
    }
    const bool set = file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    file.close();
    return set;
}

void MusicalMainController::SaveNextVersion_(const std::string& fetched)
{
    cmn::MIVOVersion after = VersionToFollow_();
    // Numbered after the team's version just fetched, these edits (made
    // without its edits) would open in its place at every later start.
    if (const auto fetchedVersion
        = fetched.empty() ? std::nullopt : LocalChangelogFiles::VersionOf(fetched)) {
        const cmn::MIVOVersion before = VersionToFollow_(fetched);
        if (before.GetMinor() < std::numeric_limits<std::uint16_t>::max()
            && cmn::MIVOVersion(before.GetMajor(), before.GetMinor() + 1) < *fetchedVersion) {
            after = before;
        }
    }
    player->SaveChangelog(after.GetMajor(), after.GetMinor() + 1);
    showManager->GetPlayer()->LoadNewChangeLog();
    if (editController) {
        editController->OnChangeLogSaved();
    }
}

std::shared_ptr<void> MusicalMainController::ShowSaveStateOnReturn_()
{
    return std::shared_ptr<void>(nullptr, [this](void*) { ShowSaveState_(); });
}

void MusicalMainController::ShowSaveState_()
{
    // Pressing Save or Share disables Save; whatever came of it, the edit bar
    // then shows the save state as it is (a failed save leaves the edits unsaved).
    if (editController && editController->GetEditBar() != nullptr) {
        editController->GetEditBar()->UpdateButtons();
    }
}

void MusicalMainController::onSaveButton()
{
    const auto showSaveState = ShowSaveStateOnReturn_();
    if (SaveWaitsForShare_()) {
        return;
    }
    try {
        if (!player || !showManager) {
            return;
        }
        SaveNextVersion_();
    } catch (const std::exception& e) {
        // No SaveCompleted: whoever waits for the save to close the program keeps it open.
        onError(e.what(), "Save Failed");
        return;
    }
    emit SaveCompleted();
    onInformation(kSaveCompleteText, "Save Complete");
}

void MusicalMainController::ChangelogLocalSelected_(int index)
{
    if (!changelogManagerController || !showManager || index < 0) {
        return;
    }
    const ChangelogListEntry* row
        = changelogManagerController->GetLocalModel()->GetEntry(static_cast<std::size_t>(index));
    if (row == nullptr) {
        return;
    }
    // Said before anything is asked or saved: this one will not load.
    if (!row->problem.empty()) {
        onError(row->problem, "Changelog Load Failed");
        return;
    }
    // The file the row was read from: of two files with the same version, the
    // one not found damaged. A file gone since it was listed changes nothing.
    std::error_code ec;
    if (row->fileName.empty() || !fs::is_regular_file(fs::path(showFolder) / row->fileName, ec)) {
        return;
    }
    SwitchChangelog_([this, fileName = row->fileName] {
        try {
            if (Interface::IsKeptEditsFileName(fileName)) {
                UseKeptEdits_(fileName);
            } else {
                UseChangelog_(fileName);
            }
        } catch (const std::exception& e) {
            onError(e.what(), "Changelog Load Failed");
            return;
        }
        ReleaseChangelogManager_();
    });
}

void MusicalMainController::ChangelogServerSelected_(int index)
{
    if (!changelogManagerController || !showManager || index < 0) {
        return;
    }
    const std::string versionText = changelogManagerController->GetServerModel()
                                        ->GetVersionString(static_cast<std::size_t>(index))
                                        .toStdString();
    // Fetched first, asked after: what becomes of unsaved edits is asked when
    // the version is at hand to take their place, so nothing edited while the
    // download ran is dropped unasked. The window says how the download went.
    changelogManagerController->DownloadServerLog(versionText, [this](std::string name) {
        if (name.empty()) {
            std::cerr << "Server file does not exist." << std::endl;
            return;
        }
        if (changelogManagerController) {
            changelogManagerController->RefreshLocalLogs();
        }
        SwitchChangelog_([this, name] { UseServerLog_(name); }, name);
    });
}

void MusicalMainController::UseServerLog_(const std::string& name)
{
    if (!changelogManagerController || !showManager) {
        return;
    }
    try {
        UseChangelog_(name);
        changelogManagerController->SetChangelogInUse(name);
    } catch (const std::exception& e) {
        onError(e.what(), "Changelog Load Failed");
        return;
    }
    // The new version plays already: a failure to tidy the older files up is
    // only that.
    try {
        changelogManagerController->PruneLocalLogs();
        changelogManagerController->RefreshLocalLogs();
    } catch (const std::exception& e) {
        onError(e.what(), "Past Logs Not Pruned");
    }
    ReleaseChangelogManager_();
}

void MusicalMainController::SwitchChangelog_(std::function<void()> load, std::string fetched)
{
    if (!HasUnsavedEdits() || !HasEditPermission()) {
        load();
        return;
    }
    // Asked as quitting asks: the edits are saved first, dropped, or the switch
    // is called off.
    DropSwitchPrompt_();
    switchPrompt = UnsavedChangesPrompt::Show(
        player ? UnsavedChangesPrompt::TextFor(*player, false) : UnsavedChangesPrompt::kLoadText,
        QStringLiteral("Save and Load"), QStringLiteral("Load Without Saving"), nullptr, GetEngine(),
        GetFrontWindow());
    QObject* window = switchPrompt->GetQmlObject();
    if (window == nullptr) {
        // No way to ask: nothing is dropped.
        switchPrompt.reset();
        return;
    }
    pendingSwitch = std::move(load);
    pendingSwitchFetched = std::move(fetched);
    emit controllerCreated(QStringLiteral("UnsavedChanges"), switchPrompt.get());
    connect(window, SIGNAL(accepted()), this, SLOT(SwitchAfterSave_()));
    connect(window, SIGNAL(cancelled()), this, SLOT(SwitchWithoutSaving_()));
    connect(window, SIGNAL(negated()), this, SLOT(SwitchCalledOff_()));
}

std::function<void()> MusicalMainController::TakePendingSwitch_()
{
    std::function<void()> load = std::move(pendingSwitch);
    pendingSwitch = nullptr;
    pendingSwitchFetched.clear();
    DropSwitchPrompt_();
    return load;
}

void MusicalMainController::DropSwitchPrompt_()
{
    if (!switchPrompt) {
        return;
    }
    // The answer's signal may still be on its way out of the window.
    if (QObject* window = switchPrompt->GetQmlObject()) {
        window->deleteLater();
    }
    switchPrompt.reset();
}

void MusicalMainController::SwitchAfterSave_()
{
    const std::string fetched = std::exchange(pendingSwitchFetched, {});
    const std::function<void()> load = TakePendingSwitch_();
    if (!load || !player || !showManager) {
        return;
    }
    // A save now would come before the version the Share is about to write.
    if (ShareAwaitsNumber_()) {
        onError("The edits cannot be saved until the Share under way has its version number, so the "
                "other version was not loaded. Load it again in a moment.",
            "Save Failed");
        return;
    }
    try {
        SaveNextVersion_(fetched);
    } catch (const std::exception& e) {
        // The edits stay, unsaved, and so does the version they belong to.
        onError(e.what(), "Save Failed");
        return;
    }
    onInformation(kSaveCompleteText, "Save Complete");
    load();
}

void MusicalMainController::SwitchWithoutSaving_()
{
    if (const std::function<void()> load = TakePendingSwitch_()) {
        load();
    }
}

void MusicalMainController::SwitchCalledOff_()
{
    TakePendingSwitch_();
}

void MusicalMainController::ChangelogManagerClosing_()
{
    ReleaseChangelogManager_();
}

void MusicalMainController::ReleaseChangelogManager_()
{
    if (!changelogManagerController) {
        return;
    }
    // The window's own signal is still being delivered when we get here: close
    // it now, let it go once that call has returned.
    std::shared_ptr<ChangelogManagerController> closing = std::move(changelogManagerController);
    if (QObject* window = closing->GetQmlObject()) {
        window->setProperty("visible", false);
    }
    // What the window held goes back to the system once it has gone.
    QMetaObject::invokeMethod(
        this,
        [this, closing]() mutable {
            closing.reset();
            heapTrimmer.Schedule();
        },
        Qt::QueuedConnection);
}

void MusicalMainController::TellUnreadChangelogs_()
{
    if (!player) {
        return;
    }
    const std::string text = UnreadChangeLogsText(*player, true);
    if (!text.empty()) {
        ShowNotice_(QString::fromStdString(text), "Loading Edits Failed", kDialogWarning);
    }
}

void MusicalMainController::TellKeptEdits_()
{
    if (!player) {
        return;
    }
    const std::vector<std::string> kept = player->GetKeptEditsFiles();
    if (kept.empty()) {
        return;
    }
    // Each file, and the row View Past Logs lists it as ("Unsaved edits 2.kept": "Unsaved 2").
    QString names;
    for (const std::string& name : kept) {
        const QString file = QString::fromStdString(name);
        const QString number = file.section(QLatin1Char(' '), -1).section(QLatin1Char('.'), 0, 0);
        names += QStringLiteral("\n\"%1\", listed as \"Unsaved %2\"").arg(file, number);
    }
    const bool one = kept.size() == 1;
    const QString text
        = (one ? QStringLiteral("Edits of an earlier session are kept in the show folder, not "
                                "saved as a version, because a newer version could not be read "
                                "then; they were made without its edits:\n")
               : QStringLiteral("Edits of earlier sessions are kept in the show folder, not "
                                "saved as versions, because a newer version could not be read "
                                "then; they were made without its edits:\n"))
        + names
        + QStringLiteral("\n\nTo go on with them, choose them in \u2261 > File > View Past Logs and press "
                         "Load Selected: they take the place of the edits of version %1, and Save then "
                         "writes them as a new version. Delete the file if they are not wanted.")
              .arg(QString::fromStdString(player->GetLogVersion()));
    ShowNotice_(text, "Unsaved Edits Kept", kDialogInformation);
}

void MusicalMainController::UseKeptEdits_(const std::string& fileName)
{
    // As for a version: whatever shows the edits follows, also when the load
    // fails half way.
    const auto follow = [this] {
        ReloadCurrentSong();
        emit SignalAttaccaUpdate();
    };
    try {
        showManager->LoadKeptEdits(fileName);
    } catch (const std::exception&) {
        follow();
        throw;
    }
    follow();
    // Never saved as a version: Save and Share offer them.
    if (editController) {
        editController->MarkChangeLogModified();
        editController->UpdateLogVersionText();
    }
}

void MusicalMainController::ExportChangelogRequested_(QUrl path)
{
    // A file of that name is replaced only once the user has said so: the name
    // may be one they did not type (".pdf" is added to it).
    const QFileInfo existing(path.toLocalFile());
    if (!path.isLocalFile() || !existing.exists()) {
        ExportChangelog_(path);
        return;
    }
    DropReplacePrompt_();
    const std::string text = "A file named \"" + existing.fileName().toStdString() + "\" already exists in \""
        + QDir::toNativeSeparators(existing.absolutePath()).toStdString()
        + "\". Do you want to replace it? The report takes the place of what it holds.";
    replacePrompt = std::make_unique<InputDialogController>(
        text, "Replace File?", kDialogWarning, nullptr, GetEngine(),
        [this, path](const std::string&) {
            DropReplacePrompt_();
            ExportChangelog_(path);
        },
        GetFrontWindow());
    QObject* window = replacePrompt->GetQmlObject();
    if (window == nullptr) {
        // No way to ask: nothing is replaced.
        replacePrompt.reset();
        return;
    }
    replacePrompt->SetProperty(QStringLiteral("acceptButtonText"), QStringLiteral("Replace"));
    replacePrompt->SetProperty(QStringLiteral("cancelButtonText"), QStringLiteral("Cancel"));
    replacePrompt->SetProperty(QStringLiteral("showInputField"), false);
    emit controllerCreated(QStringLiteral("ReplaceFile"), replacePrompt.get());
    connect(window, SIGNAL(cancelled()), this, SLOT(DropReplacePrompt_()));
    connect(window, SIGNAL(negated()), this, SLOT(DropReplacePrompt_()));
}

void MusicalMainController::DropReplacePrompt_()
{
    if (!replacePrompt) {
        return;
    }
    // Its window and the prompt itself may still be delivering the answer.
    if (QObject* window = replacePrompt->GetQmlObject()) {
        window->deleteLater();
    }
    replacePrompt.release()->deleteLater();
}

void MusicalMainController::ExportChangelog_(const QUrl& path)
{
    try {
        exportManager.reset();
        exportManager = std::make_unique<ExportManager>(
            ReadShowInfo(showFolder), showManager, player, oscSettings, showName, path, factory->displayName);
        exportManager->Export();
    } catch (const std::exception& e) {
        onError(e.what(), "Export Failed");
    }
}

void MusicalMainController::UseChangelog_(const std::string& fileName)
{
    // Once the player has let the old changelog go, whatever shows its events
    // must follow, also when the load fails half way.
    const auto follow = [this] {
        ReloadCurrentSong();
        emit SignalAttaccaUpdate();
    };
    try {
        showManager->LoadChangelog(fileName);
    } catch (const std::exception&) {
        follow();
        throw;
    }
    follow();
    // A version just read holds nothing unsaved or unshared, as at show load.
    if (editController) {
        editController->OnChangeLogUploaded();
    }
}

void MusicalMainController::ReloadCurrentSong()
{
    if (!showManager || !showManager->GetPlayer()) {
        return;
    }
    showManager->GetPlayer()->LoadSong(showManager->GetCurrentSongNumber());
}

} // namespace mivo::qt
