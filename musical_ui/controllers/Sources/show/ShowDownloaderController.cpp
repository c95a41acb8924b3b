#include "ShowDownloaderController.h"

#include "BringToFront.h"
#include "HeadingTitle.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <iostream>

#include <mivo_networking_http/mivo_download/DownloadException.h>
#include <mivo_networking_http/mivo_download/PerformShowDownload.h>

namespace mivo::qt {

using mivo::networking::DownloadCallbacks;
using mivo::networking::DownloadPlan;
using mivo::networking::ShowAccount;
using mivo::networking::ShowPackageInfo;

namespace {

constexpr std::chrono::milliseconds kProgressInterval { 100 };

int Narrow(std::uint64_t value)
{
    return value > static_cast<std::uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(value);
}

int Narrow(std::int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<int>(value));
}

// Sets a property of the window on the GUI thread, from whichever thread asks.
void SetWindowPropertyLater(QObject* window, const char* name, const QVariant& value)
{
    if (window == nullptr) {
        return;
    }
    QPointer<QObject> guarded(window);
    QMetaObject::invokeMethod(
        window,
        [guarded, name, value] {
            if (guarded) {
                guarded->setProperty(name, value);
            }
        },
        Qt::QueuedConnection);
}

} // namespace

ShowDownloaderController::ShowDownloaderController(
    QQmlEngine* engine, QObject* parent, int productId, bool shownAtOnce)
    : QmlController(engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/ShowDownloader.qml")), parent, true,
        shownAtOnce ? QVariantMap {} : QVariantMap { { QStringLiteral("visible"), false } })
    , productId(productId)
    , clock([] { return std::chrono::steady_clock::now(); })
    , lastUpdateTime(clock())
    , downloadFunction([](const ShowAccount& account, std::shared_ptr<DownloadCallbacks> callbacks,
                           const std::atomic<bool>* cancel, int product, std::unique_ptr<DownloadPlan> plan) {
        return mivo_download::PerformShowDownload(
            account, std::move(callbacks), cancel, {}, product, std::move(plan));
    })
{
    qRegisterMetaType<ShowPackageInfo>();
    qRegisterMetaType<DownloadPlan>();
    QObject* window = GetQmlObject();
    if (shownAtOnce) {
        SetWindowPropertyLater(window, "visible", true);
    }
    if (window == nullptr) {
        return;
    }
    // The program's first window when it shows: the user just asked for it.
    BringToFront(qobject_cast<QWindow*>(window));
    // Its error message belongs to it (QML ties it) and is named by its heading.
    ShowHeadingAsTitle(window->findChild<QObject*>(QStringLiteral("errorDialog")));
    connect(window, SIGNAL(cancel()), this, SLOT(Cancel_()));
    connect(window, SIGNAL(downloadErrorAcknowledged()), this, SLOT(DownloadComplete_()));
    connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SIGNAL(Closing()));
    connect(this, SIGNAL(statusChanged(QString)), window, SIGNAL(statusChanged(QString)));
    // Queued, never blocking: the destructor may be waiting on the GUI thread
    // for the download while it reports an error.
    connect(
        this, SIGNAL(downloadError(QString)), window, SIGNAL(downloadError(QString)), Qt::QueuedConnection);
    connect(this, SIGNAL(totalProgressChanged(int, int)), window, SIGNAL(totalProgressChanged(int, int)));
    connect(this, SIGNAL(progressChanged(int, int)), window, SIGNAL(progressChanged(int, int)));
}

ShowDownloaderController::~ShowDownloaderController()
{
    cancelled = true;
    // Whoever disposes of the downloader has moved on: nothing the ending
    // download emits may reach anyone (a late DownloadCompleteSignal would open
    // a second main window).
    disconnect(this, nullptr, nullptr, nullptr);
    work.StopAndWait();
}

void ShowDownloaderController::StopAndWait()
{
    cancelled = true;
    work.StopAndWait();
}

void ShowDownloaderController::SetClock(Clock newClock)
{
    clock = std::move(newClock);
    lastUpdateTime = clock();
}

void ShowDownloaderController::SetDownloadFunction(DownloadFunction function)
{
    downloadFunction = std::move(function);
}

void ShowDownloaderController::Restart()
{
    cancelled = false;
    completeEmitted = false;
    filesUpdated = false;
    failed = false;
}

void ShowDownloaderController::Download(const ShowPackageInfo& package, std::unique_ptr<DownloadPlan> plan)
{
    Restart();
    packageInfo = package;
    work.Run(
        [this, package, plan = std::shared_ptr<DownloadPlan>(std::move(plan))](const OffGuiWork::Piece&) {
            Work(package, plan ? std::make_unique<DownloadPlan>(std::move(*plan)) : nullptr);
        });
}

