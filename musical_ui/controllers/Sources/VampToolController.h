#pragma once

#include "EditToolController.h"

#include <QString>

#include <memory>

namespace mivo::qt {

// The vamp tool: a region that loops a number of times (0: until released), a
// CL::Vamp.
class VampToolController : public EditToolController {
    Q_OBJECT
public:
    VampToolController(QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController,
        QObject* parent);

    void ConnectSignals() override;

signals:
    void vampToolClosing();

public slots:
    void onVampButtonClicked(TL::BarsBeats startBarsBeats = {}, TL::BarsBeats endBarsBeats = {});
    void onVampCreationRequest(QString startBar, int startBeat, QString endBar, int endBeat, int count);
    void onVampEdit(cmn::MivoEvent* mivoEvent);
    void onVampChangeRequest(QString startBar, int startBeat, QString endBar, int endBeat, int count);

private slots:
    void onVampToolClosing();
};

} // namespace mivo::qt
