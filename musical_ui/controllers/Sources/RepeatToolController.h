/*
 * Declares the repeat tool's controller. The window's create and change requests each carry a
 * start bar and beat, an end bar and beat, and a repeat count, and its closing goes on to
 * listeners as repeatToolClosing.
 */
#pragma once

#include "EditToolController.h"

#include <QString>

#include <memory>

namespace mivo::qt {

// The repeat tool: a region played again a number of times, a CL::Repeat.
class RepeatToolController : public EditToolController {
    Q_OBJECT
public:
    RepeatToolController(QQmlEngine* engine, std::shared_ptr<Interface> player,
        EditController* editController, QObject* parent);

    void ConnectSignals() override;

signals:
    void repeatToolClosing();

public slots:
    // A position left out is a default-constructed TL::BarsBeats.
    void onRepeatButtonClicked(TL::BarsBeats startBarsBeats = {}, TL::BarsBeats endBarsBeats = {});
    void onRepeatCreationRequest(QString startBar, int startBeat, QString endBar, int endBeat, int count);
    void onRepeatEdit(cmn::MivoEvent* mivoEvent);
    void onRepeatChangeRequest(QString startBar, int startBeat, QString endBar, int endBeat, int count);

private slots:
    void onRepeatToolClosing();
};

} // namespace mivo::qt
