#pragma once

#include "EditToolController.h"

#include <TL/BarsBeats.h>
#include <cmn/MivoEvent.h>
#include <kit/Types.h>

#include <QVariant>

#include <memory>

class Interface;
class QQmlEngine;

namespace mivo::qt {

class EditController;

// The caesura tool: a stop at one beat, moved later by a microshift that may not
// reach before the song's allowed start nor past the room the player reports
// after the beat.
//
// GUI thread only.
class CaesuraToolController : public EditToolController {
    Q_OBJECT
public:
    CaesuraToolController(QQmlEngine* engine, std::shared_ptr<Interface> player,
        EditController* editController, QObject* parent);

    void ConnectSignals() override;
    void RefreshShiftInputs() override;

signals:
    void caesuraToolClosing();

public slots:
    void onCaesuraButtonClicked(TL::BarsBeats position = TL::BarsBeats(), UInt32 MinStartTick = 0);
    void onCaesuraCreationRequest(QVariant bar, QVariant beat, double inShift);
    void onCaesuraEdit(cmn::MivoEvent* mivoEvent);
    void onCaesuraChangeRequest(QVariant bar, QVariant beat, double inShift);

private slots:
    void onCaesuraToolClosing();
};

} // namespace mivo::qt
