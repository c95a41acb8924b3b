/*
 * Builds the skip tool on the shared edit-tool base, using SkipTool.qml and CL::Fermata's code.
 * The window sends its In and Out positions as QVariant bar and beat pairs. A creation passes
 * MayEdit, turns the positions into ticks and adds a CL::Fermata. An edit shows the window only
 * when BeginEdit accepts the event, and a change goes to ChangeStartEnd.
 */
#include "SkipToolController.h"

#include <CL/Fermata.h>

namespace mivo::qt {

SkipToolController::SkipToolController(
    QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController, QObject* parent)
    : EditToolController(engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/SkipTool.qml")), editController,
        std::move(player), CL::Fermata::kCode, parent, true)
{
}

void SkipToolController::ConnectSignals()
{
    ConnectRegionToolSignals(SIGNAL(changeSkipRequest(QVariant, QVariant, QVariant, QVariant)),
        SLOT(onSkipChangeRequest(QVariant, QVariant, QVariant, QVariant)),
        SIGNAL(createSkipRequest(QVariant, QVariant, QVariant, QVariant)),
        SLOT(onSkipCreationRequest(QVariant, QVariant, QVariant, QVariant)), SIGNAL(skipToolClosing()),
        SLOT(onSkipToolClosing()));
}

void SkipToolController::onSkipButtonClicked(TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    ShowForNewEvent(startBarsBeats, endBarsBeats);
}

void SkipToolController::onSkipCreationRequest(
    QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat)
{
    if (!MayEdit(false)) {
        return;
    }
    // Only the start passes through RaisedToStart; the end tick is taken as the window gives it.
    const std::uint32_t start = RaisedToStart(TickOf(startBar, startBeat));
    const std::uint32_t end = TickOf(endBar, endBeat);
    // The skip carries no value of its own, so its last argument is 0.
    AddEvent(CL::Fermata(start, end, WindowEventId(), 0));
}

void SkipToolController::onSkipEdit(cmn::MivoEvent* mivoEvent)
{
    if (BeginEdit(mivoEvent)) {
        ShowWindow();
    }
}

void SkipToolController::onSkipChangeRequest(
    QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat)
{
    ChangeStartEnd(startBar, startBeat, endBar, endBeat);
}

void SkipToolController::onSkipToolClosing()
{
    emit skipToolClosing();
}

} // namespace mivo::qt
