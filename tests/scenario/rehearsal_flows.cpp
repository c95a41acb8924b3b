// A second pass through the window as a rehearsal uses it: the menu's Advance,
// marker and bar steps, undo across songs, the timeline's range, the tools
// opened at the playhead, the lists' texts and every picture a window names.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "EditToolController.h"

#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Fermata.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_player_core/Interface.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

#include <map>

using scenario::Rig;

namespace {

// Adds edits to the song shown, as a saved changelog would hold them.
void AddEdits(Rig& rig, std::vector<std::shared_ptr<cmn::MivoEvent>> edits)
{
    Interface& player = rig.Player();
    CL::Editor* editor = player.GetChangeLogEditor();
    editor->SelectSongLogForEditing(player.GetCurrentSongNumber());
    for (const auto& edit : edits) {
        editor->AddEvent(*edit);
    }
    player.LoadNewChangeLog();
    rig.Settle();
}

// Every picture below `root` that names a source and did not load.
QStringList BrokenImages(QObject* root)
{
    constexpr int kReady = 1; // QQuickImageBase::Ready
    QStringList broken;
    for (QQuickItem* item : root->findChildren<QQuickItem*>()) {
        const QUrl source = item->inherits("QQuickImageBase") ? item->property("source").toUrl() : QUrl();
        if (!source.isEmpty() && item->property("status").toInt() != kReady) {
            broken << source.toString();
        }
    }
    return broken;
}

// Mean brightness (0-255) of what the window draws in `area` (scene pixels).
double Brightness(QQuickWindow* window, const QRectF& area)
{
    const QImage shot = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    const qreal scale = window->devicePixelRatio();
    const QRect pixels
        = QRectF(area.topLeft() * scale, area.size() * scale).toRect().intersected(shot.rect());
    double sum = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            sum += qGray(shot.pixel(x, y));
        }
    }
    return pixels.isEmpty() ? 0.0 : sum / (static_cast<double>(pixels.width()) * pixels.height());
}

} // namespace

// Edit > Select All chooses the whole song, and the choice can be seen on the
// timeline's dark rows.
SCENARIO_FLOW(selectAllFromTheMenuShowsOnTheTimeline)
{
    Rig rig;
    auto* timeline = qobject_cast<QQuickItem*>(rig.Shown("timelineControl").value<QObject*>());
    QVERIFY(timeline != nullptr);
    QVERIFY(rig.Trigger("selectAllAction"));
    QVERIFY(timeline->property("selectionActive").toBool());
    auto* range = rig.Find(timeline, QStringLiteral("selectionRange"));
    QVERIFY(range != nullptr);
    // What the range covers of the timeline in view, with and without it.
    const QRectF area
        = range->mapRectToScene(QRectF(0, 0, range->width(), range->height()))
              .intersected(timeline->mapRectToScene(QRectF(0, 0, timeline->width(), timeline->height())));
    QVERIFY(area.width() > timeline->width() / 2);
    auto* window = timeline->window();
    const double selected = Brightness(window, area);
    range->setVisible(false);
    const double plain = Brightness(window, area);
    range->setVisible(true);
    QVERIFY2(selected - plain >= 25.0,
        qPrintable(QStringLiteral("brightness %1 with the range, %2 without").arg(selected).arg(plain)));
}