void ShowDownloaderController::CheckAndDownload(const ShowPackageInfo& package, CheckFunction check)
{
    Restart();
    packageInfo = package;
    SetStatus("Checking the show's files...");
    QTimer::singleShot(kCheckUnseenFor, this, &ShowDownloaderController::ShowWindow);
    work.Run([this, package, check = std::move(check)](
                 const OffGuiWork::Piece&) { CheckThenWork(package, check); });
}

void ShowDownloaderController::ShowWindow()
{
    // Not once it is cancelled or done (the launcher is opening the main
    // window), nor once it failed: shown late, it would cover the error.
    if (!cancelled && !completeEmitted && !failed) {
        SetWindowPropertyLater(GetQmlObject(), "visible", true);
    }
}

void ShowDownloaderController::CheckThenWork(ShowPackageInfo package, CheckFunction check)
{
    DownloadPlan plan;
    try {
        plan = check(ShowAccount::FromPackage(package), &cancelled, productId);
    } catch (const std::exception& e) {
        std::cerr << "The show files were not checked: " << e.what() << '\n';
    }
    // Nothing to fetch, or the user would rather not wait: the local files open.
    if (plan.empty() || cancelled) {
        EmitComplete();
        return;
    }
    emit Checked(plan);
    ShowWindow();
    Work(std::move(package), std::make_unique<DownloadPlan>(std::move(plan)));
}

void ShowDownloaderController::Work(ShowPackageInfo package, std::unique_ptr<DownloadPlan> plan)
{
    auto callbacks = std::make_shared<DownloadCallbacks>();
    callbacks->status = [this](std::string text) { SetStatus(text); };
    callbacks->progressStatus = [this](std::string text) { ReportStatus(text); };
    callbacks->progress = [this](std::string fileName, std::uint64_t received, std::uint64_t total) {
        ReportProgress(fileName, received, total);
    };
    callbacks->downloadSize = [this](std::int32_t size) { downloadSize = size; };
    callbacks->error = [this](std::string message) { ReportError(message); };

    try {
        const ShowAccount account = ShowAccount::FromPackage(package);
        ShowPackageInfo result = downloadFunction(account, callbacks, &cancelled, productId, std::move(plan));
        if (!result.id.empty()) {
            filesUpdated = true;
            packageInfo = std::move(result);
        } else {
            // Stopped inside: as a Cancel does, from this thread.
            cancelled = true;
            HideWindow();
            emit Cancelled();
        }
        EmitComplete();
    } catch (const mivo_download::DownloadCancelled&) {
        // The user stopped it: go on with the files the show folder holds.
        EmitComplete();
    } catch (const mivo_download::DownloadException& e) {
        ReportError(e.what());
    } catch (const std::exception& e) {
        std::cerr << "An error occured: " << e.what() << "\n";
        ReportError(e.what());
        SetStatus("Error!");
    }
}

void ShowDownloaderController::EmitComplete()
{
    if (!completeEmitted.exchange(true)) {
        emit DownloadCompleteSignal(packageInfo);
    }
}

void ShowDownloaderController::HideWindow()
{
    SetWindowPropertyLater(GetQmlObject(), "visible", false);
}

void ShowDownloaderController::Cancel_()
{
    // The download sees it and ends, then completes: the launcher goes on.
    cancelled = true;
    HideWindow();
    emit Cancelled();
}

void ShowDownloaderController::DownloadComplete_()
{
    EmitComplete();
}

void ShowDownloaderController::SetStatus(const std::string& text)
{
    statusText = text;
    emit statusChanged(QString::fromStdString(text));
}

void ShowDownloaderController::ReportError(const std::string& message)
{
    failed = true;
    // The error window renders markup; the message may quote the web service.
    emit downloadError(QString::fromStdString(message).toHtmlEscaped());
    HideWindow();
}

void ShowDownloaderController::ReportStatus(const std::string& text)
{
    SetStatus(text);
}

void ShowDownloaderController::ReportProgress(
    const std::string& fileName, std::uint64_t received, std::uint64_t total)
{
    if (total == 0) {
        return;
    }
    const auto now = clock();
    // A file's first and last reports always show: a service that sends a
    // little and then stalls would otherwise leave the window without a figure.
    const auto known = fileProgress.find(fileName);
    if (known != fileProgress.end() && received < total && now < lastUpdateTime + kProgressInterval) {
        return;
    }
    emit progressChanged(Narrow(received), Narrow(total));
    if (downloadSize == 0) {
        return;
    }
    // Signed: a file that starts over reports fewer bytes than before.
    std::int64_t delta = static_cast<std::int64_t>(received);
    if (known != fileProgress.end()) {
        delta = static_cast<std::int64_t>(received) - static_cast<std::int64_t>(known->second.first);
    }
    fileProgress[fileName] = { received, total };
    receivedTotal += delta;
    emit totalProgressChanged(Narrow(receivedTotal), Narrow(downloadSize));
    lastUpdateTime = now;
}

} // namespace mivo::qt
