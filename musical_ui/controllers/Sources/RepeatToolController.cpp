/*
 * Builds the repeat tool on the shared edit-tool base, which loads RepeatTool.qml and tags the
 * tool with CL::Repeat's code. ConnectSignals routes the window's create, change and close signals
 * to the slots here. A creation passes MayEdit and turns the bars and beats into a tick region. It
 * then adds a CL::Repeat carrying the window's event id and the count. An edit first loads the
 * existing event's count into the window, then shows it; a change hands all five values to the
 * base.
 */
#include "RepeatToolController.h"

#include <CL/Repeat.h>

namespace mivo::qt {

RepeatToolController::RepeatToolController(
    QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController, QObject* parent)
    : EditToolController(engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/RepeatTool.qml")), editController,
        std::move(player), CL::Repeat::kCode, parent, true)
{
}

void RepeatToolController::ConnectSignals()
{
    // The signal and slot signatures must match the QML window's signals exactly, or the
    // string-based connections fail at run time and the window's requests never arrive.
    ConnectRegionToolSignals(SIGNAL(changeRepeatRequest(QString, int, QString, int, int)),
        SLOT(onRepeatChangeRequest(QString, int, QString, int, int)),
        SIGNAL(createRepeatRequest(QString, int, QString, int, int)),
        SLOT(onRepeatCreationRequest(QString, int, QString, int, int)), SIGNAL(repeatToolClosing()),
        SLOT(onRepeatToolClosing()));
}

void RepeatToolController::onRepeatButtonClicked(TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    ShowForNewEvent(startBarsBeats, endBarsBeats);
}

void RepeatToolController::onRepeatCreationRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, int count)
{
    // MayEdit(false) is the check for adding a new event; the change path leaves its checks to
    // ChangeStartEndAndInt.
    if (!MayEdit(false)) {
        return;
    }
    const auto [start, end] = RegionTicks(startBar, startBeat, endBar, endBeat);
    // WindowEventId() supplies the id the window holds, and the count goes in as given.
    AddEvent(CL::Repeat(start, end, WindowEventId(), count));
}

void RepeatToolController::onRepeatEdit(cmn::MivoEvent* mivoEvent)
{
    if (!BeginEdit(mivoEvent)) {
        return;
    }
    // The count lives in the event's int value; it goes into the window before ShowWindow so the
    // window never shows a stale count.
    SetIntValue(mivoEvent->int_value());
    ShowWindow();
}

void RepeatToolController::onRepeatChangeRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, int count)
{
    ChangeStartEndAndInt(startBar, startBeat, endBar, endBeat, count);
}

void RepeatToolController::onRepeatToolClosing()
{
    emit repeatToolClosing();
}

} // namespace mivo::qt
