// The timeline controller on the timeline view in an offscreen window, over the
// product's player on a show the test writes (4/4 at 480 ticks a quarter note,
// 8 bars: beats every 480 ticks, song length 15360).
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <mivo_core/CL/CopyMivoEvent.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_player_core/Interface.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "BarController.h"
#include "BarsBeatsEventSequence.h"
#include "BarsBeatsViewController.h"
#include "EditModel.h"
#include "EventInfoItem.h"
#include "FrameTestShow.h"
#include "InterfaceTestShow.h"
#include "Permissions.h"
#include "ShowManager.h"
#include "TimeLineCaesuraController.h"
#include "TimeLineGlyphController.h"
#include "TimeLineMarkerController.h"
#include "TimeRegionController.h"
#include "TimelineController.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using namespace mivo::qt;

namespace {

std::unique_ptr<cmn::MivoEvent> MakeEvent(unsigned char code, std::uint32_t start, std::uint32_t end)
{
    auto event = CL::MakeMivoEvent(code);
    event->SetStart(start);
    event->SetEnd(end);
    return event;
}

std::unique_ptr<cmn::MivoEvent> MakeMarker(std::uint32_t tick, const std::string& name, const std::string& id)
{
    auto marker = MakeEvent('E', tick, 0);
    marker->SetValue(name);
    marker->SetEventId(id);
    return marker;
}

QQuickItem* View(const QmlController& controller)
{
    return qobject_cast<QQuickItem*>(controller.GetQmlObject());
}

QPoint SceneOf(QQuickItem* item, QPointF local)
{
    return item->mapToScene(local).toPoint();
}

template <class Items> int WithViews(const Items& items)
{
    int count = 0;
    for (const auto& item : items) {
        count += item->HasView() ? 1 : 0;
    }
    return count;
}

// The line of bar `name`, or null.
const BarController* BarLine(const BarsBeatsViewController& bars, const std::string& name)
{
    for (const auto& line : bars.GetLines()) {
        if (line->IsBar() && line->GetLabel() == name) {
            return line.get();
        }
    }
    return nullptr;
}

int LinesWithViews(const TimelineController& timeline)
{
    return WithViews(timeline.GetBarsView()->GetLines());
}

// Every item and line with a view.
int ViewCount(const TimelineController& timeline)
{
    return WithViews(timeline.GetRegions()) + WithViews(timeline.GetCaesuras())
        + WithViews(timeline.GetMarkers()) + WithViews(timeline.GetKeys()) + WithViews(timeline.GetTempos())
        + WithViews(timeline.GetMeters()) + WithViews(timeline.GetGlyphs()) + LinesWithViews(timeline);
}

} // namespace

class TimelineControllerTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        const std::string show = dir->filePath(QStringLiteral("show")).toStdString();
        frame_test::WriteShow(show, { "1", "2" });
        showManager = std::make_shared<mivo::ShowManager>(
            interface_test::MakePlayer(show, nullptr, mivo_midi::ManualTimeSource::Mode::Manual));
        player = showManager->GetPlayer();
        editModel = std::make_shared<EditModel>(showManager, false);

        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        window = std::make_unique<QQuickWindow>();
        window->resize(900, 240);
        QQmlComponent component(
            engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/TimeLine.qml")));
        timeline.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(timeline, qPrintable(component.errorString()));
        timeline->setParentItem(window->contentItem());
        timeline->setSize(QSizeF(900, 220));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        controller.reset();
        timeline.reset();
        window.reset();
        engine.reset();
        editModel.reset();
        player.reset();
        if (showManager) {
            showManager->Shutdown();
        }
        showManager.reset();
        dir.reset();
    }

    void songLoadSetsScaleAndWidth()
    {
        MakeController(true);
        timeline->setProperty("viewScale", 2.0);
        QCOMPARE(controller->GetViewScale(), 2.0);
        controller->OnSongLoaded("1");
        QCOMPARE(controller->GetViewScale(), 1.0);
        QCOMPARE(timeline->property("viewScale").toDouble(), 1.0);
        // 15360 ticks are 614.4 units, with 200 to spare.
        QCOMPARE(timeline->property("baseWidth").toInt(), 814);
        QCOMPARE(editModel->songNumber, std::string("1"));
        // The song's own tempo and meter, labels of no event.
        QCOMPARE(controller->GetTempos().size(), std::size_t(1));
        QCOMPARE(View(*controller->GetTempos().front())->property("labelText").toString(), " 120.00");
        QCOMPARE(controller->GetMeters().size(), std::size_t(1));
        QCOMPARE(View(*controller->GetMeters().front())->property("labelText").toString(), " 4/4");
        QVERIFY(controller->GetMeters().front()->GetEvent() == nullptr);
    }

    // The items point into the song's log of the live changelog: an edit made
    // through the editor shows at the next build, on the event itself.
    void editThroughTheEditorAppearsAfterRebuild()
    {
        MakeController(true);
        controller->OnSongLoaded("1");
        QVERIFY(controller->GetRegions().empty());

        controller->ClearItems();
        Editor()->AddEvent(*MakeEvent('@', 2500, 5000));
        Editor()->AddEvent(*MakeMarker(7500, "Verse", "V1"));
        controller->RebuildTimeline();

        QCOMPARE(controller->GetRegions().size(), std::size_t(1));
        const TimeRegionController& region = *controller->GetRegions().front();
        QCOMPARE(region.GetKind(), 3);
        QCOMPARE(
            region.GetEvent(), static_cast<const cmn::MivoEvent*>(player->GetSongLog().GetVamps().front()));
        QVERIFY(region.IsEditable());
        QCOMPARE(View(region)->x(), 100.0);
        QCOMPARE(View(region)->width(), 100.0);
        QCOMPARE(View(region)->property("baseColor").value<QColor>(), QColor("#00BFFF"));

        QCOMPARE(controller->GetMarkers().size(), std::size_t(1));
        const TimeLineMarkerController& marker = *controller->GetMarkers().front();
        QCOMPARE(
            marker.GetEvent(), static_cast<const cmn::MivoEvent*>(player->GetSongLog().GetMarkers().front()));
        QCOMPARE(View(marker)->property("labelText").toString(), " Verse");
        QCOMPARE(View(marker)->x(), 300.0);

        controller->ClearItems();
        QVERIFY(controller->GetRegions().empty());
        QVERIFY(controller->GetMarkers().empty());
        QVERIFY(controller->GetTempos().empty());
    }

    void permissionMakesItemsEditable()
    {
        MakeController(false);
        controller->OnSongLoaded("1");
        Editor()->AddEvent(*MakeEvent('@', 2500, 5000));
        controller->RebuildTimeline();
        QVERIFY(!controller->GetRegions().front()->IsEditable());

        controller->SetPermissions(Permissions { true, true });
        controller->ClearItems();
        controller->RebuildTimeline();
        QVERIFY(controller->GetRegions().front()->IsEditable());
    }

    // With the view showing units 100 to 300 (ticks 2500 to 7500).
    void playheadScrollsOnlyOutsideTheView_data()
    {
        QTest::addColumn<int>("tick");
        QTest::addColumn<int>("scrollTo");
        QTest::newRow("at the right edge") << 7500 << -1;
        QTest::newRow("past the right edge") << 7501 << 300;
        QTest::newRow("before the left edge") << 2499 << 99;
        QTest::newRow("at the left edge") << 2500 << -1;
        QTest::newRow("inside") << 5000 << -1;
    }

    void playheadScrollsOnlyOutsideTheView()
    {
        QFETCH(int, tick);
        QFETCH(int, scrollTo);
        MakeController(true);
        controller->OnSongLoaded("1");
        // The visible strip is the width less the 90-pixel label column.
        timeline->setWidth(90 + 230);
        QMetaObject::invokeMethod(timeline.get(), "setViewStart", Q_ARG(int, 100));
        QCOMPARE(timeline->property("viewStart").toInt(), 100);
        QCOMPARE(timeline->property("viewEnd").toInt(), 300);

        QSignalSpy scrolled(controller.get(), &TimelineController::SetViewStart_);
        controller->SetPlayheadTick(tick);
        if (scrollTo < 0) {
            QCOMPARE(scrolled.count(), 0);
        } else {
            QCOMPARE(scrolled.count(), 1);
            QCOMPARE(scrolled.at(0).at(0).toInt(), scrollTo);
            QCOMPARE(timeline->property("viewStart").toInt(), scrollTo);
        }
        QObject* playhead = timeline->property("playheadItem").value<QObject*>();
        QVERIFY(std::abs(playhead->property("basePos").toDouble() - (tick - 8) / 25.0) < 1.0);
    }

    // A marker label needs more than 10 pixels before the next marker; the last
    // label of the row always shows.
    void labelThinning_data()
    {
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("shown");
        QTest::newRow("10 px") << 10 << false;
        QTest::newRow("11 px") << 11 << true;
    }

    void labelThinning()
    {
        QFETCH(int, gap);
        QFETCH(bool, shown);
        MakeController(true);
        controller->OnSongLoaded("1");
        const cmn::MivoEvent& first = Editor()->AddEvent(*MakeMarker(2500, "Verse", "V1"));
        controller->RebuildTimeline();
        const int rightEdge = controller->GetMarkers().front()->GetRightEdge();
        QVERIFY(rightEdge > 100);

        controller->ClearItems();
        Editor()->AddEvent(*MakeMarker(static_cast<std::uint32_t>((rightEdge + gap) * 25), "Chorus", "V2"));
        controller->RebuildTimeline();
        const auto& markers = controller->GetMarkers();
        QCOMPARE(markers.size(), std::size_t(2));
        QCOMPARE(markers[0]->GetEvent()->value(), first.value());
        QCOMPARE(markers[1]->GetX() - markers[0]->GetRightEdge(), gap);
        QCOMPARE(View(*markers[0])->property("visibleLabel").toBool(), shown);
        QVERIFY(View(*markers[1])->property("visibleLabel").toBool());

        // Zooming in makes room again.
        timeline->setProperty("viewScale", 2.0);
        QVERIFY(View(*markers[0])->property("visibleLabel").toBool());
    }

    // Views are used again after a clear; one that served another edit shows as a
    // new one would: the new kind's colour, its place, not selected, and its
    // position following the scale even after the last use moved it by hand.
    void reusedViewsShowAsNewOnes()
    {
        MakeController(true);
        controller->OnSongLoaded("1");
        const cmn::MivoEvent& vamp = Editor()->AddEvent(*MakeEvent('@', 2500, 5000));
        Editor()->AddEvent(*MakeMarker(2500, "Verse", "V1"));
        controller->RebuildTimeline();
        QQuickItem* region = View(*controller->GetRegions().front());
        QQuickItem* marker = View(*controller->GetMarkers().front());
        controller->GetRegions().front()->SetSelected(true);
        // As a hover and a drag leave them: the colour and the places no longer
        // follow their bindings.
        QMetaObject::invokeMethod(region->childItems().value(0), "entered");
        QVERIFY(region->property("color").value<QColor>() != QColor("#00BFFF"));
        QQmlProperty::write(region, QStringLiteral("x"), 17);
        QQmlProperty::write(marker, QStringLiteral("x"), 23);
        marker->setProperty("selected", true);

        controller->ClearItems();
        Editor()->DeleteEvent(vamp);
        Editor()->AddEvent(*MakeEvent('B', 7500, 10000));
        Editor()->AddEvent(*MakeMarker(5000, "Chorus", "V2"));
        controller->RebuildTimeline();

        QCOMPARE(controller->GetRegions().size(), std::size_t(1));
        const TimeRegionController& cut = *controller->GetRegions().front();
        QCOMPARE(View(cut), region);
        QCOMPARE(cut.GetKind(), 0);
        QVERIFY(!cut.IsSelected());
        QVERIFY(!region->property("selected").toBool());
        QVERIFY(region->isVisible());
        QCOMPARE(region->property("color").value<QColor>(), QColor("#DC143C"));
        QCOMPARE(region->x(), 300.0);
        QCOMPARE(region->width(), 100.0);

        const auto& markers = controller->GetMarkers();
        QCOMPARE(markers.size(), std::size_t(2));
        QCOMPARE(View(*markers[0]), marker);
        QCOMPARE(marker->x(), 100.0);
        QVERIFY(!marker->property("selected").toBool());
        QCOMPARE(View(*markers[1])->property("labelText").toString(), " Chorus");

        timeline->setProperty("viewScale", 2.0);
        QCOMPARE(region->x(), 600.0);
        QCOMPARE(marker->x(), 200.0);
        QCOMPARE(View(*markers[1])->x(), 400.0);
    }

    // A drag of a region reaches the main window in ticks with the edge it moved;
    // the view start is held still meanwhile.
    void dragEmitsTicksAndEdges_data()
    {
        QTest::addColumn<double>("pressX");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("adjustLeft");
        QTest::addColumn<bool>("adjustRight");
        // The region spans units 100 to 200; its handles are 3 pixels wide.
        QTest::newRow("body") << 50.0 << 40 << 3500 << 6000 << false << false;
        QTest::newRow("left handle") << 1.0 << 20 << 3000 << 5000 << true << false;
        QTest::newRow("right handle") << 98.5 << 20 << 2500 << 5500 << false << true;
    }

    void dragEmitsTicksAndEdges()
    {
        QFETCH(double, pressX);
        QFETCH(int, dx);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, adjustLeft);
        QFETCH(bool, adjustRight);
        MakeController(true);
        controller->OnSongLoaded("1");
        const cmn::MivoEvent& vamp = Editor()->AddEvent(*MakeEvent('@', 2500, 5000));
        controller->RebuildTimeline();
        QQuickItem* region = View(*controller->GetRegions().front());
        QSignalSpy dragged(controller.get(), &TimelineController::EditDraggedSignal);
        QSignalSpy viewScrolled(timeline.get(), SIGNAL(setViewStart(int)));

        const QPoint from = SceneOf(region, QPointF(pressX, region->height() / 2));
        QTest::mousePress(window.get(), Qt::LeftButton, {}, from, 1000);
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(window.get(), from + QPoint(dx * i / 10, 0));
        }
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, from + QPoint(dx, 0));

        QCOMPARE(dragged.count(), 1);
        const QList<QVariant> args = dragged.takeFirst();
        QCOMPARE(args.at(0).value<const cmn::MivoEvent*>(), &vamp);
        QCOMPARE(args.at(1).toInt(), start);
        QCOMPARE(args.at(2).toInt(), end);
        QCOMPARE(args.at(3).toBool(), adjustLeft);
        QCOMPARE(args.at(4).toBool(), adjustRight);

        // The view start is held for a moment and then follows again.
        QTRY_VERIFY_WITH_TIMEOUT(ScrollReachesTheView(viewScrolled), 10000);
    }

    // A drag taken away before its release is no edit; nor is one whose start
    // would pass its end.
    void cancelledOrInvertedDragEmitsNothing()
    {
        MakeController(true);
        controller->OnSongLoaded("1");
        Editor()->AddEvent(*MakeEvent('@', 2500, 5000));
        controller->RebuildTimeline();
        TimeRegionController& region = *controller->GetRegions().front();
        QSignalSpy dragged(controller.get(), &TimelineController::EditDraggedSignal);
        QSignalSpy viewScrolled(timeline.get(), SIGNAL(setViewStart(int)));

        const QPoint from = SceneOf(View(region), QPointF(50, View(region)->height() / 2));
        QTest::mousePress(window.get(), Qt::LeftButton, {}, from, 1000);
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(window.get(), from + QPoint(4 * i, 0));
        }
        // The body's mouse area is the region's first child.
        QQuickItem* body = View(region)->childItems().value(0);
        QVERIFY(body);
        body->ungrabMouse();
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, from + QPoint(40, 0));
        QCOMPARE(dragged.count(), 0);

        region.Dragged_(150, 120, true, false);
        QCOMPARE(dragged.count(), 0);
        // No hold was started either.
        QVERIFY(ScrollReachesTheView(viewScrolled));
    }

    // A click on the empty timeline seeks to the nearest beat of the song.
    void clickSeeksToTheNearestBeat_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("tick");
        QTest::newRow("unit 0") << 0 << 0;
        QTest::newRow("exactly between two beats") << 48 << 960;
        QTest::newRow("nearer the later beat") << 50 << 1440;
    }

    void clickSeeksToTheNearestBeat()
    {
        QFETCH(int, unit);
        QFETCH(int, tick);
        MakeController(true);
        controller->OnSongLoaded("1");
        player->Seek(4800);
        QSignalSpy clicked(controller.get(), &TimelineController::timelineClicked);
        QMetaObject::invokeMethod(timeline.get(), "timelineClicked", Q_ARG(int, unit));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(player->GetTickIndex(), static_cast<unsigned>(tick));
    }

    // A click beyond the song seeks as if at the song's end (15360). The grid here
    // has a beat past the end, so that the seek lands before the end, where the
    // player stays put.
    void clickBeyondTheSongSeeksFromItsEnd()
    {
        MakeController(true);
        controller->OnSongLoaded("1");
        std::vector<TL::BarsBeats> beats;
        beats.emplace_back(0, "1", 1);
        beats.emplace_back(14400, "2", 1);
        beats.emplace_back(20000, "3", 1);
        editModel->barsBeats = std::make_shared<BarsBeatsEventSequence>(std::move(beats));
        QMetaObject::invokeMethod(timeline.get(), "timelineClicked", Q_ARG(int, 10000));
        QCOMPARE(player->GetTickIndex(), 14400u);
    }

    // Selecting an item selects exactly the items of its event; a double click on
    // a marker that may not be edited opens nothing.
    void selectionAndDoubleClicks()
    {
        MakeController(true);
        controller->OnSongLoaded("1");
        Editor()->AddEvent(*MakeEvent('@', 2500, 5000));
        Editor()->AddEvent(*MakeEvent('B', 7500, 10000));
        controller->RebuildTimeline();
        const auto& regions = controller->GetRegions();
        QCOMPARE(regions.size(), std::size_t(2));
        QSignalSpy selected(controller.get(), &TimelineController::EditSelectedSignal);
        QSignalSpy doubleClicked(controller.get(), &TimelineController::EditDoubleClickedSignal);

        regions[0]->SetSelected(true);
        QMetaObject::invokeMethod(View(*regions[1]), "clicked");
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<const cmn::MivoEvent*>(), regions[1]->GetEvent());
        QVERIFY(!regions[0]->IsSelected());
        QVERIFY(regions[1]->IsSelected());

        QMetaObject::invokeMethod(View(*regions[0]), "doubleClicked");
        QCOMPARE(doubleClicked.count(), 1);

        // The key, tempo and meter labels report nothing.
        QMetaObject::invokeMethod(View(*controller->GetTempos().front()), "doubleClicked");
        QCOMPARE(doubleClicked.count(), 1);
    }

    void markerDoubleClickNeedsTheEditPermission_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("may be edited") << true;
        QTest::newRow("may not be edited") << false;
    }

    void markerDoubleClickNeedsTheEditPermission()
    {
        QFETCH(bool, editable);
        MakeController(editable);
        controller->OnSongLoaded("1");
        Editor()->AddEvent(*MakeMarker(2500, "Verse", "V1"));
        controller->RebuildTimeline();
        QSignalSpy doubleClicked(controller.get(), &TimelineController::EditDoubleClickedSignal);
        QMetaObject::invokeMethod(View(*controller->GetMarkers().front()), "doubleClicked");
        QCOMPARE(doubleClicked.count(), editable ? 1 : 0);
    }

    // An event list row zoomed to scale 2 scrolls the view to the event's start.
    void eventListRowSelectsAndScrolls()
    {
        MakeController(true);
        controller->OnSongLoaded("1");
        const cmn::MivoEvent& vamp = Editor()->AddEvent(*MakeEvent('@', 5000, 7500));
        controller->RebuildTimeline();
        timeline->setProperty("viewScale", 2.0);
        controller->SelectEventItem(MakeEventInfoItem(vamp));
        QVERIFY(controller->GetRegions().front()->IsSelected());
        QCOMPARE(timeline->property("viewStart").toInt(), 200);
    }

    // A second hold while one runs neither extends it nor restores the scroll a
    // second time.
    void resyncRestoresOnce_data()
    {
        QTest::addColumn<int>("secondMilliseconds");
        QTest::newRow("equal holds") << 1000;
        QTest::newRow("a longer second hold") << 600000;
    }

    void resyncRestoresOnce()
    {
        QFETCH(int, secondMilliseconds);
        MakeController(true);
        QSignalSpy viewScrolled(timeline.get(), SIGNAL(setViewStart(int)));
        controller->ResyncViewStart(1000);
        QTest::qWait(50);
        // While held, a scroll moves nothing.
        emit controller->SetViewStart_(5);
        if (viewScrolled.count() != 0) {
            QSKIP("the machine took longer than the first hold for a 50 ms wait");
        }
        controller->ResyncViewStart(secondMilliseconds);
        emit controller->SetViewStart_(5);
        QCOMPARE(viewScrolled.count(), 0);

        // The first hold's end restores the scroll (a longer second hold does not
        // delay it).
        QTRY_VERIFY_WITH_TIMEOUT(ScrollReachesTheView(viewScrolled), 20000);
        // Well after a second timer would have fired: still one connection.
        QTest::qWait(300);
        viewScrolled.clear();
        emit controller->SetViewStart_(6);
        QCOMPARE(viewScrolled.count(), 1);
    }

    // The hold's timer belongs to the controller and goes with it.
    void controllerDeletedDuringAHold()
    {
        MakeController(true);
        controller->ResyncViewStart(30);
        controller.reset();
        QTest::qWait(100);
        QVERIFY(timeline);
    }

    // Zoomed in on a narrow view, only the items and lines near what shows have
    // views. Scrolling through the song gives views to what comes near and takes
    // them back from what is left behind: the views in the rows stay few.
    void scrollingGivesViewsOnlyNearWhatShows()
    {
        MakeZoomedInTimeline();
        const auto& markers = controller->GetMarkers();
        QVERIFY(markers.front()->HasView());
        QVERIFY(!markers.back()->HasView());
        const BarController* lastBar = BarLine(*controller->GetBarsView(), "8");
        QVERIFY(lastBar);
        QVERIFY(!lastBar->HasView());
        const int allLines = static_cast<int>(controller->GetBarsView()->GetLines().size());
        QVERIFY(LinesWithViews(*controller) < allLines / 2);

        int mostViews = 0;
        int mostShown = 0;
        int mostKept = 0;
        for (int unit = 0; unit <= 600; unit += 7) {
            ScrollTo(unit);
            RunDeferredDeletes();
            mostViews = std::max(mostViews, ViewCount(*controller));
            mostShown = std::max(mostShown, RowChildren(true));
            mostKept = std::max(mostKept, RowChildren(false) - ViewCount(*controller));
        }
        // What shows (30 units) and half a screen either side: about a bar of the
        // eight, whose lines and markers are a fifth of them all.
        QVERIFY2(mostViews <= 14, qPrintable(QString::number(mostViews)));
        QVERIFY2(mostShown <= mostViews, qPrintable(QString::number(mostShown)));
        // A few views given back are kept, hidden, for the next move.
        QVERIFY2(mostKept <= 2 * 16, qPrintable(QString::number(mostKept)));

        // Near the end the last bar's line and marker show, the first ones are gone.
        ScrollTo(540);
        QVERIFY(!markers.front()->HasView());
        QVERIFY(markers.back()->HasView());
        QVERIFY(View(*markers.back())->isVisible());
        QVERIFY(lastBar->HasView());
        QVERIFY(lastBar->GetQmlObject()->property("visible").toBool());
        // Positions are whole units: tick 13920 is unit 556.
        QCOMPARE(View(*markers.back())->x(), 4.0 * 556);
    }

    // At the song's start nothing lies before what shows: the views reach that
    // much further right instead, so that the playhead's first page turn gives
    // back as many views as it needs, as later turns do.
    void atTheStartTheViewsReachFurtherRight()
    {
        MakeZoomedInTimeline();
        // 30 units show from unit 0 (the strip's first 22.5 units are padding);
        // the margins (15 units each side) both lie right: to unit 60.
        bool reached = false;
        for (const auto& line : controller->GetBarsView()->GetLines()) {
            QCOMPARE(line->HasView(), line->IsVisible() && line->Overlaps(0, 60));
            reached = reached || (line->HasView() && line->GetRightEdge() > 4 * 45);
        }
        QVERIFY(reached);
    }

    // An item keeps what it showed while it has no view: a later view shows the
    // same selection, label and place.
    void itemsKeepTheirStateWithoutAView()
    {
        MakeZoomedInTimeline();
        TimeRegionController& vamp = *controller->GetRegions().front();
        QVERIFY(vamp.HasView());
        QMetaObject::invokeMethod(View(vamp), "clicked");
        QVERIFY(vamp.IsSelected());
        // The crowded first marker shows its diamond, the next its label.
        const auto& markers = controller->GetMarkers();
        QVERIFY(!View(*markers[0])->property("visibleLabel").toBool());
        QVERIFY(View(*markers[1])->property("visibleLabel").toBool());

        ScrollTo(560);
        QVERIFY(!vamp.HasView());
        QVERIFY(!markers[0]->HasView());
        QVERIFY(vamp.IsSelected());
        // Selecting another event while the region has no view unselects it.
        QVERIFY(markers.back()->HasView());
        QMetaObject::invokeMethod(View(*markers.back()), "clicked");
        QVERIFY(!vamp.IsSelected());
        controller->onEditRegionSelected(vamp.GetEvent());
        QVERIFY(vamp.IsSelected());
        QVERIFY(!markers.back()->IsSelected());

        ScrollTo(0);
        RunDeferredDeletes();
        QQuickItem* region = View(vamp);
        QVERIFY(region);
        QVERIFY(region->property("selected").toBool());
        QVERIFY(SelectionFrameShown(region));
        // Units 19 to 57 (ticks 480 to 1440 in whole units).
        QCOMPARE(region->x(), 4.0 * 19);
        QCOMPARE(region->width(), 4.0 * 38);
        QCOMPARE(region->property("editable").toBool(), true);
        QQuickItem* marker = View(*markers[0]);
        QVERIFY(marker);
        QCOMPARE(marker->property("labelText").toString(), QStringLiteral(" M0"));
        QVERIFY(!marker->property("visibleLabel").toBool());
        QVERIFY(View(*markers[1])->property("visibleLabel").toBool());
        QCOMPARE(marker->x(), 4.0 * 19);

        // A region made again still reports its clicks (the timeline keeps the
        // clicked event selected).
        QSignalSpy selected(controller.get(), &TimelineController::EditSelectedSignal);
        QMetaObject::invokeMethod(region, "clicked");
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<const cmn::MivoEvent*>(), vamp.GetEvent());
        QVERIFY(vamp.IsSelected());
    }

    // A jump to a far bar (the playhead leaving what shows) and an event list row
    // far away scroll there, and their items and lines get views.
    void farJumpsShowTheirViews()
    {
        MakeZoomedInTimeline();
        const BarController* lastBar = BarLine(*controller->GetBarsView(), "8");
        QVERIFY(lastBar);
        QVERIFY(!lastBar->HasView());
        controller->SetPlayheadTick(7 * 1920);
        QCOMPARE(timeline->property("viewStart").toInt(), 7 * 1920 / 25);
        QVERIFY(lastBar->HasView());
        QVERIFY(controller->GetMarkers().back()->HasView());
        QVERIFY(!controller->GetMarkers().front()->HasView());

        const TimeRegionController& cut = *controller->GetRegions().back();
        const TimeRegionController& vamp = *controller->GetRegions().front();
        QCOMPARE(cut.GetKind(), 0);
        controller->SelectEventItem(MakeEventInfoItem(*vamp.GetEvent()));
        QCOMPARE(timeline->property("viewStart").toInt(), 480 / 25);
        QVERIFY(vamp.HasView());
        QVERIFY(View(vamp)->property("selected").toBool());
        QVERIFY(!cut.HasView());
        QVERIFY(!lastBar->HasView());
    }

    // Zooming out gives views to what comes into sight; zooming in again takes
    // them back.
    void zoomGivesAndTakesViews()
    {
        MakeZoomedInTimeline();
        const int zoomedIn = ViewCount(*controller);
        Zoom(0.25);
        QVERIFY(controller->GetMarkers().back()->HasView());
        const int zoomedOut = ViewCount(*controller);
        QVERIFY2(zoomedOut > zoomedIn, qPrintable(QStringLiteral("%1 %2").arg(zoomedOut).arg(zoomedIn)));
        Zoom(4.0);
        QVERIFY(!controller->GetMarkers().back()->HasView());
        QVERIFY(ViewCount(*controller) <= zoomedIn + 2);
    }

    // A song change builds the new song's items with views near what shows.
    void songChangeShowsTheNewSong()
    {
        MakeZoomedInTimeline();
        ScrollTo(560);
        player->LoadSong("2");
        controller->OnSongLoaded("2");
        QCOMPARE(controller->GetViewScale(), 1.0);
        QVERIFY(controller->GetMarkers().empty());
        QVERIFY(!controller->GetTempos().empty());
        ScrollTo(0);
        QVERIFY(controller->GetTempos().front()->HasView());
        QCOMPARE(View(*controller->GetTempos().front())->property("labelText").toString(), " 120.00");
        const BarController* first = BarLine(*controller->GetBarsView(), "1");
        QVERIFY(first);
        QVERIFY(first->HasView());
    }

    // A song whose markers crowd the timeline (one every 5 ticks, 0.8 pixels
    // apart at scale 4) draws only those a diamond apart and those selected:
    // the views stay a screen's worth, wherever the timeline stands.
    void crowdedMarkersKeepTheViewsFew()
    {
        MakeController(true);
        controller->OnSongLoaded("1");
        controller->ClearItems();
        constexpr int count = 3000;
        for (int i = 0; i < count; ++i) {
            const std::string name = "M" + std::to_string(i);
            Editor()->AddEvent(*MakeMarker(static_cast<std::uint32_t>(5 * i), name, name));
        }
        controller->RebuildTimeline();
        timeline->setWidth(90 + 120);
        Zoom(4.0);
        const auto& markers = controller->GetMarkers();
        QCOMPARE(markers.size(), std::size_t(count));
        int mostViews = 0;
        for (int unit = 0; unit <= 600; unit += 13) {
            ScrollTo(unit);
            RunDeferredDeletes();
            mostViews = std::max(mostViews, WithViews(markers));
        }
        // 60 units (240 pixels) have views: a diamond every 8 pixels.
        QVERIFY2(mostViews > 0 && mostViews <= 40, qPrintable(QString::number(mostViews)));

        // A marker chosen in the list is drawn, however crowded.
        ScrollTo(0);
        const TimeLineMarkerController& crowded = *markers[3];
        QVERIFY(!crowded.HasView());
        controller->SelectMarkerItem({ "M3", {}, 15 });
        QVERIFY(crowded.IsSelected());
        QVERIFY(crowded.HasView());
        QVERIFY(View(crowded)->isVisible());
    }

    // A marker too close to the one before to be drawn shows once a zoom in
    // gives it room, without waiting for a scroll.
    void aZoomDrawsTheMarkersItMakesRoomFor()
    {
        MakeController(true);
        controller->OnSongLoaded("1");
        controller->ClearItems();
        // Units 40, 42 and 44: 6 pixels apart at scale 3, 8 at scale 4.
        for (const auto& [tick, name] : { std::pair { 1000u, "A" }, { 1050u, "B" }, { 1100u, "C" } }) {
            Editor()->AddEvent(*MakeMarker(tick, name, name));
        }
        controller->RebuildTimeline();
        timeline->setWidth(90 + 300);
        Zoom(3.0);
        ScrollTo(0);
        const auto& markers = controller->GetMarkers();
        QCOMPARE(markers.size(), std::size_t(3));
        QVERIFY(!markers[1]->IsVisible());
        QVERIFY(!markers[1]->HasView());
        Zoom(4.0);
        QVERIFY(markers[1]->IsVisible());
        QVERIFY(markers[1]->HasView());
        QVERIFY(View(*markers[1])->isVisible());
    }

