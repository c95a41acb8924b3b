/*
 * Runs the cut tool window, a region that playback jumps over. A new cut opens through
 * ShowForNewEvent and an existing one through BeginEdit. The window's create and change requests
 * turn its four bar and beat values into ticks for a CL::Cut. The wiring shared by region tools
 * comes from ConnectRegionToolSignals in the base class.
 */
#include "CutToolController.h"

#include <CL/Cut.h>

namespace mivo::qt {

CutToolController::CutToolController(
    QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController, QObject* parent)
    : EditToolController(engine, QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/CutTool.qml")),
        editController, std::move(player), CL::Cut::kCode, parent, true)
{
}

void CutToolController::ConnectSignals()
{
    ConnectRegionToolSignals(SIGNAL(changeCutRequest(QVariant, QVariant, QVariant, QVariant)),
        SLOT(onCutChangeRequest(QVariant, QVariant, QVariant, QVariant)),
        SIGNAL(createCutRequest(QVariant, QVariant, QVariant, QVariant)),
        SLOT(onCutCreationRequest(QVariant, QVariant, QVariant, QVariant)), SIGNAL(cutToolClosing()),
        SLOT(onCutToolClosing()));
}

void CutToolController::onCutButtonClicked(TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    ShowForNewEvent(startBarsBeats, endBarsBeats);
}

void CutToolController::onCutCreationRequest(
    QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat)
{
    if (!MayEdit(false)) {
        return;
    }
    // Only the start passes through RaisedToStart. The end is taken as the ticks of the typed
    // position.
    const std::uint32_t start = RaisedToStart(TickOf(startBar, startBeat));
    const std::uint32_t end = TickOf(endBar, endBeat);
    AddEvent(CL::Cut(start, end, WindowEventId(), 0));
}

void CutToolController::onCutEdit(cmn::MivoEvent* mivoEvent)
{
    // BeginEdit is called with its default arguments here, unlike the click tool, which passes
    // false. The window stays hidden when BeginEdit refuses.
    if (BeginEdit(mivoEvent)) {
        ShowWindow();
    }
}

void CutToolController::onCutChangeRequest(
    QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat)
{
    ChangeStartEnd(startBar, startBeat, endBar, endBeat);
}

void CutToolController::onCutToolClosing()
{
    emit cutToolClosing();
}

} // namespace mivo::qt
