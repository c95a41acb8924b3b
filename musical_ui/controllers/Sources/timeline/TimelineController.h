#pragma once

#include "EventInfoItem.h"
#include "MarkerInfoItem.h"
#include "MivoEventController.h"
#include "Permissions.h"
#include "QmlController.h"
#include "TimelineViewPool.h"

#include <mivo_core/cmn/MivoEvent.h>

#include <QMetaObject>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Interface;
class QQmlEngine;

namespace mivo {
class ShowManager;
}

namespace mivo::qt {

class BarsBeatsViewController;
class EditModel;
class TimeLineCaesuraController;
class TimeLineGlyphController;
class TimeLineMarkerController;
class TimeRegionController;

// Drives the song timeline of the main window: one item per edit region, caesura,
// marker, key, tempo, meter and OSC cue of the current song on its row, the bar and
// beat lines, the playhead and the view's scroll and scale. Clicks on the empty
// timeline seek the player; selections, double clicks and drags of items go on to
// the main window controller, which turns them into edits.
//
// Items point into the song's log in the live changelog, which an edit may free:
// the edit controller clears the items before every edit and rebuilds them after.
//
// A long song holds thousands of items and lines, and only a screen of them shows
// at once: only those within half a screen's width either side of what shows have a
// view. As the view scrolls or zooms (by hand, by a jump or by the playhead) views
// are given to the items coming near and taken back from those going away; the
// items keep their values without a view.
//
// Positions are in timeline units of 25 ticks; the view multiplies them by its
// scale to get pixels.
//
// GUI thread only.
class TimelineController : public QmlController, private MivoEventListener {
    Q_OBJECT
public:
    static constexpr double ticksPerUnit = 25.0;

    // Wraps `view` (the "TimeLine" item), which it does not own. The permissions are
    // copied; a null pointer means no permission at all.
    TimelineController(QObject* view, QQmlEngine* engine, std::shared_ptr<Interface> player,
        std::shared_ptr<mivo::ShowManager> showManager, std::shared_ptr<mivo::qt::EditModel> editModel,
        bool showAudioRegions, const Permissions* permissions, bool enableOsc);
    ~TimelineController() override;

    // A song was loaded: scale 1.0, the song becomes the edited one, the view's
    // width follows the song and every item is built.
    void OnSongLoaded(std::string songNumber);
    // Moves the playhead; scrolls when the tick is outside the visible part.
    void SetPlayheadTick(int tick);
    // Selects the items of an event list row and scrolls to its start.
    void SelectEventItem(EventInfoItem item);
    // Selects the marker items of a marker list row (no scrolling).
    void SelectMarkerItem(MarkerInfoItem item);
    // Deletes every item (they may point into a log about to change) and rebuilds
    // the bar and beat lines. The items' views are kept, hidden, for the next
    // build; views it does not use are deleted then.
    void ClearItems();
    // Builds every item again from the live changelog.
    void RebuildTimeline();
    // The range selection is dropped (an edit was made of it, or another song
    // came up).
    void ClearSelection();
    // Holds the view's scroll position still for `milliseconds` while items are
    // rebuilt. A call while a hold runs changes nothing.
    void ResyncViewStart(int milliseconds);

    // The main window controller overwrites the copy when the edit permission
    // changes, then calls ClearItems.
    void SetPermissions(const Permissions& value);
    const Permissions& GetPermissions() const { return permissions; }

