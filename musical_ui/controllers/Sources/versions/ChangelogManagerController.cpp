/*
 * Runs the changelog manager window: it binds a local and a server list model to the QML window,
 * fills the local one from a LocalChangelogScan and the server one from a web-service request run
 * on listWork, and relays the window's picks as signals. Downloads go through downloadWork, which
 * runs FetchServerLog off the GUI thread and hands its ServerLogDownload back to a callback that
 * sets the status line. Each background call gets copies of the package, credentials and timeout,
 * so it reads nothing of the controller. PruneLocalLogs works on the show folder directly and
 * spares the file set by SetChangelogInUse.
 */
#include "ChangelogManagerController.h"

#include <QQuickWindow>
#include <QUrl>
#include <QVariant>

#include <iostream>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include <kit/Path.h>
#include <mivo_networking_http/networking/DownloadPlan.h>
#include <mivo_networking_http/networking/MIVODownloader.h>
#include <mivo_networking_http/networking/ShowFileName.h>

#include "WebServiceAnswers.h"
#include "WebServiceClient.h"

namespace mivo::qt {

namespace fs = std::filesystem;
using mivo::networking::ChangelogFullInfo;
using mivo::networking::ChangelogInfoList;
using mivo::networking::NetworkApiInterface;
using mivo::networking::RequestResult;
using mivo::networking::ShowCredentials;
using mivo::networking::ShowPackageInfo;

namespace {

// What came of a server version's download: its file name, or why there is none.
struct ServerLogDownload {
    // Empty whenever `problem` is set; on success it holds the web service's name for the file,
    // without a folder.
    std::string fileName;
    // A full sentence for the status line; empty on success.
    std::string problem;
};

// Runs on a thread of the controller's download call.
ServerLogDownload FetchServerLog(const ShowPackageInfo& package, const ShowCredentials& credentials,
    const cmn::MIVOVersion& version, std::chrono::milliseconds timeout, const OffGuiWork::Piece& piece)
{
    const std::string notDownloaded = "Version " + version.GetAsString() + " was not downloaded";
    const auto api = WebServiceClient(package.webServiceBase, credentials, 0, piece);
    api->SetTimeout(timeout);
    const auto link = api->GetChangelogLinkByVersion(version.GetMajor(), version.GetMinor());
    // A success code with no data is treated as a failure too, since there is no record to read
    // the file name, link, size and hash from.
    if (link.GetResultCode() != NetworkApiInterface::API_SUCCESS || !link.HasData()) {
        std::cout << "Link was not successfully received." << std::endl;
        return { {}, notDownloaded + ". " + WebServiceAnswers::FailureText(link) };
    }
    const ChangelogFullInfo& record = link.GetData();
    const auto destination
        = mivo::networking::ShowFileName::TargetPath(package.showFolder, record.fileName, "LOG");
    // Without a target path nothing is written, so the download is not tried.
    if (!destination) {
        std::cerr << "The web service named a changelog file that is not taken.\n";
        return { {}, notDownloaded + ": the web service named a file for it that is not taken." };
    }
    const std::string linkProblem = WebServiceAnswers::LinkProblem(package.webServiceBase, record.link);
    if (!linkProblem.empty()) {
        std::cerr << "The web service's link to a changelog version was not followed.\n";
        return { {},
            notDownloaded + ": the web service's link to it " + linkProblem + ", so it was not followed." };
    }
    // A non-empty answer means a local file already stands for this version, so the download is
    // skipped and the sentence says which one is kept.
    const std::string kept = mivo::networking::LocalVersionClash(
        package.showFolder, record.fileName, record.size, record.sha256);
    if (!kept.empty()) {
        return { {}, notDownloaded + ": " + WebServiceAnswers::KeptVersion(version, kept) + "." };
    }
    try {
        mivo::networking::MIVODownloader downloader(package.webServiceBase, credentials, 0);
        downloader.SetTimeout(timeout);
        // Stopping the work piece raises this flag, so a stop can interrupt a download under way.
        downloader.SetCancelFlag(&piece.StopFlag());
        // Size and SHA-256 come from the service's record and are handed to the downloader with
        // the link; any throw from this call becomes the problem text below.
        downloader.Download(record.link, *destination, record.size, record.sha256);
    } catch (const std::exception& e) {
        std::cerr << "The changelog version could not be downloaded: " << e.what() << '\n';
        return { {}, notDownloaded + ". " + e.what() };
    }
    return { record.fileName, {} };
}

bool IsRegularChangelogEntry(const fs::directory_entry& entry)
{
    std::error_code ec;
    const std::string path = entry.path().string();
    // symlink_status does not follow links, so a symlink named "*.logdata" is never treated as a
    // changelog; on error `ec` yields a status that is not regular.
    return path.ends_with(".logdata") && entry.symlink_status(ec).type() == fs::file_type::regular;
}

} // namespace

ChangelogManagerController::ChangelogManagerController(QQmlEngine* engine,
    std::shared_ptr<const mivo::networking::ShowPackageInfo> package, const QString& shortName,
    QObject* parent)
    : QmlController(engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/ChangelogManagerWindow.qml")), parent,
        true, {})
    , localModel(std::make_unique<ChangelogListModel>())
    , serverModel(std::make_unique<ChangelogListModel>())
    , package(std::move(package))
    , showFolder(this->package->showFolder)
    , keyFilePath(this->package->keyFilePath)
    , shortName(shortName)
    , localScan(std::make_unique<LocalChangelogScan>())
{
    // The scan's signals are connected before the window check, so the local model fills even when
    // no QML window could be made.
    connect(
        localScan.get(), &LocalChangelogScan::Listed, this, [this](std::vector<ChangelogListEntry> entries) {
            for (ChangelogListEntry& entry : entries) {
                localModel->AddIfNew(std::move(entry));
            }
            localModel->SortByVersion();
        });
    connect(localScan.get(), &LocalChangelogScan::Damaged, this,
        [this](const QString& fileName, const QString& problem) {
            localModel->MarkDamaged(fileName.toStdString(), problem.toStdString());
        });
    connect(localScan.get(), &LocalChangelogScan::Unreadable, this,
        [this](const QString& fileName, const QString& problem) {
            localModel->MarkUnreadable(fileName.toStdString(), problem.toStdString());
        });
    // With no window the models stay unbound and the window's signals unconnected; the controller
    // still works through its getters.
    QObject* window = GetQmlObject();
    if (window == nullptr) {
        return;
    }
    window->setProperty("localModel", QVariant::fromValue<QObject*>(localModel.get()));
    window->setProperty("serverModel", QVariant::fromValue<QObject*>(serverModel.get()));
    connect(window, SIGNAL(loadSelectedLocal(int)), this, SLOT(LoadSelectedLocal_(int)));
    connect(window, SIGNAL(loadSelectedServer(int)), this, SLOT(LoadSelectedServer_(int)));
    connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SIGNAL(Closing()));
}