private:
    // Song 1 with a marker on the second beat of every bar (the first crowded by
    // a second marker), a vamp over bar 1 and a cut in bar 8, shown at scale 4 in
    // a strip of 120 pixels (30 units): about a bar and a half of the eight have
    // views.
    void MakeZoomedInTimeline()
    {
        MakeController(true);
        controller->OnSongLoaded("1");
        controller->ClearItems();
        for (int bar = 0; bar < 8; ++bar) {
            const std::string name = "M" + std::to_string(bar);
            Editor()->AddEvent(*MakeMarker(static_cast<std::uint32_t>(bar * 1920 + 480), name, name));
        }
        Editor()->AddEvent(*MakeMarker(520, "Crowding", "C1"));
        Editor()->AddEvent(*MakeEvent('@', 480, 1440));
        Editor()->AddEvent(*MakeEvent('B', 7 * 1920 + 480, 7 * 1920 + 960));
        controller->RebuildTimeline();
        timeline->setWidth(90 + 120);
        Zoom(4.0);
        ScrollTo(0);
        QCOMPARE(controller->GetMarkers().size(), std::size_t(9));
        QCOMPARE(controller->GetRegions().size(), std::size_t(2));
    }

    // Views let go are deleted by a running event loop.
    static void RunDeferredDeletes()
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // As a scroll by hand: the views follow once the view has settled.
    void ScrollTo(int unit)
    {
        QMetaObject::invokeMethod(timeline.get(), "setViewStart", Q_ARG(int, unit));
        QCoreApplication::processEvents();
    }

    void Zoom(double scale)
    {
        timeline->setProperty("viewScale", scale);
        QCoreApplication::processEvents();
    }

    // Views in the rows and the bar area: the shown ones, or all with those kept
    // hidden for later.
    int RowChildren(bool shownOnly) const
    {
        int count = 0;
        for (const char* row : { "keyMarkersBar", "tempoMarkersBar", "meterMarkersBar", "markersBar",
                 "editsBar", "effectBar", "barsRegion" }) {
            const auto* item = timeline->property(row).value<QQuickItem*>();
            for (const QQuickItem* child : item->childItems()) {
                // The bar area holds the audio boxes besides the lines.
                const bool view = child->parentItem() != item || row != std::string("barsRegion")
                    || child->property("barLabel").isValid();
                count += view && (!shownOnly || child->isVisible()) ? 1 : 0;
            }
        }
        return count;
    }

    // The region's white selection frame shows.
    static bool SelectionFrameShown(QQuickItem* region)
    {
        auto* frame = region->property("selectionFrame").value<QQuickItem*>();
        return frame != nullptr && frame->isVisible();
    }

    void MakeController(bool editAllowed)
    {
        const Permissions permissions { editAllowed, true };
        controller = std::make_unique<TimelineController>(
            timeline.get(), engine.get(), player, showManager, editModel, false, &permissions, false);
    }

    CL::Editor* Editor() { return player->GetChangeLogEditor(); }

    // Emits a scroll and tells whether the view heard it.
    bool ScrollReachesTheView(QSignalSpy& viewScrolled)
    {
        viewScrolled.clear();
        emit controller->SetViewStart_(3);
        return viewScrolled.count() > 0;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<mivo::ShowManager> showManager;
    std::shared_ptr<Interface> player;
    std::shared_ptr<EditModel> editModel;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> timeline;
    std::unique_ptr<TimelineController> controller;
};

QTEST_MAIN(TimelineControllerTest)
#include "tst_timeline_controller.moc"
