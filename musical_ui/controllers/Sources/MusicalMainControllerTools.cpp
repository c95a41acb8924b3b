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
#include "OscToolController.h"
#include "PlayerFactory.h"
#include "RepeatToolController.h"
#include "ShowManager.h"
#include "SkipToolController.h"
#include "TempoToolController.h"
#include "TimelineController.h"
#include "TransposeToolController.h"
#include "VampToolController.h"

#include <TL/TimelineSequence.h>
#include <cmn/MivoEvent.h>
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
    // With no beats the drag is kept as given, unsnapped.
    if (beats.GetEntries().empty()) {
        return;
    }
    // A negative tick is raised to 0 before the cast to unsigned, so it does not wrap around to a
    // huge tick.
    const auto nearest = [&beats](int tick) {
        return static_cast<int>(beats.GetNearestBeatTick(static_cast<std::uint32_t>(std::max(tick, 0))));
    };
    // Both flags false is a whole move; both true is also handled as one.
    if (adjustLeft == adjustRight) {
        // A paired event keeps its stored length. For example, an event from 1000 to 1400 dropped
        // at 1025..1425 keeps 400; if its start snaps to 960, its end becomes 1360. A point uses
        // the dropped span instead.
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

// Which tool an existing edit opens, by its event code. Sound-effect events
// ('Q', 'R') have no tool here.
struct EditRoute {
    // The event code compared with MivoEvent::code().
    unsigned char code;
    // The slot that opens the tool; null for codes that open nothing.
    void (MusicalMainController::*open)(cmn::MivoEvent*);
};

// onEditButton searches this table in order. A null entry stops the search without opening
// anything, and a code not listed also opens nothing.
constexpr std::array<EditRoute, 12> kEditRoutes { {
    { '@', &MusicalMainController::onVampEdit },
    { 'A', &MusicalMainController::onRepeatEdit },
    { 'B', &MusicalMainController::onCutEdit },
    { 'C', &MusicalMainController::onTransposeEdit },
    { 'D', &MusicalMainController::onTempoEdit },
    { 'E', &MusicalMainController::onMarkerEdit },
    { 'L', &MusicalMainController::onClickEdit },
    { 'M', &MusicalMainController::onSkipEdit },
    { 'N', &MusicalMainController::onCaesuraEdit },
    { 'S', &MusicalMainController::onOscEdit },
    { 'Q', nullptr },
    { 'R', nullptr },
} };

// The sibling products' styled names; the word joiner keeps each on one line.
const std::string kSiblingStyled = "Cor|\u2060vane";
const std::string kProductStyled = "Bell|\u2060wyn";

} // namespace

// Every open replaces the tool, even when one of that kind is already up. The new tool is parented
// to the main window and announced with controllerCreated under the given name.
template <typename Tool>
Tool& MusicalMainController::OpenTool_(ControllerOwner<Tool>& member, const char* name)
{
    // Without the disconnect, the old tool's closing signal during its destruction could reach the
    // onXToolClosing slot and reset the member while it is being replaced.
    if (member) {
        // The old window's closing must not reach us while it goes.
        disconnect(member.qobject(), nullptr, this, nullptr);
        member.reset();
    }
    member.reset(new Tool(GetEngine(), player, editController.get(), GetQmlObject()));
    emit controllerCreated(QString::fromLatin1(name), member.get());
    return *member;
}

// --- New edits -------------------------------------------------------------

void MusicalMainController::onCaesuraButton(int tick)
{
    // New edits follow one order: open, give the tool its position, ConnectSignals, then connect
    // the closing signal back here.
    auto& tool = OpenTool_(caesuraToolController, "CaesuraTool");
    tool.onCaesuraButtonClicked(
        player->GetBarBeatByTick(static_cast<unsigned>(tick)), player->GetMinStartTickIndex());
    tool.ConnectSignals();
    connect(&tool, &CaesuraToolController::caesuraToolClosing, this,
        &MusicalMainController::onCaesuraToolClosing);
    // Of the new-edit openers in this file, only the caesura tool also has valuesUpdated
    // connected.
    connect(&tool, &EditToolController::valuesUpdated, this, &MusicalMainController::onEditValueUpdated);
}

void MusicalMainController::onMarkerButton(int tick)
{
    auto& tool = OpenTool_(markerToolController, "MarkerTool");
    // The marker tool takes a single position, not a region.
    tool.onMarkerButtonClicked(player->GetBarBeatByTick(static_cast<unsigned>(tick)));
    tool.ConnectSignals();
    connect(
        &tool, &MarkerToolController::markerToolClosing, this, &MusicalMainController::onMarkerToolClosing);
}

