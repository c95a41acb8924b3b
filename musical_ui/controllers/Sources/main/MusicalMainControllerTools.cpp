// The edit tool windows of the main window, and the small slots that keep the
// edit panel, the timeline and the player in step while editing.
#include "MusicalMainController.h"

#include "CaesuraToolController.h"
#include "ClickToolController.h"
#include "CutToolController.h"
#include "DialogController.h"
#include "DialogTypeText.h"
#include "EditController.h"
#include "EditModel.h"
#include "MarkerToolController.h"
#include "NoticeQueue.h"
#include "OscToolController.h"
#include "PlayerFactory.h"
#include "RepeatToolController.h"
#include "ShowManager.h"
#include "SkipToolController.h"
#include "TempoToolController.h"
#include "TimelineController.h"
#include "TransposeToolController.h"
#include "VampToolController.h"

#include <mivo_core/TL/TimelineSequence.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_player_core/Interface.h>

#include <QMetaObject>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cstdint>

namespace mivo::qt {

namespace {

// Where a drag lets go is a whole timeline unit of 25 ticks, on which no beat
// need lie: the edges go to the song's beats. A region moved whole keeps its
// length (its start goes to the nearest beat and its end follows); a dragged
// edge, or a point, goes to the nearest beat.
void SnapDragToBeats(const cmn::MivoEvent& event, const TL::TimelineSequence<TL::BarsBeats>& beats,
    int& start, int& end, bool adjustLeft, bool adjustRight)
{
    if (beats.GetEntries().empty()) {
        return;
    }
    const auto nearest = [&beats](int tick) {
        return static_cast<int>(beats.GetNearestBeatTick(static_cast<std::uint32_t>(std::max(tick, 0))));
    };
    if (adjustLeft == adjustRight) {
        const int length
            = event.IsPairedEvent() ? static_cast<int>(event.end() - event.start()) : end - start;
        start = nearest(start);
        end = start + length;
    } else if (adjustLeft) {
        start = nearest(start);
    } else {
        end = nearest(end);
    }
}

// How a tool opens for a new edit: at one position (a caesura and an OSC cue
// also with the player's minimum start tick), or on a region, whose positions
// the click tool reads on the grid with the click edits.
enum class Opening { Point, ShiftedPoint, Region, ClickRegion };

struct ToolKind {
    // The name controllerCreated announces.
    const char* name;
    unsigned char eventCode;
    Opening opening;
    EditToolController* (*make)(QQmlEngine*, std::shared_ptr<Interface>, EditController*, QObject*);
    void (MusicalMainController::*onClosing)();
};

template <typename Tool>
EditToolController* Make(
    QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController, QObject* parent)
{
    return new Tool(engine, std::move(player), editController, parent);
}

using Main = MusicalMainController;

// In the order of MusicalMainController::Tool_. Sound-effect events ('Q', 'R')
// have no tool here.
// clang-format off
constexpr std::array<ToolKind, 10> kToolKinds { {
    { "CaesuraTool", 'N', Opening::ShiftedPoint, &Make<CaesuraToolController>, &Main::onCaesuraToolClosing },
    { "ClickTool", 'L', Opening::ClickRegion, &Make<ClickToolController>, &Main::onClickToolClosing },
    { "CutTool", 'B', Opening::Region, &Make<CutToolController>, &Main::onCutToolClosing },
    { "MarkerTool", 'E', Opening::Point, &Make<MarkerToolController>, &Main::onMarkerToolClosing },
    { "OscTool", 'S', Opening::ShiftedPoint, &Make<OscToolController>, &Main::onOscToolClosing },
    { "RepeatTool", 'A', Opening::Region, &Make<RepeatToolController>, &Main::onRepeatToolClosing },
    { "SkipTool", 'M', Opening::Region, &Make<SkipToolController>, &Main::onSkipToolClosing },
    { "TempoTool", 'D', Opening::Region, &Make<TempoToolController>, &Main::onTempoToolClosing },
    { "TransposeTool", 'C', Opening::Region, &Make<TransposeToolController>, &Main::onTransposeToolClosing },
    { "VampTool", '@', Opening::Region, &Make<VampToolController>, &Main::onVampToolClosing },
} };
// clang-format on

// The sibling products' styled names; the word joiner keeps each on one line.
const std::string kSiblingStyled = "Cor|\u2060vane";
const std::string kProductStyled = "Bell|\u2060wyn";

} // namespace

EditToolController& MusicalMainController::MakeTool_(Tool_ kind)
{
    const ToolKind& tool = kToolKinds[static_cast<std::size_t>(kind)];
    ControllerOwner<EditToolController>& member = editTools[static_cast<std::size_t>(kind)];
    if (member) {
        // The old window's closing must not reach us while it goes.
        disconnect(member.qobject(), nullptr, this, nullptr);
        member.reset();
    }
    member.reset(tool.make(GetEngine(), player, editController.get(), GetQmlObject()));
    emit controllerCreated(QString::fromLatin1(tool.name), member.get());
    return *member;
}

void MusicalMainController::ConnectTool_(Tool_ kind, EditToolController& tool)
{
    tool.ConnectSignals();
    connect(&tool, &EditToolController::valuesUpdated, this, &MusicalMainController::onEditValueUpdated);
    connect(
        &tool, &EditToolController::toolClosing, this, kToolKinds[static_cast<std::size_t>(kind)].onClosing);
}

void MusicalMainController::CloseTool_(Tool_ kind)
{
    editTools[static_cast<std::size_t>(kind)].reset();
}

// --- New edits -------------------------------------------------------------

void MusicalMainController::OpenNewTool_(Tool_ kind, int startTick, int endTick)
{
    const Opening opening = kToolKinds[static_cast<std::size_t>(kind)].opening;
    EditToolController& tool = MakeTool_(kind);
    switch (opening) {
    case Opening::Point:
        tool.OpenForNewEvent(BarBeat_(startTick), BarBeat_(startTick), 0);
        break;
    case Opening::ShiftedPoint:
        tool.OpenForNewEvent(BarBeat_(startTick), BarBeat_(startTick), player->GetMinStartTickIndex());
        break;
    case Opening::Region:
        tool.OpenForNewEvent(BarBeat_(startTick), BarBeat_(RegionEnd_(startTick, endTick)), 0);
        break;
    case Opening::ClickRegion:
        tool.OpenForNewEvent(player->GetBarBeatByTick(static_cast<unsigned>(startTick), false, true),
            player->GetBarBeatByTick(static_cast<unsigned>(RegionEnd_(startTick, endTick)), false, true), 0);
        break;
    }
    // Connected as for an existing edit: without an edited event a tool sends
    // no changes.
    ConnectTool_(kind, tool);
}

void MusicalMainController::onClickButton(int startTick, int endTick)
{
    OpenNewTool_(Tool_::Click, startTick, endTick);
    if (!factory->hasAudibleClick) {
        const std::string text = "While there is no audible click track present in " + kSiblingStyled
            + ", this feature changes the resolution of where you can place events in the timeline to allow "
              "for "
              "more precise editing. Be aware any edits made to the click in "
            + kSiblingStyled + " will affect the click track in " + kProductStyled + ".";
        // In front of the tool, once it has opened; after a message on screen.
        notices->Add(
            [this, text](QObject* front, bool blocking) {
                return std::make_unique<DialogController>(text,
                    "About Click in " + factory->displayName.toStdString(), kDialogInformation, front,
                    GetEngine(), appSettings, true, "ClickToolNotification", false, false, false,
                    "Acknowledge", blocking);
            },
            true);
    }
}

TL::BarsBeats MusicalMainController::BarBeat_(int tick)
{
    return player->GetBarBeatByTick(static_cast<unsigned>(tick));
}

int MusicalMainController::RegionEnd_(int startTick, int endTick)
{
    if (endTick > startTick) {
        return endTick;
    }
    // An empty range could only be refused: the region takes the rest of the
    // bar it starts in (the whole bar when it starts on its first beat).
    const std::string song = player->GetCurrentSongNumber();
    const TL::TimelineSequence<TL::BarsBeats> grid = player->GetBarsBeats(song, false);
    for (const TL::BarsBeats& beat : grid.GetEntries()) {
        if (beat.IsDownbeat() && static_cast<long long>(beat.tick) > startTick) {
            return static_cast<int>(beat.tick);
        }
    }
    return static_cast<int>(player->GetSongAudioEndTick(song));
}

// --- Existing edits ----------------------------------------------------------

void MusicalMainController::OpenEditTool_(Tool_ kind, cmn::MivoEvent* event)
{
    const Opening opening = kToolKinds[static_cast<std::size_t>(kind)].opening;
    EditToolController& tool = MakeTool_(kind);
    tool.OpenForEvent(event, opening == Opening::ShiftedPoint ? player->GetMinStartTickIndex() : 0);
    ConnectTool_(kind, tool);
}

void MusicalMainController::onEditButton(cmn::MivoEvent* event)
{
    if (event == nullptr) {
        return;
    }
    const auto kind = std::find_if(kToolKinds.begin(), kToolKinds.end(),
        [event](const ToolKind& candidate) { return candidate.eventCode == event->code(); });
    if (kind != kToolKinds.end()) {
        OpenEditTool_(static_cast<Tool_>(kind - kToolKinds.begin()), event);
    }
}

void MusicalMainController::onEditDoubleClicked()
{
    if (!editController || !editController->GetEditModel()) {
        return;
    }
    const cmn::MivoEvent* selected = editController->GetEditModel()->selectedEvent;
    if (selected == nullptr) {
        return;
    }
    // The tool keeps its own copy; the model's selection may go with the next refresh.
    const std::unique_ptr<cmn::MivoEvent> copy = selected->Clone();
    onEditButton(copy.get());
}

// --- Keeping the panel, timeline and player in step ---------------------------

void MusicalMainController::onEditValueUpdated()
{
    if (editController) {
        editController->RefreshAfterEdit({}, false);
    }
}

void MusicalMainController::onMivoEditDragged(
    const cmn::MivoEvent* event, int start, int end, bool adjustLeft, bool adjustRight)
{
    if (event == nullptr || !player || !showManager || !editController) {
        return;
    }
    const std::string song = player->GetCurrentSongNumber();
    SnapDragToBeats(*event, player->GetBarsBeats(song, false), start, end, adjustLeft, adjustRight);
    const auto songStart = static_cast<std::int32_t>(showManager->GetSongStartTickIndex(song));
    const auto songLength = static_cast<std::int32_t>(showManager->GetSongLength(song));
    const std::int32_t length = end - start;
    start = std::max(start, songStart);
    end = std::max(end, adjustLeft ? 0 : songStart + length);
    end = std::min(end, songLength);
    start = std::min(start, adjustRight ? songLength : songLength - length);
    if (start > end || start < 0) {
        // An edge dragged past the other one, or a region longer than the song.
        return;
    }
    editController->onMivoMoveEvent(
        *event, static_cast<UInt32>(start), static_cast<UInt32>(end), adjustLeft, adjustRight);
    onEditValueUpdated();
}

void MusicalMainController::onMivoEditSelectedExternally(const cmn::MivoEvent* event)
{
    if (event == nullptr || !editController) {
        return;
    }
    if (event->code() == 'E') {
        editController->ClearEventListSelection();
        editController->onMivoMarkerSelectedExternally(*event);
    } else {
        editController->ClearMarkerListSelection();
        editController->onMivoEditSelectedExternally(*event);
    }
}

void MusicalMainController::onEventItemChanged(EventInfoItem item)
{
    if (timelineController) {
        timelineController->SelectEventItem(item);
    }
    if (editController) {
        editController->ClearMarkerListSelection();
    }
}

void MusicalMainController::onMarkerItemChanged(MarkerInfoItem item)
{
    if (timelineController) {
        timelineController->SelectMarkerItem(item);
    }
    if (editController) {
        editController->ClearEventListSelection();
    }
}

void MusicalMainController::onSelectAllRequested_()
{
    QObject* window = GetQmlObject();
    if (!player || window == nullptr) {
        return;
    }
    const std::string song = player->GetCurrentSongNumber();
    const unsigned start = player->GetSongAudioStartTick(song);
    const unsigned end = player->GetSongAudioEndTick(song);
    QMetaObject::invokeMethod(window, "setSelectionStart", Q_ARG(QVariant, QVariant::fromValue(start)));
    QMetaObject::invokeMethod(window, "setSelectionEnd", Q_ARG(QVariant, QVariant::fromValue(end)));
}

} // namespace mivo::qt
