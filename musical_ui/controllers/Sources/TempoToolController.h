#pragma once

#include "EditToolController.h"

#include <TL/BarsBeats.h>
#include <cmn/MivoEvent.h>

#include <QString>

#include <memory>

class Interface;
class QQmlEngine;

namespace mivo::qt {

class EditController;

// The tempo-scale tool: a region played faster or slower, entered as a
// percentage of the written tempo.
//
// GUI thread only.
class TempoToolController : public EditToolController {
    Q_OBJECT
public:
    TempoToolController(QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController,
        QObject* parent);

    void ConnectSignals() override;

signals:
    void tempoToolClosing();

public slots:
    void onTempoButtonClicked(
        TL::BarsBeats startBarsBeats = TL::BarsBeats(), TL::BarsBeats endBarsBeats = TL::BarsBeats());
    void onTempoCreationRequest(QString startBar, int startBeat, QString endBar, int endBeat, int percent);
    void onTempoEdit(cmn::MivoEvent* mivoEvent);
    void onTempoChangeRequest(QString startBar, int startBeat, QString endBar, int endBeat, int percent);

private slots:
    void onTempoToolClosing();
};

} // namespace mivo::qt