void MusicalMainController::onOscButton(int tick)
{
    auto& tool = OpenTool_(oscToolController, "OscTool");
    tool.onToolButtonClicked(
        player->GetBarBeatByTick(static_cast<unsigned>(tick)), player->GetMinStartTickIndex());
    tool.ConnectSignals();
    connect(&tool, &OscToolController::toolClosing, this, &MusicalMainController::onOscToolClosing);
}

void MusicalMainController::onClickButton(int startTick, int endTick)
{
    auto& tool = OpenTool_(clickToolController, "ClickTool");
    tool.onClickButtonClicked(player->GetBarBeatByTick(static_cast<unsigned>(startTick), false, true),
        player->GetBarBeatByTick(static_cast<unsigned>(RegionEnd_(startTick, endTick)), false, true));
    tool.ConnectSignals();
    connect(&tool, &ClickToolController::clickToolClosing, this, &MusicalMainController::onClickToolClosing);
    // The notice appears only when the factory reports no audible click, and it comes after the
    // click tool is already open.
    if (!factory->hasAudibleClick) {
        const std::string text = "While there is no audible click track present in " + kSiblingStyled
            + ", this feature changes the resolution of where you can place events in the timeline to allow "
              "for "
              "more precise editing. Be aware any edits made to the click in "
            + kSiblingStyled + " will affect the click track in " + kProductStyled + ".";
        // The old dialog is destroyed before the new one is created, so two dialogs never exist at
        // once.
        dialogController.reset();
        dialogController.reset(
            DialogController::Create(text, "About Click in " + factory->displayName.toStdString(),
                kDialogInformation, GetQmlObject(), GetEngine(), appSettings, true, "ClickToolNotification"));
        emit controllerCreated(QStringLiteral("Dialog"), dialogController.get());
    }
}

void MusicalMainController::onCutButton(int startTick, int endTick)
{
    auto& tool = OpenTool_(cutToolController, "CutTool");
    tool.onCutButtonClicked(BarBeat_(startTick), BarBeat_(RegionEnd_(startTick, endTick)));
    tool.ConnectSignals();
    connect(&tool, &CutToolController::cutToolClosing, this, &MusicalMainController::onCutToolClosing);
}

void MusicalMainController::onRepeatButton(int startTick, int endTick)
{
    auto& tool = OpenTool_(repeatToolController, "RepeatTool");
    tool.onRepeatButtonClicked(BarBeat_(startTick), BarBeat_(RegionEnd_(startTick, endTick)));
    tool.ConnectSignals();
    connect(
        &tool, &RepeatToolController::repeatToolClosing, this, &MusicalMainController::onRepeatToolClosing);
}

void MusicalMainController::onSkipButton(int startTick, int endTick)
{
    auto& tool = OpenTool_(skipToolController, "SkipTool");
    tool.onSkipButtonClicked(BarBeat_(startTick), BarBeat_(RegionEnd_(startTick, endTick)));
    tool.ConnectSignals();
    connect(&tool, &SkipToolController::skipToolClosing, this, &MusicalMainController::onSkipToolClosing);
}

void MusicalMainController::onTempoButton(int startTick, int endTick)
{
    auto& tool = OpenTool_(tempoToolController, "TempoTool");
    tool.onTempoButtonClicked(BarBeat_(startTick), BarBeat_(RegionEnd_(startTick, endTick)));
    tool.ConnectSignals();
    connect(&tool, &TempoToolController::tempoToolClosing, this, &MusicalMainController::onTempoToolClosing);
}

void MusicalMainController::onTransposeButton(int startTick, int endTick)
{
    auto& tool = OpenTool_(transposeToolController, "TransposeTool");
    tool.onTransposeButtonClicked(BarBeat_(startTick), BarBeat_(RegionEnd_(startTick, endTick)));
    tool.ConnectSignals();
    connect(&tool, &TransposeToolController::transposeToolClosing, this,
        &MusicalMainController::onTransposeToolClosing);
}

void MusicalMainController::onVampButton(int startTick, int endTick)
{
    auto& tool = OpenTool_(vampToolController, "VampTool");
    tool.onVampButtonClicked(BarBeat_(startTick), BarBeat_(RegionEnd_(startTick, endTick)));
    tool.ConnectSignals();
    connect(&tool, &VampToolController::vampToolClosing, this, &MusicalMainController::onVampToolClosing);
}

// The tick is cast to unsigned without a range check; callers pass timeline ticks.
TL::BarsBeats MusicalMainController::BarBeat_(int tick)
{
    return player->GetBarBeatByTick(static_cast<unsigned>(tick));
}

