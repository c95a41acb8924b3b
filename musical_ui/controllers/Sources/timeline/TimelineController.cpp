#include "TimelineController.h"

#include "BarsBeatsEventSequence.h"
#include "BarsBeatsViewController.h"
#include "EditModel.h"
#include "ShowManager.h"
#include "TimeLineCaesuraController.h"
#include "TimeLineGlyphController.h"
#include "TimeLineMarkerController.h"
#include "TimeRegionController.h"
#include "WindowNumbers.h"

#include <mivo_core/CL/SongLog.h>
#include <mivo_core/Keys/Keys.h>
#include <mivo_core/TL/Timeline.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_player_core/Interface.h>

#include <QMetaObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace mivo::qt {

namespace {

// Views are made this many screen widths either side of what shows, so a scroll
// or the playhead's page turn finds the next views made; the range moves when
// what shows comes within half of that of its edge.
constexpr double marginScreens = 0.5;

// Region kinds of the rows.
constexpr TimeRegionKind kindCut = 0;
constexpr TimeRegionKind kindSkip = 1;
constexpr TimeRegionKind kindRepeat = 2;
constexpr TimeRegionKind kindVamp = 3;
constexpr TimeRegionKind kindTempoScale = 4;
constexpr TimeRegionKind kindTranspose = 5;
constexpr TimeRegionKind kindClick = 6;

int TicksToUnits(double ticks)
{
    return static_cast<int>(ticks / TimelineController::ticksPerUnit);
}

int UnitsToTicks(double units)
{
    return static_cast<int>(units * TimelineController::ticksPerUnit);
}

int UnitsOf(const cmn::MivoEvent& event)
{
    return TicksToUnits(event.abs_time());
}

int WidthOf(const cmn::MivoEvent& event)
{
    return TicksToUnits(event.GetLengthTicks());
}

template <class Item>
void SetSelectedByEvent(const std::vector<std::unique_ptr<Item>>& items, const cmn::MivoEvent* event)
{
    for (const auto& item : items) {
        item->SetSelected(item->GetEvent() == event);
    }
}

} // namespace

TimelineController::TimelineController(QObject* view, QQmlEngine* engine, std::shared_ptr<Interface> player,
    std::shared_ptr<mivo::ShowManager> showManager, std::shared_ptr<mivo::qt::EditModel> editModel,
    bool showAudioRegions, const Permissions* permissions, bool enableOsc)
    : QmlController(view, engine)
    , player(std::move(player))
    , permissions(permissions ? *permissions : Permissions { false, false })
    , enableOsc(enableOsc)
    , showManager(std::move(showManager))
    , editModel(std::move(editModel))
{
    if (view != nullptr) {
        connect(
            view, SIGNAL(timelineScaleChanged(double, bool)), this, SLOT(ViewScaleChanged_(double, bool)));
        connect(view, SIGNAL(timelineClicked(int)), this, SLOT(TimelineClicked_(int)));
        // Scrolling, zooming and a new width of the view change what shows.
        connect(view, SIGNAL(viewStartChanged()), this, SLOT(ViewMoved_()));
        connect(view, SIGNAL(viewEndChanged()), this, SLOT(ViewMoved_()));
    }
    ConnectViewStart();

    barsRegion = ReadViewObject("barsRegion");
    keyMarkersBar = ReadViewObject("keyMarkersBar");
    tempoMarkersBar = ReadViewObject("tempoMarkersBar");
    meterMarkersBar = ReadViewObject("meterMarkersBar");
    markersBar = ReadViewObject("markersBar");
    editsBar = ReadViewObject("editsBar");
    effectBar = ReadViewObject("effectBar");
    playheadItem = ReadViewObject("playheadItem");

    barsView = std::make_unique<BarsBeatsViewController>(
        barsRegion, engine, ticksPerUnit, this->editModel.get(), showAudioRegions);
    // The lines of the first song get their views once it is built and placed.
    ShowItemsNearView(true);

    // A marker chosen in the marker list moves the playhead there while stopped.
    notify::callbackDispatcher.AddCallback(
        this, notify::names::editControllerMarkerListSelected, [this](void* payload) {
            const auto* selection = static_cast<const std::pair<int, bool>*>(payload);
            if (selection != nullptr && !selection->second) {
                SetPlayheadTick(selection->first);
            }
        });
}

TimelineController::~TimelineController()
{
    playheadItem = nullptr;
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
    // The items' views live in the view's rows; delete them before the lines.
    ClearItemLists();
    barsView.reset();
}

