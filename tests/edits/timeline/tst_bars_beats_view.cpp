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

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using namespace mivo::qt;

namespace {

using Grid = BarsBeatsViewController::SongGrid;

// Entries: (tick, bar label, beat number).
std::shared_ptr<BarsBeatsEventSequence> Sequence(
    std::vector<std::tuple<std::uint32_t, const char*, int>> list)
{
    std::vector<TL::BarsBeats> entries;
    for (const auto& [tick, bar, beat] : list) {
        entries.emplace_back(tick, bar, beat);
    }
    return std::make_shared<BarsBeatsEventSequence>(std::move(entries));
}

QObject* View(const BarController& line)
{
    return line.GetQmlObject();
}

// Drawn: a line that shows has a view here (no range limits them), and a hidden
// one either none or a hidden one.
bool Visible(const BarController& line)
{
    const QObject* view = View(line);
    const bool drawn = view != nullptr && view->property("visible").toBool();
    return drawn && line.IsVisible();
}

bool LabelShown(const BarController& line)
{
    if (const QObject* view = View(line)) {
        if (view->property("showLabel").toBool() != line.IsLabelShown()) {
            qWarning("the line's view and the line disagree on the label");
            return !line.IsLabelShown();
        }
    }
    return line.IsLabelShown();
}

QQuickItem* Item(const BarController& line)
{
    return qobject_cast<QQuickItem*>(View(line));
}

} // namespace

