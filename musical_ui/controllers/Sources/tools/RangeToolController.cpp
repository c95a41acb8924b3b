/*
 * Defines the seven region-tool kinds and the controller that opens, creates and changes their
 * events. Each kind picks its request set from its RangeToolValue: four variants, five arguments
 * ending in an int, or five ending in a double percentage. Every slot funnels into Create or
 * Change with its number as a double. Create checks the region and builds the event through the
 * kind's makeEvent. Change hands whole-number kinds to a combined base-class edit and handles the
 * tempo factor itself, so that an untouched percentage is not written back.
 */
#include "RangeToolController.h"

#include "WindowNumbers.h"

#include <mivo_core/CL/Click.h>
#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/Fermata.h>
#include <mivo_core/CL/Repeat.h>
#include <mivo_core/CL/TempoScale.h>
#include <mivo_core/CL/Transpose.h>
#include <mivo_core/CL/Vamp.h>

#include <QDebug>
#include <QMetaObject>

#include <cmath>
#include <exception>
#include <utility>

namespace mivo::qt {

namespace {

template <typename Event>
std::unique_ptr<cmn::MivoEvent> MakeCounted(
    std::uint32_t start, std::uint32_t end, const std::string& eventId, double value)
{
    // The cast truncates toward zero, so 2.9 would become 2; plain kinds always pass 0 here.
    return std::make_unique<Event>(start, end, eventId, static_cast<int>(value));
}

std::unique_ptr<cmn::MivoEvent> MakeTempoScale(
    std::uint32_t start, std::uint32_t end, const std::string& eventId, double percent)
{
    // The window's percentage becomes the event's factor: 85 becomes 0.85.
    return std::make_unique<CL::TempoScale>(start, end, eventId, percent / 100.0);
}

// A percentage to the hundredth, as the window takes it.
double RoundedPercent(double percent)
{
    // Example: 117.493 becomes round(11749.3) / 100 = 117.49.
    return std::round(percent * 100.0) / 100.0;
}

// A tempo factor as the percentage the window shows.
double ShownPercent(const cmn::MivoEvent& event)
{
    // A stored factor of 1.17493 shows as 117.49, the same rounding the window's number gets, so
    // the two compare equal when the user left it alone.
    return RoundedPercent(event.float_value() * 100.0);
}

// The requests of a window without a number, and of one with a number.
const EditToolRequests kPlainRequests { "QVariant,QVariant,QVariant,QVariant",
    SLOT(onChangeRequest(QVariant, QVariant, QVariant, QVariant)),
    SLOT(onCreationRequest(QVariant, QVariant, QVariant, QVariant)) };
const EditToolRequests kValueRequests { "QString,int,QString,int,int",
    SLOT(onValueChangeRequest(QString, int, QString, int, int)),
    SLOT(onValueCreationRequest(QString, int, QString, int, int)) };
const EditToolRequests kPercentRequests { "QString,int,QString,int,double",
    SLOT(onPercentChangeRequest(QString, int, QString, int, double)),
    SLOT(onPercentCreationRequest(QString, int, QString, int, double)) };

RangeToolKind RegionKind(const char* qmlFile, std::uint8_t eventCode, bool gridFlag, const char* name,
    RangeToolValue value, decltype(RangeToolKind::makeEvent) makeEvent)
{
    // None takes the four-variant set and TempoPercent the one ending in a double; Count,
    // CountOrEndless and HalfSteps share the int set.
    const EditToolRequests& requests = value == RangeToolValue::None ? kPlainRequests
        : value == RangeToolValue::TempoPercent                      ? kPercentRequests
                                                                     : kValueRequests;
    // Every region kind passes true for the fifth field, and only the grid flag varies; Click
    // alone passes false.
    return { { qmlFile, eventCode, name, gridFlag, true, requests }, value, makeEvent };
}

} // namespace

// clang-format off
const RangeToolKind RangeToolKind::kCut = RegionKind("CutTool.qml", CL::Cut::kCode, true, "Cut", RangeToolValue::None, &MakeCounted<CL::Cut>);
// Skip is stored as a CL::Fermata, so it carries the fermata's event code.
const RangeToolKind RangeToolKind::kSkip = RegionKind("SkipTool.qml", CL::Fermata::kCode, true, "Skip", RangeToolValue::None, &MakeCounted<CL::Fermata>);
const RangeToolKind RangeToolKind::kVamp = RegionKind("VampTool.qml", CL::Vamp::kCode, true, "Vamp", RangeToolValue::CountOrEndless, &MakeCounted<CL::Vamp>);
const RangeToolKind RangeToolKind::kRepeat = RegionKind("RepeatTool.qml", CL::Repeat::kCode, true, "Repeat", RangeToolValue::Count, &MakeCounted<CL::Repeat>);
const RangeToolKind RangeToolKind::kClick = RegionKind("ClickTool.qml", CL::Click::kCode, false, "Click", RangeToolValue::Count, &MakeCounted<CL::Click>);
const RangeToolKind RangeToolKind::kTranspose = RegionKind("TransposeTool.qml", CL::Transpose::kCode, true, "Transpose", RangeToolValue::HalfSteps, &MakeCounted<CL::Transpose>);
// Tempo is the only kind built by MakeTempoScale, which divides the percentage by 100.
const RangeToolKind RangeToolKind::kTempo = RegionKind("TempoTool.qml", CL::TempoScale::kCode, true, "Tempo", RangeToolValue::TempoPercent, &MakeTempoScale);
// clang-format on

RangeToolController::RangeToolController(QQmlEngine* engine, std::shared_ptr<Interface> player,
    EditController* editController, QObject* parent, const RangeToolKind& kind)
    : EditToolController(engine, std::move(player), editController, parent, kind)
    , kind(kind)
{
}

void RangeToolController::OpenForEvent(cmn::MivoEvent* event, UInt32)
{
    if (!BeginEdit(event)) {
        return;
    }
    // Read for every kind, but only the whole-number kinds use it; the tempo kind reads the
    // event's float value instead.
    const int number = event->int_value();
    switch (kind.value) {
    case RangeToolValue::None:
        break;
    case RangeToolValue::CountOrEndless:
        SetIntValue(number);
        // For a vamp, 0 means endless and is shown as the infinity sign; any other count is
        // formatted by window_numbers::Whole.
        SetWindowProperty("value", number == 0 ? QStringLiteral("\u221E") : window_numbers::Whole(number));
        break;
    case RangeToolValue::Count:
    case RangeToolValue::HalfSteps:
        // Half steps down are negative; the window shows them as they are.
        SetIntValue(number);
        break;
    case RangeToolValue::TempoPercent:
        SetWindowProperty("percent", ShownPercent(*event));
        break;
    }
    if (kind.value != RangeToolValue::None && GetQmlObject() != nullptr) {
        // A number outside the window's limits (a changelog may hold any) is held
        // to them as a typed one is, so that the window shows what OK sends.
        QMetaObject::invokeMethod(GetQmlObject(), "checkInput");
    }
    ShowWindow();
}

void RangeToolController::onCreationRequest(
    QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat)
{
    // Plain windows carry no number, so 0 is passed, and MakeCounted stores 0.
    Create(startBar, startBeat, endBar, endBeat, 0);
}

void RangeToolController::onChangeRequest(
    QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat)
{
    Change(startBar, startBeat, endBar, endBeat, 0);
}

void RangeToolController::onValueCreationRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, int value)
{
    Create(startBar, startBeat, endBar, endBeat, value);
}