// An end equal to the start counts as empty, the same as an end before it.
int MusicalMainController::RegionEnd_(int startTick, int endTick)
{
    if (endTick > startTick) {
        return endTick;
    }
    // An empty range could only be refused: the region takes the rest of the
    // bar it starts in (the whole bar when it starts on its first beat).
    const std::string song = player->GetCurrentSongNumber();
    const TL::TimelineSequence<TL::BarsBeats> grid = player->GetBarsBeats(song, false);
    // The first downbeat in the sequence's order that lies after startTick is taken. For example,
    // a start at 1000 with the next downbeat at 1920 gives 1920. A start on a downbeat at 960 also
    // gives the following downbeat, so the region is the whole bar.
    for (const TL::BarsBeats& beat : grid.GetEntries()) {
        // The unsigned tick is widened to long long, so a negative startTick is compared as
        // negative instead of being converted to unsigned.
        if (beat.IsDownbeat() && static_cast<long long>(beat.tick) > startTick) {
            return static_cast<int>(beat.tick);
        }
    }
    // With no downbeat after the start, the region runs to the end of the song's audio.
    return static_cast<int>(player->GetSongAudioEndTick(song));
}

// --- Existing edits ----------------------------------------------------------

void MusicalMainController::onCaesuraEdit(cmn::MivoEvent* event)
{
    auto& tool = OpenTool_(caesuraToolController, "CaesuraTool");
    tool.onCaesuraEdit(event);
    // Existing edits differ from new ones: the tool is loaded with the event first, then
    // FinishEditTool_ wires it, including valuesUpdated.
    FinishEditTool_(
        tool, &CaesuraToolController::caesuraToolClosing, &MusicalMainController::onCaesuraToolClosing);
}

void MusicalMainController::onClickEdit(cmn::MivoEvent* event)
{
    auto& tool = OpenTool_(clickToolController, "ClickTool");
    tool.onClickEdit(event);
    FinishEditTool_(tool, &ClickToolController::clickToolClosing, &MusicalMainController::onClickToolClosing);
}

void MusicalMainController::onCutEdit(cmn::MivoEvent* event)
{
    auto& tool = OpenTool_(cutToolController, "CutTool");
    tool.onCutEdit(event);
    FinishEditTool_(tool, &CutToolController::cutToolClosing, &MusicalMainController::onCutToolClosing);
}

void MusicalMainController::onMarkerEdit(cmn::MivoEvent* event)
{
    auto& tool = OpenTool_(markerToolController, "MarkerTool");
    tool.onMarkerEdit(event);
    FinishEditTool_(
        tool, &MarkerToolController::markerToolClosing, &MusicalMainController::onMarkerToolClosing);
}

void MusicalMainController::onOscEdit(cmn::MivoEvent* event)
{
    auto& tool = OpenTool_(oscToolController, "OscTool");
    // The OSC tool alone also gets the minimum start tick when editing.
    tool.onToolEdit(event, player->GetMinStartTickIndex());
    FinishEditTool_(tool, &OscToolController::toolClosing, &MusicalMainController::onOscToolClosing);
}

void MusicalMainController::onRepeatEdit(cmn::MivoEvent* event)
{
    auto& tool = OpenTool_(repeatToolController, "RepeatTool");
    tool.onRepeatEdit(event);
    FinishEditTool_(
        tool, &RepeatToolController::repeatToolClosing, &MusicalMainController::onRepeatToolClosing);
}

void MusicalMainController::onSkipEdit(cmn::MivoEvent* event)
{
    auto& tool = OpenTool_(skipToolController, "SkipTool");
    tool.onSkipEdit(event);
    FinishEditTool_(tool, &SkipToolController::skipToolClosing, &MusicalMainController::onSkipToolClosing);
}

void MusicalMainController::onTempoEdit(cmn::MivoEvent* event)
{
    auto& tool = OpenTool_(tempoToolController, "TempoTool");
    tool.onTempoEdit(event);
    FinishEditTool_(tool, &TempoToolController::tempoToolClosing, &MusicalMainController::onTempoToolClosing);
}

void MusicalMainController::onTransposeEdit(cmn::MivoEvent* event)
{
    auto& tool = OpenTool_(transposeToolController, "TransposeTool");
    tool.onTransposeEdit(event);
    FinishEditTool_(
        tool, &TransposeToolController::transposeToolClosing, &MusicalMainController::onTransposeToolClosing);
}

void MusicalMainController::onVampEdit(cmn::MivoEvent* event)
{
    auto& tool = OpenTool_(vampToolController, "VampTool");
    tool.onVampEdit(event);
    FinishEditTool_(tool, &VampToolController::vampToolClosing, &MusicalMainController::onVampToolClosing);
}

