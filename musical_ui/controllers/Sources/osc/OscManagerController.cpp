/*
 * Backs the OSC manager window: the constructor seeds the QML view from the given settings and the
 * player's networks, then connects the view's signals to the slots. Create and edit requests
 * change only the NetworkListModel copy. onOkayClicked_ reads the enabled flag, the port text and
 * every model row back, emits one oscSettingsUpdated and hides the window. exportQLab_ writes the
 * player's patch definition file on its own, without waiting for OK.
 */
#include "OscManagerController.h"

#include "NetworkItem.h"
#include "NetworkListModel.h"
#include "QLabNetworkFileWriter.h"

#include <kit/AtomicFile.h>
#include <mivo_player_core/Interface.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariant>

#include <exception>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace mivo::qt {

namespace {

constexpr int kMaxPort = 65535;

bool IsPort(int port)
{
    // Ports run from 1 to 65535; 0 is left out because ParsePort uses it to signal failure.
    return port >= 1 && port <= kMaxPort;
}

} // namespace

OscManagerController::OscManagerController(
    QQmlEngine* engine, osc::OscSettings settings, std::shared_ptr<Interface> player_, QObject* parent)
    : QmlController(engine, QUrl(QString::fromLatin1(kQmlFile)), parent, true)
    , player(std::move(player_))
    , listenAddress(settings.oscListenAddress)
    , networkModel(
          std::make_unique<NetworkListModel>(player ? player->GetNetworks() : CL::NetworkPathVectorT {}))
{
    osc::OscSettings::RegisterMetaType();
    QObject* view = GetQmlObject();
    // Without a loaded view nothing is set or connected, so none of the slots can be reached from
    // the window.
    if (view == nullptr) {
        return;
    }
    view->setProperty("oscListenPortString", QString::number(settings.oscListenPort));
    view->setProperty("oscEnabled", settings.oscEnabled);
    view->setProperty("networkModel", QVariant::fromValue(static_cast<QObject*>(networkModel.get())));

    // These string-based connections are matched only at run time, so each slot's argument types
    // must match its QML signal exactly.
    connect(view, SIGNAL(okay()), this, SLOT(onOkayClicked_()));
    connect(view, SIGNAL(exportQLab(QString)), this, SLOT(exportQLab_(QString)));
    connect(view, SIGNAL(createNetwork(QString, int, QString, QString)), this,
        SLOT(onCreateNetwork_(QString, int, QString, QString)));
    connect(view, SIGNAL(editNetwork(int, QString, int, QString, QString, QString)), this,
        SLOT(onEditNetwork_(int, QString, int, QString, QString, QString)));
}

OscManagerController::~OscManagerController()
{
    // The view holds the model; it must let go before the model goes.
    if (QObject* view = GetQmlObject()) {
        view->setProperty("networkModel", QVariant::fromValue(static_cast<QObject*>(nullptr)));
    }
}

int OscManagerController::ParsePort(const QString& text)
{
    bool ok = false;
    // In base 10, "8000" gives 8000, while "80a" or "70000" give 0.
    const int port = text.toInt(&ok, 10);
    return ok && IsPort(port) ? port : 0;
}

void OscManagerController::onOkayClicked_()
{
    QObject* view = GetQmlObject();
    if (view == nullptr) {
        return;
    }
    const bool enabled = view->property("oscEnabled").toBool();
    const int port = ParsePort(view->property("oscListenPortString").toString());
    if (port == 0) {
        // The view keeps OK disabled meanwhile; a port of 0 would only make the
        // server fail at the next start.
        return;
    }
    // The window does not show the listening address: it stays as the file has it.
    const osc::OscSettings settings(enabled, port, listenAddress);

    CL::NetworkPathVectorT paths;
    for (int row = 0; row < networkModel->rowCount(); ++row) {
        // The mode is compared exactly: only "tcp" marks a path TCP, and any other text becomes
        // UDP.
        const QString mode = networkModel->dataStr(row, QStringLiteral("mode")).toString();
        paths.emplace_back(networkModel->dataStr(row, QStringLiteral("name")).toString().toStdString(),
            networkModel->dataStr(row, QStringLiteral("networkId")).toString().toStdString(),
            networkModel->dataStr(row, QStringLiteral("ipAddress")).toString().toStdString(),
            networkModel->dataStr(row, QStringLiteral("port")).toInt(), mode == QStringLiteral("tcp"));
    }
    emit oscSettingsUpdated(settings, paths);
    view->setProperty("visible", false);
}

void OscManagerController::exportQLab_(QString folder)
{
    try {
        // Checked before the file is touched, so a failed export leaves no
        // empty file behind.
        if (!player) {
            throw std::runtime_error("QLab File Writer has no data to write.");
        }
        const QString path
            = QUrl(folder + QLatin1Char('/') + QString::fromStdString(QLabNetworkFileWriter::FileName()))
                  .toLocalFile();
        if (path.isEmpty()) {
            throw std::runtime_error("The export folder is not a local folder.");
        }
        std::ostringstream text;
        // With these exception flags set, a failed write inside Write throws, so an incomplete
        // text is never saved.
        text.exceptions(std::ios::failbit | std::ios::badbit);
        QLabNetworkFileWriter(player).Write(text);

        // Written aside and renamed into place: an existing file stays whole
        // until the new one is complete.
        kit::WriteFileAtomically(path.toStdString(), text.view());
    } catch (const std::exception& e) {
        // Every failure ends here and is only printed; the view gets no signal about it.
        std::cerr << "Error exporting qlab: " << e.what() << std::endl;
    }
}

void OscManagerController::onCreateNetwork_(QString ip, int port, QString mode, QString name)
{
    // An out-of-range port drops the request without notice; ip, mode and name are taken as given.
    if (!IsPort(port)) {
        return;
    }
    // The new row gets a fresh NETWORK<n> id, so it cannot clash with any existing row's id.
    networkModel->AddNetwork(
        std::make_shared<NetworkItem>(name, ip, networkModel->MakeUniqueNetworkId(), mode, port));
}

void OscManagerController::onEditNetwork_(
    int index, QString ip, int port, QString mode, QString name, QString networkId)
{
    const std::shared_ptr<NetworkItem> item = networkModel->GetNetwork(index);
    // An index outside the list, or a row that is not a NetworkItem, gives null and the edit is
    // dropped.
    if (item == nullptr || !IsPort(port)) {
        return;
    }
    item->ipAddress = ip;
    item->port = port;
    item->mode = mode;
    item->name = name;
    // Unlike creation, the id is taken as given and is not checked against the other rows.
    item->networkId = networkId;
    // The fields were changed directly on the shared item, so views learn of the change only
    // through this call.
    networkModel->NotifyRowChanged(index);
}

} // namespace mivo::qt