// Each picture of the main window and of every tool window loads, the click
// tool's note values among them (its list drawn open).
SCENARIO_FLOW(everyPictureAWindowNamesLoads)
{
    Rig rig;
    QTRY_VERIFY2(BrokenImages(rig.Window()).isEmpty(), qPrintable(BrokenImages(rig.Window()).join(' ')));
    const int at = static_cast<int>(rig.SongStartTick());
    for (const char* tool :
        { "ClickTool", "CutTool", "RepeatTool", "SkipTool", "TempoTool", "TransposeTool", "VampTool" }) {
        const QByteArray signal = QByteArray(tool).replace("Tool", "").toLower() + "ButtonPressed";
        QByteArray name = signal;
        name[0] = static_cast<char>(QChar::toLower(name[0]));
        QVERIFY(QMetaObject::invokeMethod(rig.Window(), name.constData(), Q_ARG(int, at), Q_ARG(int, at)));
        QObject* window = rig.Tool(QString::fromLatin1(tool))->GetQmlObject();
        if (QByteArray(tool) == "ClickTool") {
            QObject* popup = window->findChild<QObject*>(QStringLiteral("clickInput"));
            QVERIFY(popup != nullptr);
            QObject* control = popup->property("comboControl").value<QObject*>();
            QVERIFY(QMetaObject::invokeMethod(control->property("popup").value<QObject*>(), "open"));
        }
        QTRY_VERIFY2(BrokenImages(window).isEmpty(),
            qPrintable(QString::fromLatin1(tool) + ": " + BrokenImages(window).join(' ')));
        qobject_cast<QQuickWindow*>(window)->close();
        QCoreApplication::processEvents();
    }
}

// The click window's resolution shows its note also where Qt draws with its
// software renderer (no shader effects; the program chooses it where OpenGL is
// drawn in software), as the tests run.
SCENARIO_FLOW(theClickResolutionShowsItsNote)
{
    Rig rig;
    const int at = static_cast<int>(rig.SongStartTick());
    QVERIFY(QMetaObject::invokeMethod(rig.Window(), "clickButtonPressed", Q_ARG(int, at), Q_ARG(int, at)));
    QObject* window = rig.Tool(QStringLiteral("ClickTool"))->GetQmlObject();
    QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(window)));
    auto* field = rig.Find(window, QStringLiteral("fieldIcon"));
    QVERIFY(field != nullptr);
    QTRY_VERIFY(field->isVisible());
    if (qobject_cast<QQuickWindow*>(window)->rendererInterface()->graphicsApi()
        == QSGRendererInterface::Software) {
        auto* picture = rig.Find(field, QStringLiteral("notePicture"));
        QVERIFY(picture != nullptr);
        QVERIFY2(picture->isVisible(), "the note picture is drawn only through an effect the renderer lacks");
    }
    qobject_cast<QQuickWindow*>(window)->close();
}

// Inside a skip, the menu's Advance (the Right Arrow) goes to the skip's end,
// as the toolbar's button does.
SCENARIO_FLOW(advanceFromTheMenuLeavesASkip)
{
    Rig rig;
    QVERIFY(rig.ChooseSong(QStringLiteral("2A")));
    const unsigned skipStart = rig.TickOf(QStringLiteral("2"), 1);
    const unsigned skipEnd = rig.TickOf(QStringLiteral("7"), 1);
    AddEdits(rig, { std::make_shared<CL::Fermata>(skipStart, skipEnd, "SKIP2", 0) });
    QVERIFY(rig.Press("playButton"));
    QVERIFY(rig.AdvanceSeconds(3.0)); // bar 2, beat 3
    QVERIFY(rig.PlayerTick() > skipStart && rig.PlayerTick() < skipEnd);
    QVERIFY(rig.Trigger("advanceAction"));
    QVERIFY(rig.AdvanceSeconds(1.0));
    QVERIFY2(rig.PlayerTick() >= skipEnd, qPrintable(rig.ShownBarBeat()));
    QVERIFY(rig.Player().GetIsPlaying());
}

