#pragma once

#include "EditToolController.h"

#include <TL/BarsBeats.h>
#include <cmn/MivoEvent.h>
#include <kit/Types.h>

#include <QString>

#include <memory>
#include <string>

class Interface;
class QQmlEngine;

namespace mivo {
class NetworkListModel;
}

namespace mivo::qt {

class EditController;

// The OSC cue tool: an OSC command sent to one of the show's destinations when
// playback passes a beat, moved later by a microshift as a caesura is. The
// destinations are read once, when the tool is made.
//
// GUI thread only.
class OscToolController : public EditToolController {
    Q_OBJECT
public:
    OscToolController(QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController,
        QObject* parent);
    ~OscToolController() override;

    void ConnectSignals() override;
    void RefreshShiftInputs() override;

signals:
    void toolClosing();

public slots:
    void onToolButtonClicked(TL::BarsBeats position = TL::BarsBeats(), UInt32 minStartTick = 0);
    void onToolCreationRequest(QString bar, int beat, QString value, QString networkId, double inShift);
    void onToolEdit(cmn::MivoEvent* mivoEvent, UInt32 minStartTick);
    void onToolChangeRequest(QString bar, int beat, QString value, QString networkId, double inShift);

private slots:
    void onToolClosing();

private:
    // Selects the destination with that id in the window; none when it is gone.
    void SelectNetwork(const std::string& networkId);

    std::unique_ptr<mivo::NetworkListModel> networkListModel;
};

} // namespace mivo::qt
