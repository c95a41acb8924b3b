#pragma once

#include <QString>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <mivo_networking_http/networking/ChangelogFullInfo.h>
#include <mivo_networking_http/networking/NetworkApiInterface.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>

#include "ChangelogListModel.h"
#include "LocalChangelogScan.h"
#include "QmlController.h"

namespace mivo::qt {

// The "Event Log Manager" window: the show's changelog versions in the show
// folder and at the web service, one of which the user picks to load. The main
// controller loads the choice; this controller lists, prunes duplicate local
// versions and downloads a server version into the show folder.
//
// GUI thread only; the web requests block it until they return. The show
// folder's files are read on a thread of the LocalChangelogScan.
class ChangelogManagerController : public QmlController {
    Q_OBJECT
public:
    ChangelogManagerController(QQmlEngine* engine,
        std::shared_ptr<const mivo::networking::ShowPackageInfo> package, const QString& shortName,
        QObject* parent);
    ~ChangelogManagerController() override;

    void Show();
    // Lists the local versions from their files' headers, read on another
    // thread (the list fills when they are read; the window answers meanwhile);
    // the files are then read through there, and those a load would refuse are
    // marked damaged.
    void LoadLocalLogs();
    void LoadServerLogs();
    void RefreshLocalLogs();
    // Keeps only the newest file of each version. Never removes the changelog
    // in use (SetChangelogInUse) nor anything but regular "*.logdata" files.
    void PruneLocalLogs();
    // Downloads the server's version into the show folder; returns its file
    // name, or an empty text when it could not be fetched whole (the reason
    // goes to standard error).
    std::string DownloadServerLog(const std::string& versionText);

    // The file name (in the show folder) of the changelog the player uses.
    void SetChangelogInUse(const std::string& fileName);
    // For tests: a shorter wait for the web service.
    void SetNetworkTimeout(std::chrono::milliseconds timeout);

    ChangelogListModel* GetLocalModel() const { return localModel.get(); }
    ChangelogListModel* GetServerModel() const { return serverModel.get(); }
    LocalChangelogScan* GetLocalScan() const { return localScan.get(); }

signals:
    void ChangelogLocalSelected(int index);
    void ChangelogServerSelected(int index);
    void Closing();

public slots:
    void LoadSelectedLocal_(int index);
    void LoadSelectedServer_(int index);
    mivo::networking::ChangelogFullInfoList GetAvailableLogs_();

private:
    mivo::networking::ShowCredentials Credentials() const;

    std::unique_ptr<ChangelogListModel> localModel;
    std::unique_ptr<ChangelogListModel> serverModel;
    std::shared_ptr<const mivo::networking::ShowPackageInfo> package;
    std::filesystem::path showFolder;
    std::filesystem::path keyFilePath;
    std::unique_ptr<mivo::networking::NetworkApiInterface> api;
    QString shortName;
    std::string changelogInUse;
    std::chrono::milliseconds timeout = mivo::networking::NetworkApiInterface::kDefaultTimeout;
    std::unique_ptr<LocalChangelogScan> localScan;
};

} // namespace mivo::qt