// Standing on a marker, Previous Marker goes to the one before; Previous Bar
// goes back a bar, over a cut; Next Bar does not land inside a cut. Song 1
// cuts bar 5.
SCENARIO_FLOW(previousMarkerAndBarGoBackAndNextBarSkipsACut)
{
    Rig rig;
    const unsigned verse = rig.TickOf(QStringLiteral("2"), 1);
    const unsigned six = rig.TickOf(QStringLiteral("6"), 1);
    AddEdits(rig, { std::make_shared<CL::Marker>(six, "MARKER6", "Chorus") });
    rig.Player().Seek(six);
    rig.Settle();
    QVERIFY(rig.Trigger("previousMarkerAction"));
    QCOMPARE(rig.ShownBarBeat(), rig.BarBeatAt(verse));
    QVERIFY(rig.Trigger("previousMarkerAction"));
    QCOMPARE(rig.PlayerTick(), rig.SongStartTick());

    rig.Player().Seek(six);
    rig.Settle();
    QVERIFY(rig.Trigger("previousBarAction"));
    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("4|1"));
    QVERIFY(rig.Trigger("previousBarAction"));
    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("3|1"));
    rig.Player().Seek(rig.TickOf(QStringLiteral("4"), 2));
    rig.Settle();
    QVERIFY(rig.Trigger("nextBarAction"));
    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("6|1"));
}

// A cut made in song 1, then song 2 chosen: Undo brings song 1 back up, with
// its cut gone, rather than changing it out of sight.
SCENARIO_FLOW(undoAfterChangingSongShowsTheSongItChanges)
{
    Rig rig;
    const QString title = rig.Shown("songTitle").toString();
    const int start = static_cast<int>(rig.TickOf(QStringLiteral("2"), 1));
    const int end = static_cast<int>(rig.TickOf(QStringLiteral("3"), 1));
    QVERIFY(QMetaObject::invokeMethod(rig.Window(), "cutButtonPressed", Q_ARG(int, start), Q_ARG(int, end)));
    QVERIFY(rig.Press(rig.Tool(QStringLiteral("CutTool"))->GetQmlObject(), QStringLiteral("okButton")));
    rig.Settle();
    const int cuts = static_cast<int>(rig.ListColumn("eventListModel", "type").count(QStringLiteral("Cut")));
    QVERIFY(cuts >= 2);

    QVERIFY(rig.ChooseSong(QStringLiteral("2")));
    QVERIFY(rig.Shown("songTitle").toString() != title);
    QVERIFY(rig.Trigger("undoAction"));
    QTRY_COMPARE(rig.Shown("songTitle").toString(), title);
    QCOMPARE(
        static_cast<int>(rig.ListColumn("eventListModel", "type").count(QStringLiteral("Cut"))), cuts - 1);
}

// The range a cut was made of is gone afterwards, and no other song shows it.
SCENARIO_FLOW(theTimelinesRangeGoesWithTheCutMadeOfIt)
{
    Rig rig;
    QObject* timeline = rig.Shown("timelineControl").value<QObject*>();
    const unsigned start = rig.TickOf(QStringLiteral("2"), 1);
    const unsigned end = rig.TickOf(QStringLiteral("3"), 1);
    rig.SelectOnTimeline(start, end);
    QVERIFY(timeline->property("selectionActive").toBool());
    QVERIFY(rig.Press("edit_cut"));
    QVERIFY(rig.Press(rig.Tool(QStringLiteral("CutTool"))->GetQmlObject(), QStringLiteral("okButton")));
    rig.Settle();
    QVERIFY(!timeline->property("selectionActive").toBool());

    rig.SelectOnTimeline(start, end);
    QVERIFY(rig.ChooseSong(QStringLiteral("2")));
    QVERIFY(!timeline->property("selectionActive").toBool());
}

// With no range chosen the Repeat window opens on the playhead's bar, and its
// OK makes the repeat.
SCENARIO_FLOW(theRepeatWindowOpensOnTheBarAtThePlayhead)
{
    Rig rig;
    QVERIFY(rig.Press("edit_repeat"));
    QObject* window = rig.Tool(QStringLiteral("RepeatTool"))->GetQmlObject();
    QCOMPARE(window->findChild<QObject*>(QStringLiteral("inBarInput"))->property("displayText").toString(),
        QStringLiteral("1"));
    QCOMPARE(window->findChild<QObject*>(QStringLiteral("outBarInput"))->property("displayText").toString(),
        QStringLiteral("2"));
    const int before
        = static_cast<int>(rig.ListColumn("eventListModel", "type").count(QStringLiteral("Repeat")));
    QVERIFY(rig.Press(window, QStringLiteral("okButton")));
    rig.Settle();
    QCOMPARE(static_cast<int>(rig.ListColumn("eventListModel", "type").count(QStringLiteral("Repeat"))),
        before + 1);
    QVERIFY2(!rig.MessageTitles().contains(QStringLiteral("Edit Failed")),
        qPrintable(rig.MessageTitles().join(' ')));
}

