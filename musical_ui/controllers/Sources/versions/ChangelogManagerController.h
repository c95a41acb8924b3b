#pragma once

#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <mivo_networking_http/networking/ChangelogInfo.h>
#include <mivo_networking_http/networking/NetworkApiInterface.h>
#include <mivo_networking_http/networking/RequestResult.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>

#include "ChangelogListModel.h"
#include "LocalChangelogScan.h"
#include "OffGuiWork.h"
#include "QmlController.h"

namespace mivo::qt {

// The "Event Log Manager" window: the show's changelog versions in the show
// folder and at the web service, one of which the user picks to load. The main
// controller loads the choice; this controller lists, prunes duplicate local
// versions and downloads a server version into the show folder.
//
// GUI thread only. The web service is asked, and the show folder's files are
// read (LocalChangelogScan), off the GUI thread (OffGuiWork): the window
// answers while either works. What the service
// answered, when it is not a list, the window says under the server list.
class ChangelogManagerController : public QmlController {
    Q_OBJECT
public:
    ChangelogManagerController(QQmlEngine* engine,
        std::shared_ptr<const mivo::networking::ShowPackageInfo> package, const QString& shortName,
        QObject* parent);
    ~ChangelogManagerController() override;

    // Shows the window with both lists, which fill as their answers come.
    void Show();
    // Lists the local versions from their files' headers, read on another
    // thread (the list fills when they are read; the window answers meanwhile);
    // the files are then read through there, and those a load would refuse are
    // marked damaged.
    void LoadLocalLogs();
    // Asks the web service for its versions; the list fills when it answers.
    void LoadServerLogs();
    void RefreshLocalLogs();
    // Keeps only the newest file of each version. Never removes the changelog
    // in use (SetChangelogInUse) nor anything but regular "*.logdata" files.
    void PruneLocalLogs();
    // Downloads the server's version into the show folder, then calls `done`
    // with its file name, or with an empty text when it was not fetched whole
    // (the window says why). Nothing happens while a download is under way, and
    // `done` never comes once this controller has gone.
    void DownloadServerLog(const std::string& versionText, std::function<void(std::string fileName)> done);
    bool IsDownloading() const { return downloadWork.IsBusy(); }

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

private:
    mivo::networking::ShowCredentials Credentials() const;
    // Fills the server list from the service's answer, or says why not.
    void ShowServerLogs(const mivo::networking::RequestResult<mivo::networking::ChangelogInfoList>& answer);
    // The line under the server list: what is under way, or what went wrong.
    void SetServerStatus(const std::string& text, bool problem);

    std::unique_ptr<ChangelogListModel> localModel;
    std::unique_ptr<ChangelogListModel> serverModel;
    std::shared_ptr<const mivo::networking::ShowPackageInfo> package;
    std::filesystem::path showFolder;
    std::filesystem::path keyFilePath;
    QString shortName;
    std::string changelogInUse;
    std::chrono::milliseconds timeout = mivo::networking::NetworkApiInterface::kDefaultTimeout;
    std::unique_ptr<LocalChangelogScan> localScan;
    // Last: their threads end before anything they were given goes.
    OffGuiWork listWork;
    OffGuiWork downloadWork;
};

} // namespace mivo::qt
