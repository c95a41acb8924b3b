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
#include <mivo_networking_http/networking/MIVODownloader.h>
#include <mivo_networking_http/networking/ShowFileName.h>

namespace mivo::qt {

namespace fs = std::filesystem;
using mivo::networking::ChangelogFullInfo;
using mivo::networking::ChangelogFullInfoList;
using mivo::networking::NetworkApiInterface;
using mivo::networking::ShowCredentials;

namespace {

bool IsRegularChangelogEntry(const fs::directory_entry& entry)
{
    std::error_code ec;
    const std::string path = entry.path().string();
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
    , api(std::make_unique<NetworkApiInterface>(this->package->webServiceBase))
    , shortName(shortName)
    , localScan(std::make_unique<LocalChangelogScan>())
{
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
    localScan->Stop();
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
    api->SetTimeout(timeout);
}

ShowCredentials ChangelogManagerController::Credentials() const
{
    ShowCredentials credentials;
    credentials.showId = package->id;
    try {
        credentials.token = ShowCredentials::ReadToken(package->showFolder);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
    return credentials;
}

void ChangelogManagerController::Show()
{
    LoadLocalLogs();
    LoadServerLogs();
    if (QObject* window = GetQmlObject()) {
        window->setProperty("visible", true);
    }
}

void ChangelogManagerController::LoadLocalLogs()
{
    localScan->Stop();
    localModel->Clear();
    localScan->Start(showFolder.string());
}

void ChangelogManagerController::LoadServerLogs()
{
    serverModel->Clear();
    for (const ChangelogFullInfo& info : GetAvailableLogs_()) {
        ChangelogListEntry row;
        row.version = cmn::MIVOVersion(info.major, info.minor);
        row.modified = info.modified;
        serverModel->AddIfNew(std::move(row));
    }
    serverModel->SortByVersion();
}

ChangelogFullInfoList ChangelogManagerController::GetAvailableLogs_()
{
    api->SetCredentials(Credentials(), 0);
    const auto result = api->GetAvailableLogs();
    if (result.GetResultCode() != NetworkApiInterface::API_SUCCESS) {
        std::cout << "Networking Issue: ";
        if (result.GetResultCode() == NetworkApiInterface::API_BAD_REQUEST) {
            std::cout << "API_BAD_REQUEST\n";
        } else if (result.GetResultCode() == NetworkApiInterface::API_UNAUTHORIZED) {
            std::cout << "API_UNAUTHORIZED\n";
        }
        std::cout.flush();
        return {};
    }
    ChangelogFullInfoList list;
    if (result.HasData()) {
        for (const auto& entry : result.GetData()) {
            ChangelogFullInfo info;
            info.major = entry.major;
            info.minor = entry.minor;
            info.modified = entry.modified;
            list.push_back(info);
        }
    }
    return list;
}

void ChangelogManagerController::RefreshLocalLogs()
{
    LoadLocalLogs();
    localModel->NotifyAllChanged();
}

void ChangelogManagerController::PruneLocalLogs()
{
    struct Kept {
        fs::path path;
        fs::file_time_type time;
    };
    std::map<std::string, Kept> newest;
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
        const std::string key = kit::path::splitext(name.substr(dash + 1)).first;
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

std::string ChangelogManagerController::DownloadServerLog(const std::string& versionText)
{
    const ShowCredentials credentials = Credentials();
    api->SetCredentials(credentials, 0);
    const auto version = cmn::MIVOVersion::Parse(versionText);
    if (!version) {
        std::cout << "Link was not successfully received." << std::endl;
        return {};
    }
    const auto link = api->GetChangelogLinkByVersion(version->GetMajor(), version->GetMinor());
    if (link.GetResultCode() != NetworkApiInterface::API_SUCCESS || !link.HasData()) {
        std::cout << "Link was not successfully received." << std::endl;
        return {};
    }
    const ChangelogFullInfo& record = link.GetData();
    const auto destination
        = mivo::networking::ShowFileName::TargetPath(showFolder.string(), record.fileName, "LOG");
    if (!destination) {
        std::cerr << "The web service named a changelog file that is not taken.\n";
        return {};
    }
    try {
        mivo::networking::MIVODownloader downloader(package->webServiceBase, credentials, 0);
        downloader.SetTimeout(timeout);
        downloader.Download(record.link, *destination, record.size, record.sha256);
    } catch (const std::exception& e) {
        std::cerr << "The changelog version could not be downloaded: " << e.what() << '\n';
        return {};
    }
    return record.fileName;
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
