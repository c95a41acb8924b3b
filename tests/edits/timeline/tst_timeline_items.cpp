// The timeline's item controllers with their views, in an offscreen window.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/Marker.h>

#include "MivoEventController.h"
#include "TimeLineCaesuraController.h"
#include "TimeLineGlyphController.h"
#include "TimeLineMarkerController.h"
#include "TimeRegionController.h"
#include "TimelineViewPool.h"

// Both QML plugins are linked in statically; importing them lets the engine resolve their modules
// under the qrc:/qt/qml import path that init adds.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using namespace mivo::qt;

namespace {

// Yields null when the controller has no view or its object is no QQuickItem, which is why tests
// that can meet a missing view check it before use.
QQuickItem* View(const QmlController& controller)
{
    return qobject_cast<QQuickItem*>(controller.GetQmlObject());
}

// Presses at `from`, moves in small steps by `dx` and releases there, as a user's
// drag in window coordinates.
void Drag(QWindow* window, QPoint from, int dx)
{
    // Well apart from any earlier click, so it is no double click.
    QTest::mousePress(window, Qt::LeftButton, {}, from, 1000);
    // Ten moves of dx*i/steps with integer division, e.g. dx 60 moves by 6, 12 … 60 and dx -300 by
    // -30 … -300, so the last move lands on the release point and the view sees gradual motion
    // rather than a jump.
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(window, from + QPoint(dx * i / steps, 0));
    }
    // The release is at the same point as the last move, so no extra motion comes with it.
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(dx, 0));
}

QPoint CentreOf(QQuickItem* item)
{
    // Scene coordinates equal window coordinates for QTest's mouse calls; e.g. a view at x 10 and
    // 40 wide in the row at y 40, 16 high, gives (30, 48).
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// A marker's tool tip with its label text is showing.
bool ToolTipShown(QQuickItem* marker)
{
    // findChildren searches all descendants, and only the first QQuickToolTip found decides; a
    // visible tip whose text differs from labelText counts as not shown.
    for (QObject* tip : marker->findChildren<QObject*>()) {
        if (tip->inherits("QQuickToolTip")) {
            return tip->property("visible").toBool()
                && tip->property("text").toString() == marker->property("labelText").toString();
        }
    }
    // A marker without any tool tip object never counts as showing one.
    return false;
}

} // namespace