ChangelogManagerController::~ChangelogManagerController()
{
    // Stopped first, so no late scan result reaches localModel while the window is torn down.
    localScan->Stop();
    // Only a root object that is a QQuickWindow is cleared and closed.
    if (auto* window = qobject_cast<QQuickWindow*>(GetQmlObject())) {
        // The views must not read the models while they go.
        window->setProperty("localModel", QVariant::fromValue<QObject*>(nullptr));
        window->setProperty("serverModel", QVariant::fromValue<QObject*>(nullptr));
        window->close();
    }
}

void ChangelogManagerController::SetChangelogInUse(const std::string& fileName)
{
    changelogInUse = kit::path::Basename(fileName);
}

void ChangelogManagerController::SetNetworkTimeout(std::chrono::milliseconds newTimeout)
{
    timeout = newTimeout;
}

ShowCredentials ChangelogManagerController::Credentials() const
{
    ShowCredentials credentials;
    credentials.showId = package->id;
    try {
        // A token that cannot be read is only logged: the credentials then go out with the show id
        // and no token read.
        credentials.token = ShowCredentials::ReadToken(package->showFolder);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
    return credentials;
}

void ChangelogManagerController::Show()
{
    // Both loads only start work, so the window is shown at once and the lists fill as answers
    // arrive.
    LoadLocalLogs();
    LoadServerLogs();
    if (QObject* window = GetQmlObject()) {
        window->setProperty("visible", true);
    }
}

void ChangelogManagerController::LoadLocalLogs()
{
    // The scan is stopped before the model is cleared, so nothing from the old scan can refill the
    // cleared list.
    localScan->Stop();
    localModel->Clear();
    localScan->Start(showFolder.string());
}

void ChangelogManagerController::LoadServerLogs()
{
    serverModel->Clear();
    listWork.Stop();
    SetServerStatus("Asking the web service for its versions...", false);
    listWork.Run<RequestResult<ChangelogInfoList>>(
        [package = package, credentials = Credentials(), timeout = timeout](const OffGuiWork::Piece& piece) {
            const auto api = WebServiceClient(package->webServiceBase, credentials, 0, piece);
            api->SetTimeout(timeout);
            return api->GetAvailableLogs();
        },
        [this](RequestResult<ChangelogInfoList> answer) { ShowServerLogs(answer); });
}

void ChangelogManagerController::ShowServerLogs(const RequestResult<ChangelogInfoList>& answer)
{
    // Cleared again on arrival, so the list shows only this answer's rows.
    serverModel->Clear();
    if (answer.GetResultCode() != NetworkApiInterface::API_SUCCESS) {
        std::cout << "Networking Issue: ";
        // Only these two codes are named on the console; the status line gets the full failure
        // text for every code.
        if (answer.GetResultCode() == NetworkApiInterface::API_BAD_REQUEST) {
            std::cout << "API_BAD_REQUEST\n";
        } else if (answer.GetResultCode() == NetworkApiInterface::API_UNAUTHORIZED) {
            std::cout << "API_UNAUTHORIZED\n";
        }
        std::cout.flush();
        SetServerStatus(
            "The web service's versions could not be listed. " + WebServiceAnswers::FailureText(answer),
            true);
        return;
    }
    // A success clears the status line even when the answer carries no list.
    SetServerStatus({}, false);
    if (!answer.HasData()) {
        return;
    }
    for (const auto& entry : answer.GetData()) {
        ChangelogListEntry row;
        // Server rows carry only a version and a time; they have no file name until downloaded.
        row.version = cmn::MIVOVersion(entry.major, entry.minor);
        row.modified = entry.modified;
        serverModel->AddIfNew(std::move(row));
    }
    serverModel->SortByVersion();
}

void ChangelogManagerController::SetServerStatus(const std::string& text, bool problem)
{
    // Without a window the status is dropped.
    if (QObject* window = GetQmlObject()) {
        window->setProperty("serverStatus", QString::fromStdString(text));
        window->setProperty("serverStatusIsProblem", problem);
    }
}

void ChangelogManagerController::RefreshLocalLogs()
{
    LoadLocalLogs();
    // The rows are redrawn at once, before the new scan refills them.
    localModel->NotifyAllChanged();
}

void ChangelogManagerController::PruneLocalLogs()
{
    struct Kept {
        fs::path path;
        fs::file_time_type time;
    };
    std::map<std::string, Kept> newest;
    // Returns whether the file went, so the caller knows when the file in use had to stay; only
    // the base name is compared with changelogInUse.
    auto remove = [this](const fs::path& path) {
        if (path.filename().string() != changelogInUse) {
            fs::remove(path);
            return true;
        }
        return false;
    };
    for (const fs::directory_entry& entry : fs::directory_iterator(showFolder)) {
        if (!IsRegularChangelogEntry(entry)) {
            continue;
        }
        const std::string name = entry.path().filename().string();
        const auto dash = name.rfind('-');
        if (dash == std::string::npos) {
            continue;
        }
        // Files are grouped by the text after their last dash, with its extension split off, so
        // two files of one version but different prefixes compete.
        const std::string key = kit::path::splitext(name.substr(dash + 1)).first;
        // Times are floored to whole seconds, so two files written within the same second count as
        // equally new and the later-listed one is the one removed.
        const auto time = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(entry.path()));
        const auto found = newest.find(key);
        if (found == newest.end()) {
            newest.emplace(key, Kept { entry.path(), time });
        } else if (found->second.time < time) {
            // The changelog in use stays; the newer file then stays beside it.
            remove(found->second.path);
            found->second = Kept { entry.path(), time };
        } else if (!remove(entry.path())) {
            found->second = Kept { entry.path(), time };
        }
    }
}