void TimelineController::ConnectViewStart()
{
    if (QObject* view = GetQmlObject()) {
        viewStartConnection = connect(this, SIGNAL(SetViewStart_(int)), view, SIGNAL(setViewStart(int)));
    }
}

QObject* TimelineController::ReadViewObject(const char* name) const
{
    QObject* view = GetQmlObject();
    return view != nullptr ? view->property(name).value<QObject*>() : nullptr;
}

int TimelineController::ReadViewInt(const char* name) const
{
    QObject* view = GetQmlObject();
    return view != nullptr ? view->property(name).toInt() : 0;
}

void TimelineController::SetPermissions(const Permissions& value)
{
    permissions = value;
}

void TimelineController::OnSongLoaded(std::string songNumber)
{
    viewScale = 1.0;
    if (QObject* view = GetQmlObject()) {
        view->setProperty("viewScale", 1.0);
    }
    ClearSelection();
    editModel->songNumber = songNumber;
    editModel->showManager->SelectSongLogForEditing(songNumber);
    editModel->RefreshBarsBeats();
    const unsigned songLength = showManager->GetSongLength(songNumber);
    SetBaseWidth(std::max(songLength, editModel->GetSongAudioEndTick()));
    BuildTimeline(true);
}

void TimelineController::SetBaseWidth(unsigned endTick)
{
    if (QObject* view = GetQmlObject()) {
        view->setProperty("baseWidth", endTick / ticksPerUnit + 200);
    }
}

void TimelineController::RebuildTimeline()
{
    BuildTimeline(false);
}

void TimelineController::ClearSelection()
{
    if (QObject* view = GetQmlObject()) {
        view->setProperty("selectionActive", false);
    }
}

void TimelineController::ClearItemLists()
{
    regions.clear();
    caesuras.clear();
    markers.clear();
    keys.clear();
    tempos.clear();
    meters.clear();
    glyphs.clear();
}

void TimelineController::ParkItemViews()
{
    const auto park = [](const auto& items) {
        for (const auto& item : items) {
            item->ReleaseView();
        }
    };
    park(regions);
    park(caesuras);
    park(markers);
    park(keys);
    park(tempos);
    park(meters);
    park(glyphs);
}

void TimelineController::ClearItems()
{
    ParkItemViews();
    ClearItemLists();
    buildPending = true;
    barsView->Rebuild();
}

void TimelineController::BuildTimeline(bool initializing)
{
    ClearItems();
    // The view owns the scale and a zoom may be animating it: a write here would
    // stop that animation where it stands (the view's behaviour is off between
    // zooms), so the items are built at the scale the view has now.
    if (QObject* view = GetQmlObject()) {
        viewScale = view->property("viewScale").toDouble();
    }
    QQmlEngine* engine = GetEngine();
    const bool editable = permissions.editAllowed;

    const auto addRegions = [&](const auto& events, QObject* row, TimeRegionKind kind) {
        for (const cmn::MivoEvent* event : events) {
            regions.push_back(std::make_unique<TimeRegionController>(
                event, editable, UnitsOf(*event), WidthOf(*event), kind, engine, row, &viewPool));
        }
    };

    // Each source reads the song's log in the live changelog, never a copy: the
    // items point at its events.
    addRegions(player->GetSongLog().GetFermatas(), editsBar, kindSkip);
    addRegions(player->GetSongLog().GetVamps(), editsBar, kindVamp);
    addRegions(player->GetSongLog().GetCuts(), editsBar, kindCut);
    addRegions(player->GetSongLog().GetRepeats(), editsBar, kindRepeat);
    for (const cmn::MivoEvent* event : player->GetSongLog().GetDisplayCaesurasRef()) {
        caesuras.push_back(std::make_unique<TimeLineCaesuraController>(
            event, editable, UnitsOf(*event), engine, editsBar, &viewPool));
    }
    for (const cmn::MivoEvent* event : player->GetSongLog().GetMarkers()) {
        markers.push_back(std::make_unique<TimeLineMarkerController>(
            event, editable, " " + event->value(), UnitsOf(*event), engine, markersBar, &viewPool, true));
    }

    const TL::Timeline timeline = player->GetTimeline();
    for (const TL::Key& key : timeline.GetKeys()) {
        keys.push_back(std::make_unique<TimeLineMarkerController>(nullptr, false,
            " " + Keys::keyNameFromSig(key.sharpsFlats, key.minor), TicksToUnits(key.tick), engine,
            keyMarkersBar, &viewPool, true));
    }
    addRegions(player->GetSongLog().GetTranspositions(), keyMarkersBar, kindTranspose);
    // Tempos and meters as the user's language writes numbers ("120,00" in German).
    for (const TL::Tempo& tempo : timeline.GetTempos()) {
        tempos.push_back(std::make_unique<TimeLineMarkerController>(nullptr, false,
            " " + window_numbers::Fixed(tempo.bpm(24), 2).toStdString(), TicksToUnits(tempo.tick), engine,
            tempoMarkersBar, &viewPool, true));
    }
    for (const TL::Meter& meter : timeline.GetMeters()) {
        meters.push_back(std::make_unique<TimeLineMarkerController>(nullptr, false,
            " "
                + (window_numbers::Whole(meter.numerator) + "/" + window_numbers::Whole(meter.denominator))
                      .toStdString(),
            TicksToUnits(meter.tick), engine, meterMarkersBar, &viewPool, true));
    }
    addRegions(player->GetSongLog().GetClicks(), meterMarkersBar, kindClick);
    addRegions(player->GetSongLog().GetTempoScales(), tempoMarkersBar, kindTempoScale);
    for (const cmn::MivoEvent* event : player->GetSongLog().GetOscs()) {
        glyphs.push_back(std::make_unique<TimeLineGlyphController>(event, editable, UnitsOf(*event), engine,
            effectBar, QStringLiteral("qrc:/images/lan.svg"), enableOsc, &viewPool));
    }

    caesurasIndex = IndexRow(caesuras);
    markersIndex = IndexRow(markers);
    keysIndex = IndexRow(keys);
    temposIndex = IndexRow(tempos);
    metersIndex = IndexRow(meters);
    glyphsIndex = IndexRow(glyphs);

    const auto listenTo = [this](const auto& items) {
        for (const auto& item : items) {
            item->SetListener(this);
        }
    };
    listenTo(regions);
    listenTo(caesuras);
    listenTo(markers);
    listenTo(glyphs);

    ViewScaleChanged_(viewScale, initializing);
    buildPending = false;
    // Views kept from the last build and not used again go then.
    ShowItemsNearView(true);
}

