/*
 * Declares the marker tool's controller: an EditToolController whose slots take new-marker clicks,
 * edits of existing markers and the window's create and change requests, and whose
 * markerToolClosing signal tells the owner the window is going.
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

// The marker tool: a named marker at one beat.
//
// GUI thread only.
class MarkerToolController : public EditToolController {
    Q_OBJECT
public:
    MarkerToolController(QQmlEngine* engine, std::shared_ptr<Interface> player,
        EditController* editController, QObject* parent);

    void ConnectSignals() override;

signals:
    void markerToolClosing();

public slots:
    // The default position lets the slot be connected to a click that carries no position.
    void onMarkerButtonClicked(TL::BarsBeats position = TL::BarsBeats());
    void onMarkerCreationRequest(QString bar, int beat, QString value);
    void onMarkerEdit(cmn::MivoEvent* mivoEvent);
    void onMarkerChangeRequest(QString bar, int beat, QString value);

private slots:
    void onMarkerToolClosing();
};

} // namespace mivo::qt
