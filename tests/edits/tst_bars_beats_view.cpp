// The timeline's bar and beat lines in the timeline view's bar area, offscreen.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "BarController.h"
#include "BarsBeatsEventSequence.h"
#include "BarsBeatsViewController.h"

// Imports the two statically linked QML plugins so the engine can resolve TimeLine.qml from the
// qrc tree along with its imports.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using namespace mivo::qt;

namespace {

using Grid = BarsBeatsViewController::SongGrid;

// Entries: (tick, bar label, beat number).
std::shared_ptr<BarsBeatsEventSequence> Sequence(
    std::vector<std::tuple<std::uint32_t, const char*, int>> list)
{
    // Entries are passed on in the order listed; every test lists them by rising tick.
    std::vector<TL::BarsBeats> entries;
    for (const auto& [tick, bar, beat] : list) {
        entries.emplace_back(tick, bar, beat);
    }
    return std::make_shared<BarsBeatsEventSequence>(std::move(entries));
}

// The QML item behind a line; the helpers below read its properties.
QObject* View(const BarController& line)
{
    return line.GetQmlObject();
}

bool Visible(const BarController& line)
{
    return View(line)->property("visible").toBool();
}

bool LabelShown(const BarController& line)
{
    return View(line)->property("showLabel").toBool();
}

} // namespace

class BarsBeatsViewTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before each test function and each data row, so every row starts from a
    // new engine, window and timeline.
    void init()
    {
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
        // Set before the bars region is read and the controller is built over it.
        timeline->setProperty("baseWidth", 4000);
        bars = timeline->property("barsRegion").value<QObject*>();
        QVERIFY(bars);
        // The 25.0 acts as ticks per pixel in these tests: a length of 10000 puts the end line at
        // x 400, and a beat at tick 960 sits at x 38.
        view = std::make_unique<BarsBeatsViewController>(bars, engine.get(), 25.0, nullptr, false);
    }

    void cleanup()
    {
        // The controller goes first because it works on the bars region inside the timeline; the
        // timeline goes before the window whose content item it is parented to, and the engine
        // goes last.
        view.reset();
        timeline.reset();
        window.reset();
        engine.reset();
    }

    // The right edge of bar "1" at tick 0, in pixels at scale 1.
    int FirstBarRightEdge()
    {
        // A grid of one bar at tick 0 yields bar 1's line plus the end line; the tests place their
        // next line gap pixels past the right edge read here.
        Grid grid;
        grid.length = 100000;
        grid.barsBeats = Sequence({ { 0, "1", 1 } });
        view->Rebuild(grid);
        return view->GetLines().front()->GetRightEdge();
    }

    void barNeedsMoreThanTwentyPixels_data()
    {
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("shown");
        QTest::newRow("20 px: hidden") << 20 << false;
        QTest::newRow("21 px: shown") << 21 << true;
    }

    void barNeedsMoreThanTwentyPixels()
    {
        QFETCH(int, gap);
        QFETCH(bool, shown);
        const int edge = FirstBarRightEdge();
        // With an edge of 30 and a gap of 21, the second bar goes to tick (30 + 21) * 25 = 1275,
        // that is x 51.
        const std::uint32_t second = static_cast<std::uint32_t>((edge + gap) * 25);
        Grid grid;
        grid.length = 100000;
        grid.barsBeats = Sequence({ { 0, "1", 1 }, { second, "2", 1 }, { 50000, "3", 1 } });
        view->Rebuild(grid);
        const auto& lines = view->GetLines();
        // The end line for length 100000 stands at x 4000, after bar 3 at tick 50000 (x 2000).
        QCOMPARE(lines.size(), std::size_t(4)); // three bars and the end line
        QCOMPARE(lines[1]->GetX(), edge + gap);
        QCOMPARE(Visible(*lines[1]), shown);
        // The crowded bar is hidden, never the bar it crowds.
        QVERIFY(Visible(*lines[0]));
    }

    void beatNeedsMoreThanFourPixels_data()
    {
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("labelShown");
        QTest::newRow("4 px: label hidden") << 4 << false;
        QTest::newRow("5 px: label shown") << 5 << true;
    }

    // A crowded beat loses its label but keeps its line at scale 1; every beat
    // label of its bar goes with it.
    void beatNeedsMoreThanFourPixels()
    {
        QFETCH(int, gap);
        QFETCH(bool, labelShown);
        // Beat 2 of bar 1 goes gap pixels past bar 1's right edge; beat 3 at tick 10000 sits at x
        // 400, far from both neighbours.
        const std::uint32_t beat2 = static_cast<std::uint32_t>((FirstBarRightEdge() + gap) * 25);
        Grid grid;
        grid.length = 100000;
        grid.barsBeats = Sequence({ { 0, "1", 1 }, { beat2, "1", 2 }, { 10000, "1", 3 }, { 50000, "2", 1 } });
        view->Rebuild(grid);
        const auto& lines = view->GetLines();
        // Bar 1, beats 2 and 3, bar 2 and the end line.
        QCOMPARE(lines.size(), std::size_t(5));
        QVERIFY(!lines[1]->IsBar());
        QCOMPARE(LabelShown(*lines[1]), labelShown);
        QVERIFY(Visible(*lines[1]));
        // Beat 3 has room of its own, yet its label goes or stays with beat 2's.
        QCOMPARE(LabelShown(*lines[2]), labelShown);
        QVERIFY(Visible(*lines[2]));

        // Below scale 1.0 beat lines go.
        view->SetViewScale(0.5, true);
        QVERIFY(!Visible(*lines[1]));
        QVERIFY(!Visible(*lines[2]));
        QVERIFY(Visible(*lines[0]));
    }

    void endLineIsAlwaysShownAndPushesOutTheLineBefore()
    {
        Grid grid;
        // Bar 2 at tick 9900 falls at x 396, only 4 pixels before the end line at 10000 / 25 =
        // 400.
        grid.length = 10000;
        grid.barsBeats = Sequence({ { 0, "1", 1 }, { 9900, "2", 1 }, { 10000, "3", 1 }, { 10500, "3", 2 } });
        view->Rebuild(grid);
        const auto& lines = view->GetLines();
        // Bar 3 and its beat lie at or after the song's length: no line.
        QCOMPARE(lines.size(), std::size_t(3));
        const BarController& end = *lines.back();
        QCOMPARE(end.GetX(), 400);
        QVERIFY(View(end)->property("isEndBar").toBool());
        QVERIFY(Visible(end));
        // Bar 2 at x 396 is pushed out by the end line.
        QVERIFY(!Visible(*lines[1]));
        // Each line lies under the one before it.
        QCOMPARE(qobject_cast<QQuickItem*>(View(*lines[0]))->z(), 0.0);
        QCOMPARE(qobject_cast<QQuickItem*>(View(*lines[1]))->z(), -1.0);
        QCOMPARE(qobject_cast<QQuickItem*>(View(end))->z(), -2.0);
    }

    // The lines stand while the grid does (every edit clears the timeline); a new
    // grid or length makes them again.
    void linesStandWhileTheGridDoes()
    {
        Grid grid;
        grid.length = 10000;
        grid.barsBeats = Sequence({ { 0, "1", 1 }, { 480, "1", 2 }, { 1920, "2", 1 } });
        view->Rebuild(grid);
        const BarController* first = view->GetLines().front().get();
        // Rebuilding with the very same grid keeps the line objects.
        view->Rebuild(grid);
        QCOMPARE(view->GetLines().front().get(), first);

        Grid longer = grid;
        longer.length = 12000;
        // Only the length differs here, and the lines are still made anew.
        view->Rebuild(longer);
        QVERIFY(view->GetLines().front().get() != first);
        first = view->GetLines().front().get();

        Grid regridded = longer;
        // A new sequence holding the same entries also makes new lines.
        regridded.barsBeats = Sequence({ { 0, "1", 1 }, { 480, "1", 2 }, { 1920, "2", 1 } });
        view->Rebuild(regridded);
        QVERIFY(view->GetLines().front().get() != first);
        // The end line for length 12000 stands at 12000 / 25 = 480.
        QCOMPARE(view->GetLines().back()->GetX(), 480);
    }

    void pickupBeatsHangUnderAnUnknownBar()
    {
        Grid grid;
        grid.length = 100000;
        // Bar "0" holds the pickup beats 3 and 4 ahead of bar 1 at tick 1920.
        grid.barsBeats = Sequence({ { 0, "0", 3 }, { 960, "0", 4 }, { 1920, "1", 1 } });
        view->Rebuild(grid);
        const auto& lines = view->GetLines();
        // The first pickup beat stands on the unknown bar's line.
        QCOMPARE(lines.size(), std::size_t(4));
        // Bar "0" is labelled "Unk"; the end line is the fourth line.
        QCOMPARE(lines[0]->GetLabel(), std::string("Unk"));
        QVERIFY(lines[0]->IsBar());
        QCOMPARE(lines[1]->GetLabel(), std::string("4"));
        // 960 / 25 truncates to 38 pixels.
        QCOMPARE(lines[1]->GetX(), 960 / 25);
        QCOMPARE(lines[2]->GetLabel(), std::string("1"));
    }

    void audioBoxesAroundTheSong()
    {
        Grid grid;
        grid.length = 10000;
        grid.barsBeats = Sequence({ { 0, "1", 1 } });
        // With the end line at 400 px, audio ending at tick 7500 (x 300) leaves an out box from
        // 300 to 400, 100 wide.
        grid.audioEnd = 7500;
        grid.startTick = 500;
        view->Rebuild(grid);
        QCOMPARE(bars->property("audioFadeRegionWidth").toInt(), 0);
        QCOMPARE(bars->property("audioOutRegionWidth").toInt(), 100);
        QCOMPARE(bars->property("audioOutRegionPos").toInt(), 300);
        // A start tick of 500 gives an in box 500 / 25 = 20 pixels wide from x 0.
        QCOMPARE(bars->property("audioInRegionWidth").toInt(), 20);
        QCOMPARE(bars->property("audioInRegionPos").toInt(), 0);

        // Audio ending at the song's end: no out box.
        grid.audioEnd = 10000;
        view->Rebuild(grid);
        QCOMPARE(bars->property("audioOutRegionWidth").toInt(), 0);
        QCOMPARE(bars->property("audioFadeRegionWidth").toInt(), 0);
    }

    void zoomingOutFadesBeatLines()
    {
        Grid grid;
        grid.length = 100000;
        grid.barsBeats = Sequence({ { 0, "1", 1 }, { 2000, "1", 2 }, { 4000, "2", 1 } });
        view->Rebuild(grid);
        const BarController& beat = *view->GetLines()[1];
        QVERIFY(Visible(beat));
        view->SetViewScale(0.5, false);
        // With false the beat line fades out over time, so visibility is polled for up to 5000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!Visible(beat), 5000);
        view->SetViewScale(1.0, false);
        QTRY_VERIFY_WITH_TIMEOUT(Visible(beat), 5000);
    }

private:
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> timeline;
    // Belongs to the timeline's QML tree and is gone once the timeline is reset.
    QObject* bars = nullptr;
    std::unique_ptr<BarsBeatsViewController> view;
};

// QTEST_MAIN makes the application object and runs every private slot; the moc include is needed
// because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(BarsBeatsViewTest)
#include "tst_bars_beats_view.moc"