void TimelineController::ViewMoved_()
{
    // Heard while the view is still working out its new place: of viewStart and
    // viewEnd one may still hold its old value. The pass runs once the view has
    // settled; the margin keeps what shows covered meanwhile.
    if (showPending) {
        return;
    }
    showPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            showPending = false;
            ShowItemsNearView(false);
        },
        Qt::QueuedConnection);
}

void TimelineController::ShowItemsNearView(bool always)
{
    QObject* view = GetQmlObject();
    if (view == nullptr) {
        // Nothing scrolls: everything shows.
        shownStart = -std::numeric_limits<double>::infinity();
        shownEnd = std::numeric_limits<double>::infinity();
    } else {
        // viewStart stands the padding right of the visible left edge.
        const double scale = viewScale > 0.0 ? viewScale : 1.0;
        const double padding = view->property("paddingBeforeTimelineStart").toDouble() / scale;
        const double visibleStart = ReadViewInt("viewStart") - padding;
        const double visibleEnd = ReadViewInt("viewEnd");
        const double screen = std::max(visibleEnd - visibleStart, 1.0);
        const double margin = screen * marginScreens;
        // Nothing lies before the song's start.
        const bool covered
            = shownStart <= std::max(visibleStart - margin / 2, 0.0) && shownEnd >= visibleEnd + margin / 2;
        const bool tooWide = shownEnd - shownStart > 4 * screen;
        if (!always && covered && !tooWide) {
            return;
        }
        shownStart = visibleStart - margin;
        shownEnd = visibleEnd + margin;
        // At the start the margin that would lie before it goes to the right:
        // the playhead's first page turn then gives back as many views as it
        // needs, as every later one does.
        if (shownStart < 0.0) {
            shownEnd -= shownStart;
            shownStart = 0.0;
        }
    }
    ShowItemsInShownRange();
    // After a build the views it did not use go; after a move a few are kept.
    if (always && !buildPending) {
        viewPool.Clear();
    } else if (!buildPending) {
        viewPool.Trim(TimelineViewPool::kKeptBetweenMoves);
    }
}

template <class Items> TimelineController::RowIndex TimelineController::IndexRow(const Items& items)
{
    RowIndex index;
    index.ordered = std::is_sorted(items.begin(), items.end(),
        [](const auto& a, const auto& b) { return a->LeftUnit() < b->LeftUnit(); });
    for (const auto& item : items) {
        index.mostWidth = std::max(index.mostWidth, item->MostWidth());
    }
    return index;
}