    // For the main window and tests.
    double GetViewScale() const { return viewScale; }
    const std::vector<std::unique_ptr<TimeRegionController>>& GetRegions() const { return regions; }
    const std::vector<std::unique_ptr<TimeLineCaesuraController>>& GetCaesuras() const { return caesuras; }
    const std::vector<std::unique_ptr<TimeLineMarkerController>>& GetMarkers() const { return markers; }
    const std::vector<std::unique_ptr<TimeLineMarkerController>>& GetKeys() const { return keys; }
    const std::vector<std::unique_ptr<TimeLineMarkerController>>& GetTempos() const { return tempos; }
    const std::vector<std::unique_ptr<TimeLineMarkerController>>& GetMeters() const { return meters; }
    const std::vector<std::unique_ptr<TimeLineGlyphController>>& GetGlyphs() const { return glyphs; }
    BarsBeatsViewController* GetBarsView() const { return barsView.get(); }

signals:
    void SetViewStart_(int val);
    void EditSelectedSignal(const cmn::MivoEvent* event);
    void EditDoubleClickedSignal();
    void EditDraggedSignal(
        const cmn::MivoEvent* event, int start, int end, bool adjustLeft, bool adjustRight);
    void timelineClicked();

public slots:
    void ViewScaleChanged_(double val, bool initializing);
    void TimelineClicked_(int pos);
    // Selects exactly the items of `event` (an item's click).
    void onEditRegionSelected(const cmn::MivoEvent* event);

private slots:
    void ViewMoved_();

private:
    // The items' clicks, double clicks and drags.
    void ItemSelected(const cmn::MivoEvent* event) override;
    void ItemDoubleClicked(const MivoEventController& item) override;
    void ItemDragged(
        const cmn::MivoEvent* event, int start, int end, bool adjustLeft, bool adjustRight) override;

    // Gives views to the items near what shows and takes them back from the
    // others; unless `always`, only when what shows has come near the edge of
    // the range that has views, or that range has grown far wider than needed.
    void ShowItemsNearView(bool always);
    // The same for the range that has views now.
    void ShowItemsInShownRange();
    // A row of items, for finding those near what shows without looking at all.
    struct RowIndex {
        bool ordered = false; // by left edge
        double mostWidth = 0.0; // pixels, of any item
    };
    template <class Items> static RowIndex IndexRow(const Items& items);
    // The items of a row that may reach into the range that has views.
    template <class Items>
    std::pair<std::size_t, std::size_t> IndexesInShownRange(const Items& items, const RowIndex& index) const;
    void BuildTimeline(bool initializing);
    // Which items of the labelled rows are drawn: after a build, a zoom or a
    // change of selection.
    void PlaceMarkers();
    // Whether the labels show, for the items of the labelled rows that have
    // views or are about to get them.
    void UpdateMarkerLabels();
    void SetBaseWidth(unsigned endTick);
    void ClearItemLists();
    void ParkItemViews();
    void ConnectViewStart();
    QObject* ReadViewObject(const char* name) const;
    int ReadViewInt(const char* name) const;

    std::shared_ptr<Interface> player;
    Permissions permissions;
    QObject* keyMarkersBar = nullptr;
    QObject* tempoMarkersBar = nullptr;
    QObject* meterMarkersBar = nullptr;
    QObject* markersBar = nullptr;
    QObject* editsBar = nullptr;
    QObject* effectBar = nullptr;
    QObject* barsRegion = nullptr;
    QObject* playheadItem = nullptr;
    double viewScale = 1.0;
    bool enableOsc = false;
    std::vector<std::unique_ptr<TimeRegionController>> regions;
    std::vector<std::unique_ptr<TimeLineCaesuraController>> caesuras;
    std::vector<std::unique_ptr<TimeLineMarkerController>> markers;
    std::vector<std::unique_ptr<TimeLineMarkerController>> keys;
    std::vector<std::unique_ptr<TimeLineMarkerController>> tempos;
    std::vector<std::unique_ptr<TimeLineMarkerController>> meters;
    std::vector<std::unique_ptr<TimeLineGlyphController>> glyphs;
    std::shared_ptr<mivo::ShowManager> showManager;
    std::shared_ptr<mivo::qt::EditModel> editModel;
    std::unique_ptr<BarsBeatsViewController> barsView;
    TimelineViewPool viewPool;
    RowIndex caesurasIndex;
    RowIndex markersIndex;
    RowIndex keysIndex;
    RowIndex temposIndex;
    RowIndex metersIndex;
    RowIndex glyphsIndex;
    QMetaObject::Connection viewStartConnection;
    // The range of timeline units whose items have views.
    double shownStart = 0.0;
    double shownEnd = -1.0;
    // Between ClearItems and the next build the pool keeps the views for the
    // build.
    bool buildPending = false;
    // A pass for a move of the view waits for the view to settle.
    bool showPending = false;
};

} // namespace mivo::qt
