// The timeline keeps the playhead in sight while stopped: a marker chosen in
// the marker list, the menu's marker and bar steps, a jump to a bar and Stop
// all bring it back into view when it lands off-screen.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "TimelineController.h"

#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_player_core/Interface.h>

#include <QQuickItem>
#include <QtTest>

#include <memory>

using scenario::Rig;

namespace {

// The song shown gets a marker at `tick`, as a saved changelog would hold it;
// the song is chosen again so that the marker list reads it.
void AddMarker(Rig& rig, unsigned tick, const std::string& name)
{
    Interface& player = rig.Player();
    CL::Editor* editor = player.GetChangeLogEditor();
    editor->SelectSongLogForEditing(player.GetCurrentSongNumber());
    editor->AddEvent(CL::Marker(tick, "MARKER" + std::to_string(tick), name));
    player.LoadNewChangeLog();
    rig.Settle();
    QVERIFY(rig.ChooseSong(QStringLiteral("2")));
    QVERIFY(rig.ChooseSong(QStringLiteral("1")));
}

// "+" pressed until the timeline is at its largest scale, each zoom let run
// to its end.
void ZoomAllTheWayIn(Rig& rig)
{
    QObject* timeline = rig.Timeline()->GetQmlObject();
    while (timeline->property("viewScale").toDouble() < timeline->property("maxScale").toDouble()) {
        QVERIFY(rig.Trigger("zoomInAction"));
        QTest::qWait(400);
    }
}

// The timeline's visible range in ticks, as "start..end".
QString ShownRange(const Rig& rig)
{
    QObject* timeline = rig.Timeline()->GetQmlObject();
    return QStringLiteral("%1..%2")
        .arg(timeline->property("viewStart").toInt() * 25)
        .arg(timeline->property("viewEnd").toInt() * 25);
}

bool Shows(const Rig& rig, unsigned tick)
{
    QObject* timeline = rig.Timeline()->GetQmlObject();
    const auto start = static_cast<unsigned>(timeline->property("viewStart").toInt() * 25);
    const auto end = static_cast<unsigned>(timeline->property("viewEnd").toInt() * 25);
    return start <= tick && tick <= end;
}

// The playhead stands at `tick` and the timeline shows it, at once or once
// a hold of the view for a selection (a quarter second) has passed.
bool PlayheadShownAt(const Rig& rig, unsigned tick, const char* after)
{
    const bool shown = QTest::qWaitFor([&rig] { return Shows(rig, rig.PlayheadTick()); }, 1000);
    const QString said = QStringLiteral("after %1: playhead %2 (player %3), shown %4")
                             .arg(QLatin1String(after))
                             .arg(rig.PlayheadTick())
                             .arg(rig.PlayerTick())
                             .arg(ShownRange(rig));
    if (rig.PlayerTick() != tick || !shown) {
        qWarning("%s", qPrintable(said));
        return false;
    }
    return true;
}

// A "Coda" marker at `late`, and the timeline zoomed all the way in on the
// song's start, the marker off-screen.
void ZoomedInAwayFromACoda(Rig& rig, unsigned late)
{
    AddMarker(rig, late, "Coda");
    ZoomAllTheWayIn(rig);
    QVERIFY2(!Shows(rig, late), qPrintable(ShownRange(rig)));
}

} // namespace

// Zoomed in on the song's start, a late marker chosen in the marker list
// moves the playhead there and the timeline with it.
SCENARIO_FLOW(aMarkerChosenOffScreenIsScrolledIntoView)
{
    Rig rig;
    const unsigned late = rig.TickOf(QStringLiteral("8"), 1);
    ZoomedInAwayFromACoda(rig, late);
    QVERIFY(!QTest::currentTestFailed());

    const int row
        = static_cast<int>(rig.ListColumn("markerListModel", "name").indexOf(QStringLiteral("Coda")));
    QVERIFY(rig.ChooseMarker(row));
    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("8|1"));
    QVERIFY(PlayheadShownAt(rig, late, "the marker list"));

    // And back: the song's first marker, now off-screen to the left.
    const int verse
        = static_cast<int>(rig.ListColumn("markerListModel", "name").indexOf(QStringLiteral("Verse")));
    QVERIFY(rig.ChooseMarker(verse));
    QVERIFY(PlayheadShownAt(rig, rig.TickOf(QStringLiteral("2"), 1), "the marker list, back"));
}

// The menu's steps and Stop while zoomed in: each lands off-screen and the
// timeline follows.
SCENARIO_FLOW(menuStepsAndStopKeepThePlayheadInView)
{
    Rig rig;
    const unsigned late = rig.TickOf(QStringLiteral("8"), 1);
    ZoomedInAwayFromACoda(rig, late);
    QVERIFY(!QTest::currentTestFailed());

    QVERIFY(rig.Trigger("nextMarkerAction")); // Verse, in view
    QVERIFY(rig.Trigger("nextMarkerAction"));
    QVERIFY(PlayheadShownAt(rig, late, "Next Marker"));
    QVERIFY(rig.Trigger("previousMarkerAction"));
    QVERIFY(PlayheadShownAt(rig, rig.TickOf(QStringLiteral("2"), 1), "Previous Marker"));

    QVERIFY(QMetaObject::invokeMethod(rig.Window(), "startJumpToBar"));
    QQuickItem* field = rig.Find(QStringLiteral("barNumberField"));
    QVERIFY(field != nullptr);
    field->setProperty("text", QStringLiteral("8"));
    QVERIFY(rig.Press("okButton"));
    rig.Settle();
    QVERIFY(PlayheadShownAt(rig, late, "a jump to bar 8"));

    QVERIFY(rig.Press("stopButton"));
    rig.Settle();
    QVERIFY(PlayheadShownAt(rig, rig.SongStartTick(), "Stop"));

    // Bar steps past the right edge, one at a time, to the song's end.
    for (int step = 0; step < 20 && rig.PlayerTick() < late; ++step) {
        const unsigned before = rig.PlayerTick();
        QVERIFY(rig.Trigger("nextBarAction"));
        QVERIFY(rig.PlayerTick() > before);
        QVERIFY(PlayheadShownAt(rig, rig.PlayerTick(), "Next Bar"));
    }
    QCOMPARE(rig.PlayerTick(), late);
}
