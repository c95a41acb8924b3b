#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <mivo_networking_http/networking/DownloadPlan.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>

class QQmlApplicationEngine;

namespace mivo {
class PlayerFactory;
class ShowFolderLock;
class ShowOpenElsewhereError;
} // namespace mivo

namespace mivo::qt {

class DialogController;
class InputDialogController;
class MusicalMainController;
class NoticeKeeper;
class NoticeQueue;
class ShowDownloaderController;

// Carries the program from start to the main window and back out: makes sure the
// data folder exists, checks the installed show's files against the web service
// and downloads what is missing or outdated before the main window opens, and on
// closing asks about unsaved edits before it ends the event loop. The check and
// the download run on the download window's worker: with a web service the
// main window opens once the event loop runs, when they are done or cancelled.
//
// A show that another copy of the program has open is left alone: this copy
// says so in a message, downloads nothing, opens no main window on it and ends
// once the message is closed.
//
// Its messages wait their turn as the main window's do: in the main window's
// notice queue, and where there is no main window in a queue of its own, where
// they stand on their own.
//
// Its slots are entered from the event loop and from QML: an exception never
// leaves them. It goes to the failure handler (the error log and a dialog).
//
// GUI thread only.
class Launcher : public QObject {
    Q_OBJECT
public:
    using FailureHandler = std::function<void(const std::exception&)>;

    // The whole start-up: show-file check, then the downloader or the main window.
    // Failures other than an unreadable changelog version leave the constructor.
    Launcher(QQmlApplicationEngine* engine, std::unique_ptr<mivo::PlayerFactory> factory, QObject* parent);
    ~Launcher() override;

    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Receives what the slots catch. Without one, a failure is shown in the
    // launcher's own message dialog.
    void SetFailureHandler(FailureHandler handler);

    // What a check of the show's files found besides its plan: why the list
    // could not be had (empty when it could, or when the check was cancelled),
    // the names the service listed that are not taken, and its versions not
    // taken as this computer holds them otherwise.
    struct ShowFilesCheck {
        std::string problem;
        std::vector<std::string> refused;
        std::vector<mivo::networking::VersionKept> keptVersions;
    };
    // The plan of the files to fetch: empty when the show has no web service, the
    // service cannot be reached or refuses, the cancel flag stops the request,
    // or every file is in place. Blocks its thread until the service answers:
    // the start runs it on the download window's worker. What else it finds
    // goes to `found` where given.
    static mivo::networking::DownloadPlan VerifyShowFiles(const mivo::networking::ShowAccount& account,
        const std::string& showFolder, int productId, const std::atomic<bool>* cancelFlag = nullptr,
        ShowFilesCheck* found = nullptr);
    // What the main window says of a check: the list that failed, the names
    // and versions refused; empty texts for nothing to say.
    static QString CheckProblemText(const ShowFilesCheck& found);
    static QString RefusedFilesText(const ShowFilesCheck& found);
    static QString BuildUpdateSummary(const mivo::networking::DownloadPlan& plan);
    // An error message: the main window's, after the one it shows; without a
    // main window it replaces the launcher's message dialog.
    void ShowMessageDialog(std::string text, std::string title);
    // The "Unsaved Changes" prompt, in front of the window in front; returns its window.
    QObject* ShowSavePrompt(QString acceptText, QString cancelText);
    // The prompt of closing while a Share runs: wait for it, keep the edits
    // here only, or stay.
    QObject* ShowSharePrompt();
    static std::string GetUserDataBasePath();

    // For tests.
    MusicalMainController* GetMainController() const { return mainController.get(); }
    ShowDownloaderController* GetShowDownloader() const { return showDownloader.get(); }
    // The message shown on its own (without a main window) on screen, or the one
    // shown last; null before the first.
    DialogController* GetMessageDialog() const;
    InputDialogController* GetSavePrompt() const { return savePrompt.get(); }
    bool IsCloseAfterSave() const { return closeAfterSave; }
    bool IsCloseAfterShare() const { return closeAfterShare; }
    const QString& GetUpdateSummary() const { return updateSummary; }

public slots:
    void LaunchCvMainController();
    void CloseApp();
    void ClosingSaveQuery();
    void CloseAfterSave();
    void NegateClose();
    void deleteSavePromptDialog();
    // The prompt's "Save and Close": a save that fails keeps the program open.
    void SaveAndClose();
    // The Share prompt's "Wait for Share": the program closes once the Share
    // has gone through, after saving what was edited since.
    void CloseAfterShare();
    // The Share prompt's "Keep Locally": the Share stops, what was edited since
    // is saved, and the program closes.
    void StopShareAndClose();
    void ShareEnded(bool shared);

private:
    void OpenMainWindow();
    // Opens the main window, or says in a message why it cannot (the show is
    // open in another copy, its edits are of a version this program cannot
    // read). Other failures leave it.
    void OpenMainWindowOrSayWhy();
    void ReportFailure(const std::exception& e);
    // After a Share: saves what was edited since, where the user may, then closes.
    void SaveWhatIsEditedAndClose();
    // The message of a show open in another copy; the program ends when it closes.
    void ShowOpenElsewhere(const mivo::ShowOpenElsewhereError& e);

    // Destroyed in reverse order: the product description goes after the main
    // window controller, which keeps a plain pointer to it.
    std::unique_ptr<mivo::PlayerFactory> factory;
    QQmlApplicationEngine* engine;
    std::unique_ptr<InputDialogController> savePrompt;
    bool closeAfterSave = false;
    // "Wait for Share" was chosen: the end of the Share closes the program.
    bool closeAfterShare = false;
    // The messages of no main window, one at a time.
    std::unique_ptr<NoticeKeeper> noticeKeeper;
    std::unique_ptr<NoticeQueue> notices;
    QString updateSummary;
    // Written by the check on the download window's worker, read once that
    // has stopped.
    std::shared_ptr<ShowFilesCheck> checkFound;
    std::unique_ptr<MusicalMainController> mainController;
    // The show's claim from the launcher's first look at the show (the file
    // check, the download) until the main window takes it over.
    std::unique_ptr<mivo::ShowFolderLock> showLock;
    std::unique_ptr<ShowDownloaderController> showDownloader;
    FailureHandler failureHandler;
};

} // namespace mivo::qt