void ChangelogManagerController::DownloadServerLog(
    const std::string& versionText, std::function<void(std::string fileName)> done)
{
    // A second request while one runs is ignored and `done` is not called for it.
    if (downloadWork.IsBusy()) {
        return;
    }
    const auto version = cmn::MIVOVersion::Parse(versionText);
    if (!version) {
        std::cout << "Link was not successfully received." << std::endl;
        SetServerStatus("\"" + versionText + "\" is not a version that can be downloaded.", true);
        // On a bad version text `done` runs at once, before this method returns, with an empty
        // name.
        done({});
        return;
    }
    SetServerStatus("Downloading version " + version->GetAsString() + "...", false);
    downloadWork.Run<ServerLogDownload>(
        [package = package, credentials = Credentials(), version = *version, timeout = timeout](
            const OffGuiWork::Piece& piece) {
            return FetchServerLog(*package, credentials, version, timeout, piece);
        },
        [this, done = std::move(done)](ServerLogDownload result) {
            // An empty problem clears the status line and marks it as no problem.
            SetServerStatus(result.problem, !result.problem.empty());
            done(result.fileName);
        });
}

void ChangelogManagerController::LoadSelectedLocal_(int index)
{
    std::cout << "LoadSelectedLocal_(), index = " << index << std::endl;
    emit ChangelogLocalSelected(index);
}

void ChangelogManagerController::LoadSelectedServer_(int index)
{
    std::cout << "LoadSelectedServer_(), index = " << index << std::endl;
    emit ChangelogServerSelected(index);
}

} // namespace mivo::qt
