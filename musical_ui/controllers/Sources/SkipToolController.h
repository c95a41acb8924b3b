#pragma once

#include "EditToolController.h"

#include <QVariant>

#include <memory>

namespace mivo::qt {

// The skip tool: a region between an In and an Out position, kept in the
// changelog as a CL::Fermata.
class SkipToolController : public EditToolController {
    Q_OBJECT
public:
    SkipToolController(QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController,
        QObject* parent);

    void ConnectSignals() override;

signals:
    void skipToolClosing();

public slots:
    // Shows the window for a new skip between the two positions (an omitted
    // position is a default one).
    void onSkipButtonClicked(TL::BarsBeats startBarsBeats = {}, TL::BarsBeats endBarsBeats = {});
    void onSkipCreationRequest(QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat);
    // Shows the window on an existing skip.
    void onSkipEdit(cmn::MivoEvent* mivoEvent);
    void onSkipChangeRequest(QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat);

private slots:
    void onSkipToolClosing();
};

} // namespace mivo::qt
