#pragma once

#include "EditToolController.h"

#include <QVariant>

#include <memory>

namespace mivo::qt {

// The cut tool: a region between an In and an Out position that playback jumps
// over (a CL::Cut).
class CutToolController : public EditToolController {
    Q_OBJECT
public:
    CutToolController(QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController,
        QObject* parent);

    void ConnectSignals() override;

signals:
    void cutToolClosing();

public slots:
    // Shows the window for a new cut between the two positions (an omitted
    // position is a default one).
    void onCutButtonClicked(TL::BarsBeats startBarsBeats = {}, TL::BarsBeats endBarsBeats = {});
    void onCutCreationRequest(QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat);
    // Shows the window on an existing cut.
    void onCutEdit(cmn::MivoEvent* mivoEvent);
    void onCutChangeRequest(QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat);

private slots:
    void onCutToolClosing();
};

} // namespace mivo::qt