template <class Items>
std::pair<std::size_t, std::size_t> TimelineController::IndexesInShownRange(
    const Items& items, const RowIndex& index) const
{
    if (!index.ordered) {
        return { 0, items.size() };
    }
    return TimelineItemController::IndexesNear(items, index.mostWidth, shownStart, shownEnd);
}

void TimelineController::ShowItemsInShownRange()
{
    UpdateMarkerLabels();
    // Each list's views come from pools of its own (a pool keeps views per file
    // and row), so one list at a time gives back before it takes. Of an ordered
    // row only the items near the range are looked at.
    const auto show = [this](const auto& items, const RowIndex& index) {
        const auto [first, last] = IndexesInShownRange(items, index);
        TimelineItemController::ShowViewsWithin(items, shownStart, shownEnd, first, last);
    };
    show(regions, RowIndex {});
    show(caesuras, caesurasIndex);
    show(markers, markersIndex);
    show(keys, keysIndex);
    show(tempos, temposIndex);
    show(meters, metersIndex);
    show(glyphs, glyphsIndex);
    barsView->ShowRange(shownStart, shownEnd);
}

namespace {

using MarkerRow = std::vector<std::unique_ptr<TimeLineMarkerController>>;

// A label needs more than 10 pixels before the next marker of its row; the
// last label of a row always shows.
bool LabelFits(const MarkerRow& row, std::size_t i)
{
    return i + 1 == row.size() || row[i]->GetRightEdge() + 10 < row[i + 1]->GetX();
}

} // namespace

void TimelineController::PlaceMarkers()
{
    // A long song may hold a marker every few ticks: thousands would stand on one
    // screen, most on the same pixels. A marker closer than a diamond's width (8
    // pixels) to the last one drawn before it is not drawn, unless it is
    // selected or its label shows; zooming in draws it. What is drawn so stays a
    // few hundred a screen.
    constexpr int crowdedPixels = 8;
    const auto place = [](const MarkerRow& row) {
        int lastDrawn = std::numeric_limits<int>::min() / 2;
        for (std::size_t i = 0; i < row.size(); ++i) {
            TimeLineMarkerController& item = *row[i];
            const int x = item.GetX();
            // The label's room is measured only where it may decide.
            const bool drawn = x - lastDrawn >= crowdedPixels || item.IsSelected()
                || ((i + 1 == row.size() || row[i + 1]->GetX() - x > 15) && LabelFits(row, i));
            if (item.IsVisible() != drawn) {
                item.SetVisible(drawn);
            }
            lastDrawn = drawn ? x : lastDrawn;
        }
    };
    place(markers);
    place(keys);
    place(tempos);
    place(meters);
}

void TimelineController::UpdateMarkerLabels()
{
    // Only for the markers that show or are about to: measuring every label of a
    // long song would take seconds, and the others may never show.
    const auto thin = [this](const MarkerRow& row, const RowIndex& index) {
        const auto [first, last] = IndexesInShownRange(row, index);
        for (std::size_t i = 0; i < row.size(); ++i) {
            TimeLineMarkerController& item = *row[i];
            if (item.HasView()
                || (i >= first && i < last && item.IsVisible() && item.Overlaps(shownStart, shownEnd))) {
                item.SetLabelVisible(LabelFits(row, i));
            }
        }
    };
    thin(markers, markersIndex);
    thin(keys, keysIndex);
    thin(tempos, temposIndex);
    thin(meters, metersIndex);
}

void TimelineController::ViewScaleChanged_(double val, bool /*initializing*/)
{
    viewScale = val;
    for (const auto& region : regions) {
        emit region->SetViewScale(val);
    }
    for (const auto& caesura : caesuras) {
        caesura->SetViewScale(val);
    }
    for (const auto* list : { &markers, &keys, &tempos, &meters }) {
        for (const auto& marker : *list) {
            marker->SetViewScale(val);
        }
    }
    for (const auto& glyph : glyphs) {
        glyph->SetViewScale(val);
    }
    PlaceMarkers();
    if (playheadItem != nullptr) {
        playheadItem->setProperty("viewScale", val);
    }
    barsView->SetViewScale(val, false);
    // Markers the zoom made room for are drawn now: the pass after the view has
    // settled skips the range while it still covers what shows.
    ShowItemsInShownRange();
    // The unit at the left stays there at the new scale.
    emit SetViewStart_(TicksToUnits(UnitsToTicks(ReadViewInt("viewStart"))));
    // A zoom shows more or fewer units; heard inside the view's own change of
    // scale, the pass waits until the view has settled.
    ViewMoved_();
}