class BarsBeatsViewTest : public QObject {
    Q_OBJECT

private slots:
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
        timeline->setProperty("baseWidth", 4000);
        bars = timeline->property("barsRegion").value<QObject*>();
        QVERIFY(bars);
        view = std::make_unique<BarsBeatsViewController>(bars, engine.get(), 25.0, nullptr, false);
    }

    void cleanup()
    {
        view.reset();
        timeline.reset();
        window.reset();
        engine.reset();
    }

    // The right edge of bar "1" at tick 0, in pixels at scale 1.
    int FirstBarRightEdge()
    {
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
        const std::uint32_t second = static_cast<std::uint32_t>((edge + gap) * 25);
        Grid grid;
        grid.length = 100000;
        grid.barsBeats = Sequence({ { 0, "1", 1 }, { second, "2", 1 }, { 50000, "3", 1 } });
        view->Rebuild(grid);
        const auto& lines = view->GetLines();
        QCOMPARE(lines.size(), std::size_t(4)); // three bars and the end line
        QCOMPARE(lines[1]->GetX(), edge + gap);
        QCOMPARE(Visible(*lines[1]), shown);
        QVERIFY(Visible(*lines[0]));
    }

    void beatLabelsNeedTwoPixelsBetweenThem_data()
    {
        QTest::addColumn<int>("space");
        QTest::addColumn<bool>("labelShown");
        QTest::newRow("1 px: label hidden") << 1 << false;
        QTest::newRow("2 px: label shown") << 2 << true;
    }

    // A beat whose label would start less than two pixels after the last label
    // (a label stands three pixels right of its line; a line's right edge lies a
    // pixel past its label) loses its label but keeps its line at scale 1; a beat
    // crowded by a beat takes every beat label of its bar with it.
    void beatLabelsNeedTwoPixelsBetweenThem()
    {
        QFETCH(int, space);
        QFETCH(bool, labelShown);
        Grid grid;
        grid.length = 100000;
        grid.barsBeats = Sequence({ { 0, "1", 1 }, { 10000, "1", 2 }, { 50000, "2", 1 } });
        view->Rebuild(grid);
        const int labelEnd = view->GetLines()[1]->GetRightEdge() - 1;
        const auto beat3 = static_cast<std::uint32_t>((labelEnd - 3 + space) * 25);
        grid.barsBeats = Sequence(
            { { 0, "1", 1 }, { 10000, "1", 2 }, { beat3, "1", 3 }, { 20000, "1", 4 }, { 50000, "2", 1 } });
        view->Rebuild(grid);
        const auto& lines = view->GetLines();
        QCOMPARE(lines.size(), std::size_t(6));
        QVERIFY(!lines[2]->IsBar());
        for (std::size_t beat = 1; beat <= 3; ++beat) {
            QCOMPARE(LabelShown(*lines[beat]), labelShown);
            QVERIFY(Visible(*lines[beat]));
        }

        // Below scale 1.0 beat lines go.
        view->SetViewScale(0.5, true);
        QVERIFY(!Visible(*lines[1]));
        QVERIFY(!Visible(*lines[2]));
        QVERIFY(Visible(*lines[0]));
    }

    // At scale 1 a bar of 4/4 at 480 ticks a quarter has 19 pixels a beat, a bar of
    // 6/8 has 9: bar numbers of two digits and eighth-note beats keep every beat
    // label.
    void beatLabelsOfWideBarsAndShortBeats_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("beats");
        QTest::addColumn<int>("beatTicks");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bar 9 of 4/4") << "9" << 4 << 480 << "234";
        QTest::newRow("bar 10 of 4/4") << "10" << 4 << 480 << "234";
        QTest::newRow("bar 1 of 6/8") << "1" << 6 << 240 << "23456";
    }

    void beatLabelsOfWideBarsAndShortBeats()
    {
        QFETCH(QString, bar);
        QFETCH(int, beats);
        QFETCH(int, beatTicks);
        QFETCH(QString, shown);
        const std::string label = bar.toStdString();
        std::vector<std::tuple<std::uint32_t, const char*, int>> entries;
        for (int beat = 1; beat <= beats; ++beat) {
            entries.emplace_back(static_cast<std::uint32_t>((beat - 1) * beatTicks), label.c_str(), beat);
        }
        entries.emplace_back(50000, "next", 1);
        Grid grid;
        grid.length = 100000;
        grid.barsBeats = Sequence(entries);
        view->Rebuild(grid);
        QString labelled;
        for (const auto& line : view->GetLines()) {
            if (!line->IsBar() && LabelShown(*line)) {
                labelled += QString::fromStdString(line->GetLabel());
            }
        }
        QCOMPARE(labelled, shown);
    }

    // A bar number wide enough to cover its first beat's label hides only that
    // label: the bar's other beats keep theirs.
    void wideBarNumberHidesOnlyTheBeatItCovers()
    {
        Grid grid;
        grid.length = 100000;
        grid.barsBeats = Sequence({ { 0, "12345678", 1 } });
        view->Rebuild(grid);
        const int edge = view->GetLines().front()->GetRightEdge();
        const auto at = [](int pixel) { return static_cast<std::uint32_t>(pixel * 25); };
        grid.barsBeats = Sequence({ { 0, "12345678", 1 }, { at(1), "12345678", 2 },
            { at(edge + 10), "12345678", 3 }, { at(edge + 40), "12345678", 4 }, { 50000, "9", 1 } });
        view->Rebuild(grid);
        const auto& lines = view->GetLines();
        QCOMPARE(lines.size(), std::size_t(6));
        QVERIFY(!LabelShown(*lines[1]));
        QVERIFY(LabelShown(*lines[2]));
        QVERIFY(LabelShown(*lines[3]));
    }

    void endLineIsAlwaysShownAndPushesOutTheLineBefore()
    {
        Grid grid;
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
        QVERIFY(!Visible(*lines[1]));
        // A hidden line needs no view.
        QVERIFY(!lines[1]->HasView());
        // Each line lies under the one before it.
        QCOMPARE(Item(*lines[0])->z(), 0.0);
        QCOMPARE(Item(end)->z(), -2.0);
        // Shown again (a zoom in making room), the hidden line gets its view,
        // under the one before it.
        view->SetViewScale(10.0, true);
        QVERIFY(Visible(*lines[1]));
        QCOMPARE(Item(*lines[1])->z(), -1.0);
    }

    // Only lines that show within the range given have views. Moving the range
    // gives views to the lines coming into it, from those leaving it: a view used
    // again shows its new line as a new view would.
    void viewsOnlyForLinesWithinTheRange()
    {
        // Ten bars of 1920 ticks: 76.8 units each; the end line at unit 768.
        std::vector<std::tuple<std::uint32_t, const char*, int>> entries;
        static const char* const names[] = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" };
        for (std::uint32_t bar = 0; bar < 10; ++bar) {
            entries.emplace_back(bar * 1920, names[bar], 1);
        }
        Grid grid;
        grid.length = 19200;
        grid.barsBeats = Sequence(entries);
        view->ShowRange(0, 100);
        view->Rebuild(grid);
        const auto& lines = view->GetLines();
        QCOMPARE(lines.size(), std::size_t(11));
        QVERIFY(lines[0]->HasView());
        QVERIFY(lines[1]->HasView());
        QVERIFY(!lines[2]->HasView());
        const BarController& end = *lines.back();
        QVERIFY(!end.HasView());
        QObject* first = View(*lines[0]);
        QObject* second = View(*lines[1]);

        view->ShowRange(720, 800);
        QVERIFY(!lines[0]->HasView());
        QVERIFY(!lines[1]->HasView());
        QVERIFY(!lines[9]->HasView());
        QVERIFY(end.HasView());
        QVERIFY(View(end) == first || View(end) == second);
        QVERIFY(Visible(end));
        QCOMPARE(Item(end)->x(), 768.0);
        QCOMPARE(Item(end)->property("barLabel").toString(), QString());
        QVERIFY(Item(end)->property("isEndBar").toBool());
        QCOMPARE(Item(end)->z(), -10.0);

        // Back: the end line's view serves bar 1, without the end mark.
        view->ShowRange(0, 100);
        QVERIFY(!end.HasView());
        QVERIFY(Visible(*lines[0]));
        QCOMPARE(Item(*lines[0])->property("barLabel").toString(), QStringLiteral("1"));
        QVERIFY(!Item(*lines[0])->property("isEndBar").toBool());
        QCOMPARE(Item(*lines[0])->x(), 0.0);
        QCOMPARE(Item(*lines[0])->z(), 0.0);
        view->SetViewScale(2.0, true);
        QCOMPARE(Item(*lines[1])->x(), 2.0 * 76);
    }

    // Where a line stands and how wide it is, as the label placing reads them,
    // are the view's own x and width, view or not.
    void layoutWithoutAViewIsTheViews_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("scale");
        QTest::newRow("one digit") << "3" << 1.0;
        QTest::newRow("two digits, zoomed") << "12" << 2.7;
        QTest::newRow("three digits, zoomed out") << "128" << 0.35;
        QTest::newRow("no label") << "" << 1.3;
    }

    void layoutWithoutAViewIsTheViews()
    {
        QFETCH(QString, label);
        QFETCH(double, scale);
        BarController line(label.toStdString(), 77, true, scale, engine.get(), bars);
        QQuickItem* item = Item(line);
        QVERIFY(item);
        QCOMPARE(line.GetX(), qRound(item->x()));
        QCOMPARE(line.GetRightEdge(), qRound(item->x()) + qRound(item->width()));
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
        view->Rebuild(grid);
        QCOMPARE(view->GetLines().front().get(), first);

        Grid longer = grid;
        longer.length = 12000;
        view->Rebuild(longer);
        QVERIFY(view->GetLines().front().get() != first);
        first = view->GetLines().front().get();

        Grid regridded = longer;
        regridded.barsBeats = Sequence({ { 0, "1", 1 }, { 480, "1", 2 }, { 1920, "2", 1 } });
        view->Rebuild(regridded);
        QVERIFY(view->GetLines().front().get() != first);
        QCOMPARE(view->GetLines().back()->GetX(), 480);
    }

    void pickupBeatsHangUnderThePickupBar()
    {
        Grid grid;
        grid.length = 100000;
        grid.barsBeats = Sequence({ { 0, "0", 3 }, { 960, "0", 4 }, { 1920, "1", 1 } });
        view->Rebuild(grid);
        const auto& lines = view->GetLines();
        // The first pickup beat stands on the pickup bar's line.
        QCOMPARE(lines.size(), std::size_t(4));
        QCOMPARE(lines[0]->GetLabel(), std::string("0"));
        QVERIFY(lines[0]->IsBar());
        QCOMPARE(lines[1]->GetLabel(), std::string("4"));
        QCOMPARE(lines[1]->GetX(), 960 / 25);
        QCOMPARE(lines[2]->GetLabel(), std::string("1"));
    }

    // A one-beat pickup in 3/4: bar 1 comes 19 pixels after the pickup bar's line
    // and keeps its line and number; zoomed in, both show.
    void barOneCrowdingAPickupPushesItOut()
    {
        Grid grid;
        grid.length = 100000;
        grid.barsBeats = Sequence(
            { { 0, "0", 3 }, { 480, "1", 1 }, { 960, "1", 2 }, { 1440, "1", 3 }, { 1920, "2", 1 } });
        view->Rebuild(grid);
        const auto& lines = view->GetLines();
        QCOMPARE(lines.size(), std::size_t(6));
        QCOMPARE(lines[1]->GetLabel(), std::string("1"));
        QVERIFY(Visible(*lines[1]));
        QVERIFY(LabelShown(*lines[1]));
        QVERIFY(!Visible(*lines[0]));

        view->SetViewScale(3.0, true);
        QVERIFY(Visible(*lines[0]));
        QVERIFY(Visible(*lines[1]));
    }

    void audioBoxesAroundTheSong()
    {
        Grid grid;
        grid.length = 10000;
        grid.barsBeats = Sequence({ { 0, "1", 1 } });
        grid.audioEnd = 7500;
        grid.startTick = 500;
        view->Rebuild(grid);
        QCOMPARE(bars->property("audioFadeRegionWidth").toInt(), 0);
        QCOMPARE(bars->property("audioOutRegionWidth").toInt(), 100);
        QCOMPARE(bars->property("audioOutRegionPos").toInt(), 300);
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
        QTRY_VERIFY_WITH_TIMEOUT(!Visible(beat), 5000);
        view->SetViewScale(1.0, false);
        QTRY_VERIFY_WITH_TIMEOUT(Visible(beat), 5000);
    }

private:
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> timeline;
    QObject* bars = nullptr;
    std::unique_ptr<BarsBeatsViewController> view;
};

QTEST_MAIN(BarsBeatsViewTest)
#include "tst_bars_beats_view.moc"