void RangeToolController::onValueChangeRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, int value)
{
    Change(startBar, startBeat, endBar, endBeat, value);
}

void RangeToolController::onPercentCreationRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, double percent)
{
    // The percentage stays a double, so its hundredths reach MakeTempoScale and the rounding in
    // Change.
    Create(startBar, startBeat, endBar, endBeat, percent);
}

void RangeToolController::onPercentChangeRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, double percent)
{
    Change(startBar, startBeat, endBar, endBeat, percent);
}

void RangeToolController::Create(const QVariant& startBar, const QVariant& startBeat, const QVariant& endBar,
    const QVariant& endBeat, double value)
{
    // Exceptions from reading positions or building the event are logged here instead of leaving
    // the Qt slot call.
    try {
        if (!MayEdit(false)) {
            return;
        }
        const auto [start, end] = RegionTicks(startBar, startBeat, endBar, endBeat);
        // A region that does not end after it starts stops here, with the window's message set.
        if (!TakeRegion(start, end)) {
            return;
        }
        // The event id comes from the window and the number from the request; the kind's factory
        // picks the event type.
        AddEvent(*kind.makeEvent(start, end, WindowEventId(), value));
    } catch (const std::exception& e) {
        qDebug() << "Error adding event:" << e.what();
    }
}

void RangeToolController::Change(const QVariant& startBar, const QVariant& startBeat, const QVariant& endBar,
    const QVariant& endBeat, double value)
{
    try {
        if (!MayEdit(true)) {
            return;
        }
        {
            const auto [start, end] = RegionTicks(startBar, startBeat, endBar, endBeat);
            if (!TakeRegion(start, end)) {
                return;
            }
        }
        switch (kind.value) {
        case RangeToolValue::None:
            // Kinds without a number change only their positions.
            ChangeStartEnd(startBar, startBeat, endBar, endBeat);
            return;
        case RangeToolValue::Count:
        case RangeToolValue::CountOrEndless:
        case RangeToolValue::HalfSteps:
            // Whole-number kinds change their positions and number in one call, with the double
            // truncated to int.
            ChangeStartEndAndInt(startBar, startBeat, endBar, endBeat, static_cast<int>(value));
            return;
        case RangeToolValue::TempoPercent:
            break;
        }
        // Only the tempo kind reaches this point; it edits editedEvent's positions and factor in
        // two separate calls.
        if (!MayEdit(true)) {
            return;
        }
        const auto [start, end] = RegionTicks(startBar, startBeat, endBar, endBeat);
        const bool moved = EditEventStartEndValues(*editedEvent, start, end);
        // The factor travels in single precision: written back unchanged it would
        // move (1.17493 would become 1.1749), so only a percentage the user changed is.
        bool scaled = false;
        if (RoundedPercent(value) != ShownPercent(*editedEvent)) {
            scaled = EditEventFloatValue(*editedEvent, static_cast<float>(RoundedPercent(value) / 100.0));
        }
        // valuesUpdated is emitted once if either edit took effect, and not at all when neither
        // did.
        if (moved || scaled) {
            emit valuesUpdated();
        }
    } catch (const std::exception& e) {
        qDebug() << "Error editing event:" << e.what();
    }
}

bool RangeToolController::TakeRegion(std::uint32_t start, std::uint32_t end)
{
    QObject* panel = FindWindowChild("barAndBeatPanel");
    // Example: In and Out both at tick 960 is not taken; Out at tick 961 is.
    const bool taken = end > start;
    if (panel != nullptr) {
        panel->setProperty("rangeMessage",
            taken ? QString()
                  : QStringLiteral("The Out position must come after the In position: choose an Out bar or "
                                   "beat after the In."));
    }
    // Without the panel there is nowhere to show the message, so the check passes and the request
    // goes on.
    return taken || panel == nullptr;
}

} // namespace mivo::qt