// Shared wiring for tools opened on an existing event. ConnectSignals runs before the two
// connections, and the closing signal is matched to the slot that resets that tool's member.
template <typename Tool>
void MusicalMainController::FinishEditTool_(
    Tool& tool, void (Tool::*closing)(), void (MusicalMainController::*onClosing)())
{
    tool.ConnectSignals();
    connect(&tool, &EditToolController::valuesUpdated, this, &MusicalMainController::onEditValueUpdated);
    connect(&tool, closing, this, onClosing);
}

// A null event, a code missing from kEditRoutes, and the sound-effect codes all return without
// opening a tool.
void MusicalMainController::onEditButton(cmn::MivoEvent* event)
{
    if (event == nullptr) {
        return;
    }
    const auto route = std::find_if(kEditRoutes.begin(), kEditRoutes.end(),
        [event](const EditRoute& candidate) { return candidate.code == event->code(); });
    if (route != kEditRoutes.end() && route->open != nullptr) {
        (this->*(route->open))(event);
    }
}

void MusicalMainController::onEditDoubleClicked()
{
    if (!editController || !editController->GetEditModel()) {
        return;
    }
    // Double-clicking with nothing selected does nothing.
    const cmn::MivoEvent* selected = editController->GetEditModel()->selectedEvent;
    if (selected == nullptr) {
        return;
    }
    // The tool keeps its own copy; the model's selection may go with the next refresh.
    const std::unique_ptr<cmn::MivoEvent> copy = selected->Clone();
    onEditButton(copy.get());
}

// --- Closing -----------------------------------------------------------------

void MusicalMainController::onCaesuraToolClosing()
{
    // Each closing slot destroys its tool, so the next button press or edit builds a fresh one
    // through OpenTool_.
    caesuraToolController.reset();
}
void MusicalMainController::onClickToolClosing()
{
    clickToolController.reset();
}
void MusicalMainController::onCutToolClosing()
{
    cutToolController.reset();
}
void MusicalMainController::onMarkerToolClosing()
{
    markerToolController.reset();
}
void MusicalMainController::onOscToolClosing()
{
    oscToolController.reset();
}
void MusicalMainController::onRepeatToolClosing()
{
    repeatToolController.reset();
}
void MusicalMainController::onSkipToolClosing()
{
    skipToolController.reset();
}
void MusicalMainController::onTempoToolClosing()
{
    tempoToolController.reset();
}
void MusicalMainController::onTransposeToolClosing()
{
    transposeToolController.reset();
}
void MusicalMainController::onVampToolClosing()
{
    vampToolController.reset();
}

// --- Keeping the panel, timeline and player in step ---------------------------

void MusicalMainController::onEditValueUpdated()
{
    if (editController) {
        // Runs after any tool reports a change and after a drag, so the panel and timeline are
        // redrawn from the new changelog.
        editController->RefreshAfterEdit({}, false);
    }
}

// A drag is snapped to beats, then kept inside the song. For example, with song start 0, length
// 10000 and a whole move snapped to 9720..10320 (length 600), the end is cut to 10000 and the
// start is pulled back to 9400, so the region keeps its length.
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
    // The length is taken after snapping and before clamping, so the clamps below can keep a moved
    // region whole.
    const std::int32_t length = end - start;
    start = std::max(start, songStart);
    // A left-edge drag may pull the end down as far as 0; a move or a right-edge drag keeps the
    // end at least one length past the song start.
    end = std::max(end, adjustLeft ? 0 : songStart + length);
    end = std::min(end, songLength);
    // A right-edge drag leaves the start alone except at the song's end; a move or left-edge drag
    // leaves room for the length before the end.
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
    // 'E' is the marker code, as in kEditRoutes. Selecting a marker clears the event list and
    // selecting anything else clears the marker list, so at most one list keeps a selection.
    if (event->code() == 'E') {
        editController->ClearEventListSelection();
        editController->onMivoMarkerSelectedExternally(*event);
    } else {
        editController->ClearMarkerListSelection();
        editController->onMivoEditSelectedExternally(*event);
    }
}

// The timeline follows the event list, and the marker list is cleared, mirroring
// onMarkerItemChanged.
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

// Selects the whole song by handing the window's QML the song's audio start and end ticks.
void MusicalMainController::onSelectAllRequested_()
{
    QObject* window = GetQmlObject();
    if (!player || window == nullptr) {
        return;
    }
    const std::string song = player->GetCurrentSongNumber();
    const unsigned start = player->GetSongAudioStartTick(song);
    const unsigned end = player->GetSongAudioEndTick(song);
    // The unsigned ticks are wrapped in QVariant because the QML methods take var arguments.
    QMetaObject::invokeMethod(window, "setSelectionStart", Q_ARG(QVariant, QVariant::fromValue(start)));
    QMetaObject::invokeMethod(window, "setSelectionEnd", Q_ARG(QVariant, QVariant::fromValue(end)));
}

} // namespace mivo::qt