// Qt Test runs init before and cleanup after every test function, so each test gets a fresh engine
// and an 800×120 window whose 800×16 row at y 40 is the parent passed to every controller.
class TimelineItemsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        window = std::make_unique<QQuickWindow>();
        window->resize(800, 120);
        // The row is owned by the window's content item, so resetting the window in cleanup
        // deletes it and the next init makes a new one.
        row = new QQuickItem(window->contentItem());
        row->setPosition(QPointF(0, 40));
        row->setSize(QSizeF(800, 16));
        window->show();
        // Mouse events sent before the window is exposed would not reach the views.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // The window, with the row and anything still under it, goes before the engine.
        window.reset();
        engine.reset();
    }

    void regionColourByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("colour");
        QTest::newRow("cut") << 0 << "#dc143c";
        QTest::newRow("skip") << 1 << "#6e3493";
        QTest::newRow("repeat") << 2 << "#daa520";
        QTest::newRow("vamp") << 3 << "#00bfff";
        QTest::newRow("tempo scale") << 4 << "#0d6d97";
        QTest::newRow("transpose") << 5 << "#ffff00";
        QTest::newRow("click") << 6 << "#3da893";
        // Kinds outside 0..6, above as below, fall back to the same grey.
        QTest::newRow("unknown kind") << 7 << "#cccccc";
        QTest::newRow("negative kind") << -1 << "#cccccc";
    }

    void regionColourByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, colour);
        CL::Cut cut(0, 100, "B1", 0);
        TimeRegionController region(&cut, true, 10, 20, kind, engine.get(), row);
        QVERIFY(View(region));
        QCOMPARE(View(region)->property("baseColor").value<QColor>().name(), colour);
    }

    void regionPlacedInUnitsAndScaled()
    {
        // The cut's own values do not place the view; the x and width arguments 10 and 20 do.
        CL::Cut cut(250, 750, "B1", 0);
        TimeRegionController region(&cut, true, 10, 20, 0, engine.get(), row);
        QCOMPARE(View(region)->x(), 10.0);
        QCOMPARE(View(region)->width(), 20.0);
        // Scaling multiplies both x and width: 10×2.5 = 25 and 20×2.5 = 50, while the height stays
        // the row's 16.
        emit region.SetViewScale(2.5);
        QCOMPARE(View(region)->x(), 25.0);
        QCOMPARE(View(region)->width(), 50.0);
        QCOMPARE(View(region)->height(), 16.0);
    }

    // Editable false is the view's own default and is not written.
    void editableReachesTheView()
    {
        CL::Cut cut(0, 100, "B1", 0);
        TimeRegionController locked(&cut, false, 0, 20, 0, engine.get(), row);
        // Both controllers share one cut; only the editable flag differs.
        TimeRegionController open(&cut, true, 100, 20, 0, engine.get(), row);
        QCOMPARE(View(locked)->property("editable").toBool(), false);
        QCOMPARE(View(open)->property("editable").toBool(), true);
        QVERIFY(open.IsEditable());
    }

    void clickFlipsSelectionAndReportsTheEvent()
    {
        CL::Cut cut(0, 100, "B1", 0);
        TimeRegionController region(&cut, true, 10, 40, 0, engine.get(), row);
        QSignalSpy selected(&region, &MivoEventController::SelectedSignal);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, CentreOf(View(region)));
        QCOMPARE(selected.count(), 1);
        // The signal's first argument is the event itself, compared here by address with the cut.
        QCOMPARE(selected.at(0).at(0).value<const cmn::MivoEvent*>(), &cut);
        QVERIFY(region.IsSelected());
        QCOMPARE(View(region)->property("selected").toBool(), true);
        // A second click later (not a double click) flips it back.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, CentreOf(View(region)), 1000);
        QVERIFY(!region.IsSelected());
        // Selection set from code reaches the view just as a click's does.
        region.SetSelected(true);
        QCOMPARE(View(region)->property("selected").toBool(), true);
    }

    void regionDragReportsUnitsAndEdges_data()
    {
        QTest::addColumn<QString>("grip");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("adjustLeft");
        QTest::addColumn<bool>("adjustRight");
        // Region at 100..200 units, view scale 2: pixels 200..400.
        QTest::newRow("body moves the region") << "body" << 60 << 130 << 230 << false << false;
        QTest::newRow("right handle widens") << "right" << 40 << 100 << 220 << false << true;
        QTest::newRow("left handle moves the start") << "left" << 40 << 120 << 200 << true << false;
        // The right edge stops at the left handle; the end stays 3 units after the start.
        QTest::newRow("right handle past the start") << "right" << -300 << 100 << 103 << false << true;
        // Mirror of the row above: the start, pushed 300 px right, stops at 197, 3 units before
        // the unchanged end of 200.
        QTest::newRow("left handle past the end") << "left" << 300 << 197 << 200 << true << false;
    }

    void regionDragReportsUnitsAndEdges()
    {
        QFETCH(QString, grip);
        QFETCH(int, dx);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, adjustLeft);
        QFETCH(bool, adjustRight);
        CL::Cut cut(2500, 5000, "B1", 0);
        TimeRegionController region(&cut, true, 100, 100, 0, engine.get(), row);
        emit region.SetViewScale(2.0);
        QSignalSpy dragged(&region, &MivoEventController::DraggedSignal);
        QQuickItem* view = View(region);
        // Grips are pressed at the view's mid-height, local y 8 of 16; at scale 2 the view spans
        // scene x 200..400, so the left grip is at x 201, the right at 398 and the body at the
        // centre, 300.
        const int y = qRound(view->mapToScene(QPointF(0, 8)).y());
        QPoint from = CentreOf(view);
        if (grip == QLatin1String("left")) {
            from = QPoint(qRound(view->mapToScene(QPointF(1, 0)).x()), y);
        } else if (grip == QLatin1String("right")) {
            from = QPoint(qRound(view->mapToScene(QPointF(view->width() - 2, 0)).x()), y);
        }
        Drag(window.get(), from, dx);
        // Exactly one DraggedSignal comes per completed drag, with event, start, end, adjust-left
        // and adjust-right in that order.
        QCOMPARE(dragged.count(), 1);
        const QList<QVariant> args = dragged.at(0);
        QCOMPARE(args.at(0).value<const cmn::MivoEvent*>(), &cut);
        QCOMPARE(args.at(1).toInt(), start);
        QCOMPARE(args.at(2).toInt(), end);
        QCOMPARE(args.at(3).toBool(), adjustLeft);
        QCOMPARE(args.at(4).toBool(), adjustRight);
    }

    // Only a release after a drag is an edit; a drag taken away is none.
    void clickOrCancelledDragEmitsNoDrag()
    {
        CL::Cut cut(0, 100, "B1", 0);
        TimeRegionController region(&cut, true, 100, 100, 0, engine.get(), row);
        QSignalSpy dragged(&region, &MivoEventController::DraggedSignal);
        const QPoint from = CentreOf(View(region));
        // A click without motion reports no drag.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, from);
        QCOMPARE(dragged.count(), 0);

        // The press is one second after the click, so it is not read as a double click.
        QTest::mousePress(window.get(), Qt::LeftButton, {}, from, 1000);
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(window.get(), from + QPoint(5 * i, 0));
        }
        // The body's mouse area is the region's first child.
        QQuickItem* body = View(region)->childItems().value(0);
        QVERIFY(body);
        // Taking the grab away mid-drag cancels the press for the body's mouse area; the release
        // after it yields no drag and leaves the view at its first x of 100.
        body->ungrabMouse();
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, from + QPoint(50, 0));
        QCOMPARE(dragged.count(), 0);
        QCOMPARE(View(region)->x(), 100.0);
    }

    void nonEditableRegionDoesNotMove()
    {
        CL::Cut cut(0, 100, "B1", 0);
        // A non-editable region reports nothing and stays at x 100 under the same drag that moves
        // an editable one.
        TimeRegionController region(&cut, false, 100, 100, 0, engine.get(), row);
        QSignalSpy dragged(&region, &MivoEventController::DraggedSignal);
        Drag(window.get(), CentreOf(View(region)), 60);
        QCOMPARE(dragged.count(), 0);
        QCOMPARE(View(region)->x(), 100.0);
    }

    void markerShowsItsLabelAndDiamond()
    {
        CL::Marker marker(2500, "E1", "Verse");
        TimeLineMarkerController item(&marker, true, "Verse", 100, engine.get(), row);
        QQuickItem* view = View(item);
        QCOMPARE(view->property("labelText").toString(), QStringLiteral("Verse"));
        QCOMPARE(view->x(), 100.0);
        // The height is 20 with the label shown and 4 with it hidden, while the width stays above
        // 5 so the diamond remains.
        QCOMPARE(view->height(), 20.0);
        item.SetViewScale(0.5);
        QCOMPARE(view->x(), 50.0);
        item.SetLabelVisible(false);
        QCOMPARE(view->height(), 4.0);
        QVERIFY(view->width() > 5.0);

        // Hovering the diamond shows the label as tool tip.
        QVERIFY(!ToolTipShown(view));
        // The diamond is the view's second child; value returns null if it is missing, hence the
        // check.
        QQuickItem* diamond = view->childItems().value(1);
        QVERIFY(diamond);
        QTest::mouseMove(window.get(), CentreOf(diamond));
        // Polling, because the tool tip shows and hides after a delay rather than at once.
        QTRY_VERIFY(ToolTipShown(view));
        // Point (5, 5) is above the row, well off the marker.
        QTest::mouseMove(window.get(), QPoint(5, 5));
        QTRY_VERIFY(!ToolTipShown(view));
    }

    // Where a marker stands and how wide it is, as the label thinning reads them,
    // are the view's own x and width, view or not.
    void markerLayoutWithoutAViewIsTheViews_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("scale");
        QTest::newRow("a name") << " Verse" << 1.0;
        QTest::newRow("a tempo, zoomed") << " 120.00" << 2.7;
        QTest::newRow("a meter, zoomed out") << " 4/4" << 0.35;
        QTest::newRow("a long name, hidden label") << " Finale Ultimo (reprise)" << 1.3;
    }

    void markerLayoutWithoutAViewIsTheViews()
    {
        QFETCH(QString, label);
        QFETCH(double, scale);
        // No event and not editable: layout must still work without one.
        TimeLineMarkerController item(nullptr, false, label.toStdString(), 77, engine.get(), row);
        item.SetViewScale(scale);
        // Labels of 20 characters or more are hidden; " Finale Ultimo (reprise)" has 24, while "
        // 120.00" has 7 and stays shown.
        item.SetLabelVisible(label.size() < 20);
        QQuickItem* view = View(item);
        // The controller computes x and right edge itself, and they must agree with the rounded
        // view geometry at any scale and label state.
        QCOMPARE(item.GetX(), qRound(view->x()));
        QCOMPARE(item.GetRightEdge(), qRound(view->x()) + qRound(view->width()));
    }

    // A pooled item starts without a view; the one it is given shows its values
    // and reports to it, and once given back reports nothing more to it.
    void pooledItemGetsAndGivesBackItsView()
    {
        TimelineViewPool pool;
        CL::Cut cut(0, 100, "B1", 0);
        // Passing a pool makes the controller start with no view until ShowView.
        TimeRegionController region(&cut, true, 100, 40, 0, engine.get(), row, &pool);
        QVERIFY(!region.HasView());
        emit region.SetViewScale(2.0);
        region.SetSelected(true);
        region.ShowView();
        QQuickItem* view = View(region);
        QVERIFY(view);
        // Scale and selection set before the view existed are applied when it shows: 100×2 = 200
        // and 40×2 = 80.
        QCOMPARE(view->x(), 200.0);
        QCOMPARE(view->width(), 80.0);
        QVERIFY(view->property("selected").toBool());
        QSignalSpy selected(&region, &MivoEventController::SelectedSignal);
        // Invoking the view's clicked signal emits it directly, standing in for a mouse click.
        QMetaObject::invokeMethod(view, "clicked");
        QCOMPARE(selected.count(), 1);

        region.ReleaseView();
        QVERIFY(!region.HasView());
        // The released view object stays alive and hidden, so the test can still use it.
        QVERIFY(!view->isVisible());
        QMetaObject::invokeMethod(view, "clicked");
        QCOMPARE(selected.count(), 1);
        emit region.SetViewScale(1.0);
        // A scale change after release no longer reaches the old view, which keeps x 200.
        QCOMPARE(view->x(), 200.0);

        // Made again, from the pool: the same view, at the new scale.
        region.ShowView();
        // The same view comes back at the new scale, 100×1 = 100, but the earlier selection does
        // not carry over into this second showing.
        QCOMPARE(View(region), view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->x(), 100.0);
        QVERIFY(!region.IsSelected());
        QVERIFY(!view->property("selected").toBool());
    }

    void nonEditableMarkerIgnoresClicksButNotDoubleClicks()
    {
        CL::Marker marker(2500, "E1", "Verse");
        TimeLineMarkerController item(&marker, false, "Verse", 100, engine.get(), row);
        QSignalSpy selected(&item, &MivoEventController::SelectedSignal);
        QSignalSpy doubled(&item, &MivoEventController::DoubleClickedSignal);
        const QPoint at = CentreOf(View(item));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, at);
        // A plain click on a non-editable marker selects nothing, while a double click is still
        // reported.
        QCOMPARE(selected.count(), 0);
        QTest::mouseDClick(window.get(), Qt::LeftButton, {}, at);
        QCOMPARE(doubled.count(), 1);
    }

    void markerDragReportsUnits()
    {
        CL::Marker marker(2500, "E1", "Verse");
        TimeLineMarkerController item(&marker, true, "Verse", 100, engine.get(), row);
        QSignalSpy dragged(&item, &MivoEventController::DraggedSignal);
        const int width = qRound(View(item)->width());
        Drag(window.get(), CentreOf(View(item)), 40);
        QCOMPARE(dragged.count(), 1);
        // At scale 1 the 40 px drag is 40 units: start 100 + 40 = 140, and the end adds the view's
        // width read before the drag; neither edge flag is set, since the whole marker moves.
        QCOMPARE(dragged.at(0).at(1).toInt(), 140);
        QCOMPARE(dragged.at(0).at(2).toInt(), 140 + width);
        QCOMPARE(dragged.at(0).at(3).toBool(), false);
        QCOMPARE(dragged.at(0).at(4).toBool(), false);
    }

    void glyphWithOscOffIsFaintAndIgnoresDoubleClicks()
    {
        CL::Marker cue(2500, "S1", "/go");
        TimeLineGlyphController on(
            &cue, true, 100, engine.get(), row, QStringLiteral("qrc:/images/lan.svg"), true);
        TimeLineGlyphController off(&cue, true, 300, engine.get(), row, QString(), false);
        // The glyph view sits 10 left of the given x of 100.
        QCOMPARE(View(on)->x(), 90.0);
        QCOMPARE(View(on)->property("glyphPath").toUrl(), QUrl(QStringLiteral("qrc:/images/lan.svg")));
        // With the last argument false and an empty path, the view shows qrc:/images/sfx.svg.
        QCOMPARE(View(off)->property("glyphPath").toUrl(), QUrl(QStringLiteral("qrc:/images/sfx.svg")));
        QSignalSpy onDoubled(&on, &MivoEventController::DoubleClickedSignal);
        QSignalSpy offDoubled(&off, &MivoEventController::DoubleClickedSignal);
        QTest::mouseDClick(window.get(), Qt::LeftButton, {}, CentreOf(View(on)));
        QTest::mouseDClick(window.get(), Qt::LeftButton, {}, CentreOf(View(off)));
        QCOMPARE(onDoubled.count(), 1);
        QCOMPARE(offDoubled.count(), 0);
        auto* picture = View(off)->childItems().value(0);
        QVERIFY(picture);
        // The off glyph's picture, its first child, is drawn at opacity 0.3.
        QCOMPARE(picture->opacity(), 0.3);
    }

    void caesuraDragAndDoubleClick()
    {
        CL::Marker event(2500, "N1", "");
        TimeLineCaesuraController item(&event, true, 100, engine.get(), row);
        item.SetViewScale(2.0);
        // A caesura scales like the others: 100×2 = 200.
        QCOMPARE(View(item)->x(), 200.0);
        QSignalSpy doubled(&item, &MivoEventController::DoubleClickedSignal);
        QSignalSpy dragged(&item, &MivoEventController::DraggedSignal);
        QTest::mouseDClick(window.get(), Qt::LeftButton, {}, CentreOf(View(item)));
        QCOMPARE(doubled.count(), 1);
        Drag(window.get(), CentreOf(View(item)), 40);
        QCOMPARE(dragged.count(), 1);
        // The 40 px drag at scale 2 is 20 units, so the reported start is 120.
        QCOMPARE(dragged.at(0).at(1).toInt(), 120);
    }

private:
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    // Owned by the window's content item and replaced by each init.
    QQuickItem* row = nullptr;
};

QTEST_MAIN(TimelineItemsTest)
#include "tst_timeline_items.moc"