void TimelineController::SetPlayheadTick(int tick)
{
    if (playheadItem == nullptr) {
        return;
    }
    playheadItem->setProperty("basePos", (tick - 8) / ticksPerUnit);
    playheadTick = tick;
    const int viewStartTick = UnitsToTicks(ReadViewInt("viewStart"));
    const int viewEndTick = UnitsToTicks(ReadViewInt("viewEnd"));
    if (tick < viewStartTick || tick > viewEndTick) {
        // A hold swallows the scroll: a marker chosen in the list seeks while
        // its selection holds the view, and a stopped player sends no later tick.
        followAfterHold = !viewStartConnection;
        emit SetViewStart_(TicksToUnits(tick));
        // The page turned: the views for it now, before it is drawn.
        ShowItemsNearView(false);
    }
}

void TimelineController::TimelineClicked_(int pos)
{
    emit timelineClicked();
    auto tick = static_cast<std::uint32_t>(UnitsToTicks(pos));
    const std::uint32_t songLength = player->GetSongLength(player->GetCurrentSongNumber());
    if (tick >= songLength) {
        tick = songLength;
    }
    // Held for the call: a song change may replace the edit model's grid.
    const std::shared_ptr<BarsBeatsEventSequence> barsBeats = editModel->barsBeats;
    const std::uint32_t beat = barsBeats != nullptr ? barsBeats->GetNearestBeatTick(tick) : tick;
    player->Seek(beat);
}

void TimelineController::onEditRegionSelected(const cmn::MivoEvent* event)
{
    SetSelectedByEvent(regions, event);
    SetSelectedByEvent(caesuras, event);
    SetSelectedByEvent(markers, event);
    SetSelectedByEvent(glyphs, event);
    // A selected marker is drawn however crowded.
    PlaceMarkers();
    ShowItemsInShownRange();
    emit EditSelectedSignal(event);
}

void TimelineController::ItemSelected(const cmn::MivoEvent* event)
{
    onEditRegionSelected(event);
}

void TimelineController::SelectEventItem(EventInfoItem item)
{
    bool found = false;
    const auto select = [&](const auto& items) {
        for (const auto& controller : items) {
            const bool equal = MakeEventInfoItem(*controller->GetEvent()) == item;
            controller->SetSelected(equal);
            found = found || equal;
        }
    };
    select(regions);
    select(caesuras);
    select(markers);
    select(glyphs);
    // The row's selection has just started a hold, which keeps rebuilds from
    // moving the view; the user asked to see this event, so it scrolls through it.
    QObject* view = GetQmlObject();
    if (found && view != nullptr) {
        QMetaObject::invokeMethod(view, "setViewStart", Q_ARG(int, TicksToUnits(item.start)));
    }
    // Scrolled to the event: its views now, a crowded marker's too.
    PlaceMarkers();
    ShowItemsNearView(false);
    ShowItemsInShownRange();
}

void TimelineController::SelectMarkerItem(MarkerInfoItem item)
{
    for (const auto& marker : markers) {
        const cmn::MivoEvent& event = *marker->GetEvent();
        const bool equal = event.value() == item.name && static_cast<int>(event.abs_time()) == item.tick;
        marker->SetSelected(equal);
    }
    PlaceMarkers();
    ShowItemsInShownRange();
}

void TimelineController::ItemDoubleClicked(const MivoEventController& item)
{
    // A marker that may not be edited opens no tool.
    if (!item.IsEditable() && dynamic_cast<const TimeLineMarkerController*>(&item) != nullptr) {
        return;
    }
    emit EditDoubleClickedSignal();
}

void TimelineController::ItemDragged(
    const cmn::MivoEvent* event, int start, int end, bool adjustLeft, bool adjustRight)
{
    // A start beyond the end would turn the edit inside out: the event stays.
    if (start > end) {
        return;
    }
    emit EditDraggedSignal(event, UnitsToTicks(start), UnitsToTicks(end), adjustLeft, adjustRight);
    ResyncViewStart(100);
}

void TimelineController::ResyncViewStart(int milliseconds)
{
    // Cut already: a hold runs, and it is not extended.
    if (!disconnect(viewStartConnection)) {
        return;
    }
    // Owned by this controller: the hold ends with it.
    QTimer::singleShot(milliseconds, this, [this] {
        ConnectViewStart();
        if (std::exchange(followAfterHold, false)) {
            SetPlayheadTick(playheadTick);
        }
    });
}

} // namespace mivo::qt
