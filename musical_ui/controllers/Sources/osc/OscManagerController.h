#pragma once

#include "QmlController.h"

#include <mivo_core/CL/NetworkPath.h>
#include <osc_settings.h>

#include <QString>

#include <memory>

class Interface;
class QQmlEngine;

namespace mivo {
class NetworkListModel;
}

namespace mivo::qt {

// The "OSC Manager" window: incoming OSC control on or off, the listening port,
// the show's OSC destinations and the QLab export. Nothing is applied while it
// is open; OK hands the settings and the destinations over in one signal.
//
// GUI thread only.
class OscManagerController : public QmlController {
    Q_OBJECT
public:
    static constexpr const char* kQmlFile = "qrc:/qt/qml/com/quillmere/musical_ui/qml/OscManager.qml";

    OscManagerController(
        QQmlEngine* engine, osc::OscSettings settings, std::shared_ptr<Interface> player, QObject* parent);
    ~OscManagerController() override;

    NetworkListModel* GetNetworkModel() const { return networkModel.get(); }

    // A listening or destination port as typed: a whole decimal number 1-65535,
    // else 0.
    static int ParsePort(const QString& text);

signals:
    void oscSettingsUpdated(osc::OscSettings settings, CL::NetworkPathVectorT& newNetworks);

public slots:
    void onOkayClicked_();
    void exportQLab_(QString folder);
    void onCreateNetwork_(QString ip, int port, QString mode, QString name);
    void onEditNetwork_(int index, QString ip, int port, QString mode, QString name, QString networkId);

private:
    std::shared_ptr<Interface> player;
    QString listenAddress;
    std::unique_ptr<NetworkListModel> networkModel;
};

} // namespace mivo::qt