// Two markers in one bar read apart in the marker list.
SCENARIO_FLOW(theMarkerListShowsBarAndBeat)
{
    Rig rig;
    AddEdits(rig, { std::make_shared<CL::Marker>(rig.TickOf(QStringLiteral("2"), 3), "MARKER23", "Pickup") });
    // The lists are read anew as the song comes up again.
    QVERIFY(rig.ChooseSong(QStringLiteral("2")));
    QVERIFY(rig.ChooseSong(QStringLiteral("1")));
    const QStringList locations = rig.ListColumn("markerListModel", "location");
    QVERIFY2(locations.contains(QStringLiteral("2:1")) && locations.contains(QStringLiteral("2:3")),
        qPrintable(locations.join(' ')));
}

// The banner's repeat and vamp counters show from the first pass and change as
// the pass is heard, with the bar and beat the banner shows (not a buffer fill
// earlier). Song 1 vamps bar 3 twice, then repeats bar 4 twice and cuts bar 5.
SCENARIO_FLOW(theBannerCountsThePassesAsTheyAreHeard)
{
    Rig rig;
    QVERIFY(rig.Press("playButton"));
    // Steps end a little before each beat (half a second at 120 to the
    // quarter), where what is prepared runs ahead of what is heard.
    QVERIFY(rig.AdvanceSeconds(0.08));
    std::map<int, int> passes; // by bar
    int last = 0; // bar * 100 + beat
    for (int step = 0; step < 200 && last < 600; ++step) {
        QVERIFY(rig.AdvanceSeconds(0.1));
        rig.Settle(); // the position's report may come from another thread of the engine than the label's
        const int bar = rig.Shown("measure").toInt();
        const int at = bar * 100 + rig.Shown("beat").toInt();
        if (bar != last / 100) {
            passes[bar] = 1;
        } else if (at < last) {
            ++passes[bar]; // back to the loop's start
        }
        last = at;
        const QString heard = bar == 3 ? QStringLiteral("VAMP %1").arg(passes[bar])
            : bar == 4                 ? QStringLiteral("REPEAT %1").arg(passes[bar])
                                       : QStringLiteral(" ");
        const QString shown = rig.Shown("flowControlLabel").toString() + QLatin1Char(' ')
            + rig.Shown("flowControlValue").toString();
        QVERIFY2(shown == heard,
            qPrintable(
                QStringLiteral("at %1 shown \"%2\", heard \"%3\"").arg(rig.ShownBarBeat(), shown, heard)));
    }
    QCOMPARE(passes[3], 2);
    QCOMPARE(passes[4], 2);
}

// A repeat where playback starts counts its first pass as well: pressing Play
// ends the wait for a conductor's pickup beat, which must not blank the counter.
SCENARIO_FLOW(aRepeatWherePlayStartsShowsItsFirstPass)
{
    Rig rig;
    QVERIFY(rig.Press("edit_repeat"));
    QVERIFY(rig.Press(rig.Tool(QStringLiteral("RepeatTool"))->GetQmlObject(), QStringLiteral("okButton")));
    rig.Settle();
    QVERIFY(rig.Press("playButton"));
    QVERIFY(rig.AdvanceSeconds(0.6));
    rig.Settle();
    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("1|2"));
    QCOMPARE(rig.Shown("flowControlLabel").toString() + QLatin1Char(' ')
            + rig.Shown("flowControlValue").toString(),
        QStringLiteral("REPEAT 1"));
}
