#include "Launcher.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QVariant>
#include <QWindow>

#include <mivo_core/CL/ChangeLogVersionError.h>
#include <mivo_core/Directories.h>
#include <mivo_core/cmn/MIVOVersion.h>
#include <mivo_networking_http/networking/NetworkApiInterface.h>
#include <mivo_paths/UserDataBasePath.h>
#include <mivo_player_core/Interface.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "DialogController.h"
#include "DialogTypeText.h"
#include "InputDialogController.h"
#include "InstalledShow.h"
#include "LocalChangelogFiles.h"
#include "MusicalMainController.h"
#include "NoticeKeeper.h"
#include "NoticeQueue.h"
#include "PlayerFactory.h"
#include "ShowDownloaderController.h"
#include "ShowFolderLock.h"
#include "UnsavedChangesPrompt.h"
#include "WebServiceAnswers.h"

namespace mivo::qt {

namespace fs = std::filesystem;
using mivo::networking::DownloadPlan;
using mivo::networking::NetworkApiInterface;
using mivo::networking::ShowAccount;
using mivo::networking::ShowPackageInfo;

namespace {

// This computer's newest version where a downloaded one opens in its place
// without its edits: one saved here and never shared (a minor version), below
// the newest version the plan brings. Said after the summary; nothing where
// there is none.
QString UnsharedVersionPassedOver(const DownloadPlan& plan, const std::string& showFolder)
{
    std::vector<cmn::MIVOVersion> planned;
    for (const auto& entry : plan) {
        if (entry.kind == "LOG") {
            planned.emplace_back(
                static_cast<std::uint16_t>(entry.logMajor), static_cast<std::uint16_t>(entry.logMinor));
        }
    }
    if (planned.empty()) {
        return {};
    }
    const cmn::MIVOVersion downloaded = *std::max_element(planned.begin(), planned.end());
    std::optional<cmn::MIVOVersion> newest;
    std::error_code error;
    for (fs::directory_iterator it(showFolder, error), end; !error && it != end; it.increment(error)) {
        const auto version = LocalChangelogFiles::VersionOf(it->path().filename().string());
        if (version && std::find(planned.begin(), planned.end(), *version) == planned.end()
            && (!newest || *newest < *version)) {
            newest = version;
        }
    }
    if (!newest || newest->GetMinor() == 0 || !(*newest < downloaded)) {
        return {};
    }
    return QString::fromStdString("\n\nVersion " + newest->GetAsString()
        + ", saved on this computer and not shared, is not part of version " + downloaded.GetAsString()
        + ": View Past Logs lists it.");
}

} // namespace

Launcher::Launcher(
    QQmlApplicationEngine* engine, std::unique_ptr<mivo::PlayerFactory> factory, QObject* parent)
    : QObject(parent)
    , factory(std::move(factory))
    , engine(engine)
    , noticeKeeper(std::make_unique<NoticeKeeper>(nullptr))
    , notices(std::make_unique<NoticeQueue>(*noticeKeeper))
{
    const std::string dataFolder
        = (fs::path(GetUserDataBasePath()) / this->factory->shortName.toStdString()).string();
    mivo::MakeDirectoryIfNeeded(dataFolder);

    // The check never blocks the start: whatever stops it, the local files open
    // (or the main window says why they cannot).
    ShowPackageInfo package;
    try {
        package = mivo::InstalledShow::Locate(dataFolder);
        // Claimed before anything of the show is touched, and handed to the main
        // window: a second copy started at any moment in between is refused
        // before it checks or downloads anything.
        showLock = std::make_unique<mivo::ShowFolderLock>(
            package.showFolder, QString::fromStdString(package.showName), this->factory->displayName);
    } catch (const mivo::ShowOpenElsewhereError& e) {
        ShowOpenElsewhere(e);
        return;
    } catch (const std::exception& e) {
        std::cerr << "The show files were not checked: " << e.what() << '\n';
    }

    if (package.webServiceBase.empty()) {
        if (!package.showFolder.empty()) {
            std::cerr << "The show names no web service: its files are not checked.\n";
        }
        OpenMainWindowOrSayWhy();
        return;
    }
    // Checked on the download window's worker, which the window stands for
    // (with its Cancel) whenever the service is slow to answer: no start waits
    // on the service unseen.
    showDownloader
        = std::make_unique<ShowDownloaderController>(engine, nullptr, this->factory->productId, false);
    // The download may have put the plan's versions in place by then: they
    // are left out of this computer's.
    connect(showDownloader.get(), &ShowDownloaderController::Checked, this,
        [this, showFolder = package.showFolder](const DownloadPlan& plan) {
            updateSummary = BuildUpdateSummary(plan);
            if (!updateSummary.isEmpty()) {
                updateSummary += UnsharedVersionPassedOver(plan, showFolder);
            }
        });
    connect(showDownloader.get(), &ShowDownloaderController::DownloadCompleteSignal, this,
        &Launcher::LaunchCvMainController, Qt::QueuedConnection);
    // Queued too: the downloader's own signal must have returned before the
    // main window's opening deletes it.
    connect(showDownloader.get(), &ShowDownloaderController::Closing, this, &Launcher::LaunchCvMainController,
        Qt::QueuedConnection);
    const std::string showFolder = package.showFolder;
    checkFound = std::make_shared<ShowFilesCheck>();
    showDownloader->CheckAndDownload(package,
        [showFolder, found = checkFound](
            const ShowAccount& account, const std::atomic<bool>* cancelFlag, int productId) {
            return VerifyShowFiles(account, showFolder, productId, cancelFlag, found.get());
        });
}

void Launcher::OpenMainWindowOrSayWhy()
{
    try {
        OpenMainWindow();
    } catch (const mivo::ShowOpenElsewhereError& e) {
        ShowOpenElsewhere(e);
    } catch (const CL::ChangeLogVersionError& e) {
        mainController.reset();
        ShowMessageDialog(std::string("Loading show edits failed with the following error: ") + e.what()
                + ". \n\nBecause the error is related to log versioning, you may be able to fix this issue "
                  "by "
                  "downloading the latest version of the application from the MIVO website.",
            "Loading Edits Failed");
    }
}

Launcher::~Launcher()
{
    // The prompt's window is not the prompt controller's to delete.
    if (savePrompt && savePrompt->GetQmlObject() != nullptr) {
        delete savePrompt->GetQmlObject();
    }
}

void Launcher::SetFailureHandler(FailureHandler handler)
{
    failureHandler = std::move(handler);
}

DownloadPlan Launcher::VerifyShowFiles(const ShowAccount& account, const std::string& showFolder,
    int productId, const std::atomic<bool>* cancelFlag, ShowFilesCheck* found)
{
    NetworkApiInterface api(account.package.webServiceBase);
    api.SetCredentials(account.credentials, productId);
    api.SetCancelFlag(cancelFlag);
    const auto result = api.GetAllShowFiles();
    if (result.GetResultCode() != NetworkApiInterface::API_SUCCESS
        && result.GetResultCode() != NetworkApiInterface::API_CANCELLED) {
        const std::string why = WebServiceAnswers::FailureText(result);
        std::cerr << "Getting file list failed: " << why << '\n';
        if (found != nullptr) {
            found->problem = why;
        }
    }
    if (!result.HasData()) {
        return {};
    }
    return mivo::networking::ValidateDownloadPlan(
        mivo::networking::GetDownloadPlan(result.GetData(), found != nullptr ? &found->refused : nullptr),
        showFolder, found != nullptr ? &found->keptVersions : nullptr);
}

QString Launcher::CheckProblemText(const ShowFilesCheck& found)
{
    if (found.problem.empty()) {
        return {};
    }
    return QStringLiteral("The show's files could not be checked with the web service. ")
        + QString::fromStdString(found.problem)
        + QStringLiteral("\n\nThe show opens from the files on this computer, as they are.");
}

QString Launcher::RefusedFilesText(const ShowFilesCheck& found)
{
    // A list of many names: the first few name the case.
    constexpr std::size_t kNamed = 5;
    QString text;
    if (!found.refused.empty()) {
        constexpr qsizetype kLongest = 80;
        QString names;
        for (std::size_t i = 0; i < found.refused.size() && i < kNamed; ++i) {
            QString name = QString::fromStdString(found.refused[i]);
            if (name.size() > kLongest) {
                name = name.left(kLongest) + QStringLiteral("\u2026");
            }
            names += QStringLiteral("\n\"") + name + QStringLiteral("\"");
        }
        if (found.refused.size() > kNamed) {
            names += QStringLiteral("\nand %1 more").arg(found.refused.size() - kNamed);
        }
        text = QStringLiteral("The web service listed show files that are not taken from it:\n") + names
            + QStringLiteral(
                "\n\nFiles this program writes itself (learned MIDI commands, output-path devices, "
                "mixer and other settings, credentials) and names that are not plain file names of "
                "their kind are never taken from the web service. The files of these names on this "
                "computer stay as they are.");
    }
    for (std::size_t i = 0; i < found.keptVersions.size() && i < kNamed; ++i) {
        const mivo::networking::VersionKept& kept = found.keptVersions[i];
        const cmn::MIVOVersion version(
            static_cast<std::uint16_t>(kept.entry.logMajor), static_cast<std::uint16_t>(kept.entry.logMinor));
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n"))
            + QString::fromStdString("The web service's version " + version.GetAsString()
                + " was not taken: " + WebServiceAnswers::KeptVersion(version, kept.localFile) + ".");
    }
    if (found.keptVersions.size() > kNamed) {
        text += QStringLiteral("\n\n%1 more versions of the web service's were not taken either.")
                    .arg(found.keptVersions.size() - kNamed);
    }
    return text;
}

QString Launcher::BuildUpdateSummary(const DownloadPlan& plan)
{
    bool log = false;
    bool files = false;
    QString version;
    for (const auto& entry : plan) {
        if (entry.kind == "LOG") {
            log = true;
            version = QStringLiteral("%1.%2").arg(entry.logMajor).arg(entry.logMinor);
        } else {
            files = true;
        }
    }
    if (log && files) {
        return QStringLiteral("The event log has been updated to version ") + version
            + QStringLiteral(" and the show files have been repaired or updated to the latest version.");
    }
    if (log) {
        return QStringLiteral("The event log has been updated to version ") + version + QStringLiteral(".");
    }
    if (files) {
        return QStringLiteral("The show files have been repaired or updated to the latest version.");
    }
    return {};
}

void Launcher::ShowMessageDialog(std::string text, std::string title)
{
    // Over the main window, one of its messages: in front of it, after the one
    // it shows.
    if (mainController) {
        mainController->ShowDialog(text, title, kDialogError);
        return;
    }
    // After the one on screen, which is not destroyed unread.
    notices->Add([this, text = std::move(text), title = std::move(title)](QObject*,
                     bool) { return std::make_unique<DialogController>(text, title, 0, nullptr, engine); },
        true);
}

DialogController* Launcher::GetMessageDialog() const
{
    return qobject_cast<DialogController*>(notices->Current());
}

QObject* Launcher::ShowSavePrompt(QString acceptText, QString cancelText)
{
    QObject* dialogParent = qobject_cast<QQuickItem*>(parent());
    if (savePrompt && savePrompt->GetQmlObject() != nullptr) {
        savePrompt->GetQmlObject()->deleteLater();
    }
    const std::string text = mainController && mainController->GetPlayer()
        ? UnsavedChangesPrompt::TextFor(*mainController->GetPlayer(), true)
        : UnsavedChangesPrompt::kQuitText;
    savePrompt = UnsavedChangesPrompt::Show(text, acceptText, cancelText, dialogParent, engine,
        mainController ? mainController->GetFrontWindow() : nullptr);
    QObject* window = savePrompt->GetQmlObject();
    if (window != nullptr) {
        connect(window, SIGNAL(accepted()), this, SLOT(deleteSavePromptDialog()));
        connect(window, SIGNAL(cancelled()), this, SLOT(deleteSavePromptDialog()));
    }
    return window;
}

std::string Launcher::GetUserDataBasePath()
{
    // Narrow paths are UTF-8 on the platforms we build for.
    return mivo::paths::UserDataBasePath().string();
}

void Launcher::LaunchCvMainController()
{
    // The downloader may end in both its completion and its window's closing:
    // the first opens the main window, a late second must not replace it.
    if (mainController && sender() != nullptr) {
        return;
    }
    try {
        OpenMainWindowOrSayWhy();
    } catch (const std::exception& e) {
        ReportFailure(e);
    }
}

void Launcher::CloseApp()
{
    QCoreApplication::exit(0);
}

QObject* Launcher::ShowSharePrompt()
{
    const bool unsaved = mainController->HasUnsavedEdits() && mainController->HasEditPermission();
    const std::string since = unsaved ? ", saves what was edited since" : "";
    const std::string text = mainController->ShareUnderWayText()
        + "\n\nWait for Share keeps the program open " + "until the web service has taken them" + since
        + " and then closes it. Keep Locally stops the Share" + since
        + " and closes: the edits stay on this computer, not shared.";
    QObject* dialogParent = qobject_cast<QQuickItem*>(parent());
    if (savePrompt && savePrompt->GetQmlObject() != nullptr) {
        savePrompt->GetQmlObject()->deleteLater();
    }
    savePrompt = UnsavedChangesPrompt::Show(text, UnsavedChangesPrompt::kShareTitle,
        QStringLiteral("Wait for Share"), QStringLiteral("Keep Locally"), dialogParent, engine,
        mainController->GetFrontWindow());
    QObject* window = savePrompt->GetQmlObject();
    if (window != nullptr) {
        connect(window, SIGNAL(accepted()), this, SLOT(deleteSavePromptDialog()));
        connect(window, SIGNAL(cancelled()), this, SLOT(deleteSavePromptDialog()));
        connect(window, SIGNAL(accepted()), this, SLOT(CloseAfterShare()));
        connect(window, SIGNAL(cancelled()), this, SLOT(StopShareAndClose()));
        connect(window, SIGNAL(negated()), this, SLOT(NegateClose()));
    }
    return window;
}

void Launcher::ClosingSaveQuery()
{
    try {
        // Closing would drop the Share unsaid: asked whether to wait for it.
        if (mainController && mainController->IsSharing()) {
            closeAfterSave = false;
            ShowSharePrompt();
            return;
        }
        if (mainController && mainController->HasUnsavedEdits() && mainController->HasEditPermission()) {
            closeAfterSave = true;
            QObject* prompt
                = ShowSavePrompt(QStringLiteral("Save and Close"), QStringLiteral("Close Without Saving"));
            if (prompt != nullptr) {
                connect(prompt, SIGNAL(accepted()), this, SLOT(SaveAndClose()));
                connect(prompt, SIGNAL(cancelled()), this, SLOT(CloseApp()));
                connect(prompt, SIGNAL(negated()), this, SLOT(NegateClose()));
            }
            return;
        }
        CloseApp();
    } catch (const std::exception& e) {
        ReportFailure(e);
    }
}

void Launcher::CloseAfterSave()
{
    if (closeAfterSave) {
        CloseApp();
    }
}

void Launcher::NegateClose()
{
    closeAfterSave = false;
    closeAfterShare = false;
}

void Launcher::CloseAfterShare()
{
    if (!mainController) {
        return;
    }
    if (!mainController->IsSharing()) {
        // It ended while the prompt was open.
        ClosingSaveQuery();
        return;
    }
    closeAfterShare = true;
    mainController->SetClosingAfterShare(true);
}

void Launcher::StopShareAndClose()
{
    if (!mainController) {
        return;
    }
    try {
        mainController->CancelShare();
    } catch (const std::exception& e) {
        ReportFailure(e);
        return;
    }
    SaveWhatIsEditedAndClose();
}

void Launcher::SaveWhatIsEditedAndClose()
{
    try {
        if (mainController && mainController->HasUnsavedEdits() && mainController->HasEditPermission()) {
            closeAfterSave = true;
            SaveAndClose();
            return;
        }
        CloseApp();
    } catch (const std::exception& e) {
        ReportFailure(e);
    }
}

void Launcher::ShareEnded(bool shared)
{
    if (!closeAfterShare) {
        return;
    }
    closeAfterShare = false;
    if (mainController) {
        mainController->SetClosingAfterShare(false);
    }
    // A Share that failed is said in the window, which stays open: the edits
    // are saved here, and the user decides.
    if (!shared) {
        return;
    }
    SaveWhatIsEditedAndClose();
}

void Launcher::deleteSavePromptDialog()
{
    QObject* origin = sender();
    if (origin != nullptr) {
        origin->deleteLater();
    }
}

void Launcher::SaveAndClose()
{
    if (!mainController) {
        return;
    }
    try {
        mainController->onSaveButton();
    } catch (const std::exception& e) {
        // No SaveCompleted: the program stays open with the edits in memory.
        ReportFailure(e);
    }
    // The save has run: it closed the program, or it failed and the user is back
    // at work. A later ordinary Save must not close the program.
    closeAfterSave = false;
}

void Launcher::OpenMainWindow()
{
    if (showDownloader) {
        // Closing the download window leaves the worker running: the show is read
        // only once it has stopped replacing the show's files, and what it still
        // reports goes nowhere.
        disconnect(showDownloader.get(), nullptr, this, nullptr);
        showDownloader->StopAndWait();
        // A download that was cancelled or failed updated nothing.
        if (!showDownloader->FilesUpdated()) {
            updateSummary.clear();
        }
        // Deferred: this may run inside the downloader's own signal.
        showDownloader.release()->deleteLater();
    }
    mainController.reset();
    mainController = std::make_unique<MusicalMainController>(engine, factory.get(), std::move(showLock));
    connect(mainController.get(), &MusicalMainController::Closing, this, &Launcher::ClosingSaveQuery);
    connect(mainController.get(), &MusicalMainController::SaveCompleted, this, &Launcher::CloseAfterSave);
    connect(mainController.get(), &MusicalMainController::ShareEnded, this, &Launcher::ShareEnded);
    if (checkFound) {
        // Said once, with the window that opened on the files as they are.
        const ShowFilesCheck found = std::exchange(*checkFound, {});
        if (const QString text = CheckProblemText(found); !text.isEmpty()) {
            mainController->ShowDialog(text.toStdString(), "Show Files Not Checked", kDialogWarning);
        }
        if (const QString text = RefusedFilesText(found); !text.isEmpty()) {
            mainController->ShowDialog(text.toStdString(), "Show Files Not Taken", kDialogWarning);
        }
    }
    if (!updateSummary.isEmpty()) {
        mainController->ShowDialog(updateSummary.toStdString(), "Files Were Updated", 2);
    }
}

void Launcher::ShowOpenElsewhere(const mivo::ShowOpenElsewhereError& e)
{
    mainController.reset();
    notices->Add(
        [this, text = std::string(e.what())](QObject*, bool) {
            auto message = std::make_unique<DialogController>(
                text, mivo::ShowOpenElsewhereError::kTitle, kDialogInformation, nullptr, engine);
            // Nothing else of this copy is open: it ends once the message is read.
            if (auto* window = qobject_cast<QWindow*>(message->GetQmlObject())) {
                connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
                    if (!visible) {
                        CloseApp();
                    }
                });
            }
            return message;
        },
        true);
}

void Launcher::ReportFailure(const std::exception& e)
{
    if (failureHandler) {
        failureHandler(e);
        return;
    }
    std::cerr << "Error: " << e.what() << '\n';
    ShowMessageDialog(e.what(), "Error");
}

} // namespace mivo::qt
