/*
 * Builds the tempo-scale tool on the shared edit-tool base, using TempoTool.qml and
 * CL::TempoScale's code. The window works in whole percentages while the event stores a factor, so
 * the value is converted on each crossing: divided by 100 on the way in, rounded by ShownPercent
 * on the way out. A creation or change converts the window's bars and beats into a tick region.
 * Exceptions on both paths are logged and the request is dropped.
 */
#include "TempoToolController.h"

#include <CL/TempoScale.h>

#include <QDebug>
#include <QUrl>

#include <cmath>
#include <exception>
#include <utility>

namespace mivo::qt {

namespace {

// The factor as the whole percentage the window shows.
int ShownPercent(const cmn::MivoEvent& event)
{
    // std::lround rounds halves away from zero; a factor of 1.25 shows as 125.
    return static_cast<int>(std::lround(event.float_value() * 100.0));
}

} // namespace

TempoToolController::TempoToolController(
    QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController, QObject* parent)
    : EditToolController(engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/TempoTool.qml")), editController,
        std::move(player), CL::TempoScale::kCode, parent, true)
{
}

void TempoToolController::ConnectSignals()
{
    ConnectRegionToolSignals(SIGNAL(changeTempoRequest(QString, int, QString, int, int)),
        SLOT(onTempoChangeRequest(QString, int, QString, int, int)),
        SIGNAL(createTempoRequest(QString, int, QString, int, int)),
        SLOT(onTempoCreationRequest(QString, int, QString, int, int)), SIGNAL(tempoToolClosing()),
        SLOT(onTempoToolClosing()));
}

void TempoToolController::onTempoButtonClicked(TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    ShowForNewEvent(startBarsBeats, endBarsBeats);
}

void TempoToolController::onTempoCreationRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, int percent)
{
    // An exception from MayEdit, RegionTicks or AddEvent is only logged, and no event is added.
    try {
        if (!MayEdit(false)) {
            return;
        }
        const auto [start, end] = RegionTicks(startBar, startBeat, endBar, endBeat);
        // For example, a window entry of 85 percent gives a factor of 0.85.
        AddEvent(CL::TempoScale(start, end, WindowEventId(), percent / 100.0));
    } catch (const std::exception& e) {
        qDebug() << "Error adding event:" << e.what();
    }
}

void TempoToolController::onTempoEdit(cmn::MivoEvent* mivoEvent)
{
    if (!BeginEdit(mivoEvent)) {
        return;
    }
    SetIntValue(ShownPercent(*mivoEvent));
    ShowWindow();
}

void TempoToolController::onTempoChangeRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, int percent)
{
    try {
        // MayEdit(true) is the check for changing the event being edited.
        if (!MayEdit(true)) {
            return;
        }
        const auto [start, end] = RegionTicks(startBar, startBeat, endBar, endBeat);
        // The region is written first; moved reports whether the event actually changed.
        const bool moved = EditEventStartEndValues(*editedEvent, start, end);
        // The factor travels in single precision: written back unchanged it would
        // move (1.175 would become 1.18), so only a percentage the user changed is.
        bool scaled = false;
        if (percent != ShownPercent(*editedEvent)) {
            scaled = EditEventFloatValue(*editedEvent, static_cast<float>(percent / 100.0));
        }
        // valuesUpdated fires only when the region or the factor really changed, so an unchanged
        // Apply sends no update.
        if (moved || scaled) {
            emit valuesUpdated();
        }
    } catch (const std::exception& e) {
        qDebug() << "Error editing event:" << e.what();
    }
}

void TempoToolController::onTempoToolClosing()
{
    emit tempoToolClosing();
}

} // namespace mivo::qt
