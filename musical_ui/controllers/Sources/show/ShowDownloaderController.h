#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <mivo_networking_http/networking/DownloadCallbacks.h>
#include <mivo_networking_http/networking/DownloadPlan.h>
#include <mivo_networking_http/networking/IReportProgressCallback.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>

#include "OffGuiWork.h"
#include "QmlController.h"

Q_DECLARE_METATYPE(mivo::networking::ShowPackageInfo)
Q_DECLARE_METATYPE(mivo::networking::DownloadPlanEntry)

namespace mivo::qt {

// The start-up download of the show's missing or outdated files: shows the
// progress window and runs the download off the GUI thread (OffGuiWork). Progress
// reaches the window at most every 100 ms. The download ends in exactly one
// `DownloadCompleteSignal` (on success, on a cancel once the download has stopped,
// or when the user acknowledges an error), on which the launcher opens the main
// window with whatever files the show folder then holds.
//
// It can first check the show's files against the web service off the GUI thread
// (CheckAndDownload): the window then stands for the check too, with its
// Cancel, so no start waits on the service unseen.
//
// Lives on the GUI thread; the work off it only emits signals and touches the
// progress members, which nothing else uses while it runs.
class ShowDownloaderController : public QmlController, public mivo::networking::IReportProgressCallback {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // How a download is run; the real one is mivo_download::PerformShowDownload.
    using DownloadFunction = std::function<mivo::networking::ShowPackageInfo(
        const mivo::networking::ShowAccount& account,
        std::shared_ptr<mivo::networking::DownloadCallbacks> callbacks, const std::atomic<bool>* cancelFlag,
        int productId, std::unique_ptr<mivo::networking::DownloadPlan> plan)>;
    // How the show's files are checked: the plan of those missing or outdated
    // (empty when the check fails or is cancelled). The launcher's asks the web
    // service.
    using CheckFunction = std::function<mivo::networking::DownloadPlan(
        const mivo::networking::ShowAccount& account, const std::atomic<bool>* cancelFlag, int productId)>;

    // How long a check goes on unseen: one that answers at once never shows
    // the window.
    static constexpr std::chrono::milliseconds kCheckUnseenFor { 500 };

    // The window shows at once, or (`shownAtOnce` false) only when told or
    // when a check lasts.
    ShowDownloaderController(QQmlEngine* engine, QObject* parent, int productId, bool shownAtOnce = true);
    // Cancels a running download and waits for it to stop.
    ~ShowDownloaderController() override;

    // Starts the download of the show's plan off the GUI thread (after what
    // runs there now), which reads the show's credentials.
    void Download(const mivo::networking::ShowPackageInfo& package,
        std::unique_ptr<mivo::networking::DownloadPlan> plan);

    // Checks the show's files off the GUI thread first, then downloads what the
    // check found as Download does (after `Checked`). Nothing to fetch, a check
    // that fails, and a Cancel during the check end in DownloadCompleteSignal,
    // so the show opens with its local files. The window shows once the check
    // has lasted kCheckUnseenFor, or when the download starts.
    void CheckAndDownload(const mivo::networking::ShowPackageInfo& package, CheckFunction check);

    // Cancels a running download and waits until it has stopped touching the
    // show folder.
    void StopAndWait();
    // Whether the last download put its files in place; a cancelled or failed
    // one leaves the show folder as it was. Read once the download has stopped.
    bool FilesUpdated() const { return filesUpdated; }

    void SetStatus(const std::string& text);
    void ReportError(const std::string& message);

    void ReportStatus(const std::string& text) override;
    void ReportProgress(const std::string& fileName, std::uint64_t received, std::uint64_t total) override;

    // For tests: the clock of the progress limit, and what a download runs.
    void SetClock(Clock clock);
    void SetDownloadFunction(DownloadFunction function);
    const std::string& GetStatus() const { return statusText; }

signals:
    void progressChanged(int bytesReceived, int total);
    void totalProgressChanged(int bytesReceived, int total);
    void downloadError(QString msg);
    void downloadComplete();
    void statusChanged(QString status);
    void DownloadCompleteSignal(mivo::networking::ShowPackageInfo packageInfo);
    void Closing();
    void Cancelled();
    // The check found these files missing or outdated; their download starts.
    void Checked(mivo::networking::DownloadPlan plan);

public slots:
    void Cancel_();
    void DownloadComplete_();

private:
    // Off the GUI thread.
    void Work(
        mivo::networking::ShowPackageInfo package, std::unique_ptr<mivo::networking::DownloadPlan> plan);
    void CheckThenWork(mivo::networking::ShowPackageInfo package, CheckFunction check);
    void ShowWindow();
    void HideWindow();
    void EmitComplete();
    // Clears what the last download left, for a new one.
    void Restart();

    std::string statusText;
    // The user cancelled (or whoever disposes of it stopped) the download: the
    // flag the check and the download poll.
    std::atomic<bool> cancelled { false };
    mivo::networking::ShowPackageInfo packageInfo;
    int productId;
    Clock clock;
    std::chrono::steady_clock::time_point lastUpdateTime;
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> fileProgress;
    std::int64_t receivedTotal = 0;
    std::int64_t downloadSize = 0;
    // At most one DownloadCompleteSignal per download.
    std::atomic<bool> completeEmitted { false };
    std::atomic<bool> filesUpdated { false };
    // An error is on screen: the download window stays hidden behind it.
    std::atomic<bool> failed { false };
    DownloadFunction downloadFunction;
    // Last: the download ends before what it uses goes.
    OffGuiWork work;
};

} // namespace mivo::qt
