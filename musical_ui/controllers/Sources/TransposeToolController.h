/*
 * Declares the transpose tool's controller on top of EditToolController. Its public slots open the
 * window for a new region or an existing event, and take the window's create and change requests
 * as bar text, beat numbers and half steps. Its signal passes the window's closing on.
 */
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

// The transpose tool: a region played a number of half steps higher or lower.
//
// GUI thread only.
class TransposeToolController : public EditToolController {
    Q_OBJECT
public:
    TransposeToolController(QQmlEngine* engine, std::shared_ptr<Interface> player,
        EditController* editController, QObject* parent);

    void ConnectSignals() override;

signals:
    void transposeToolClosing();

public slots:
    // Default BarsBeats values are handed to ShowForNewEvent as they are.
    void onTransposeButtonClicked(
        TL::BarsBeats startBarsBeats = TL::BarsBeats(), TL::BarsBeats endBarsBeats = TL::BarsBeats());
    void onTransposeCreationRequest(
        QString startBar, int startBeat, QString endBar, int endBeat, int halfSteps);
    void onTransposeEdit(cmn::MivoEvent* mivoEvent);
    void onTransposeChangeRequest(
        QString startBar, int startBeat, QString endBar, int endBeat, int halfSteps);

private slots:
    void onTransposeToolClosing();
};

} // namespace mivo::qt
