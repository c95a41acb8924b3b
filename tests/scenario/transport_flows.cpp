// Transport as a rehearsal uses it: play, pause, stop, play again, play after
// the end, resume after a caesura.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include <mivo_player_core/Interface.h>

#include <QtTest>

using scenario::Rig;

// Play runs the banner and the playhead on with the music; Pause holds them
// where the music stopped and lights the pause button; Pause again plays on.
SCENARIO_FLOW(pauseHoldsThePositionAndPlaysOnFromIt)
{
    Rig rig;
    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("1|1"));
    QVERIFY(!rig.Find(QStringLiteral("pauseButton"))->isEnabled());
    QVERIFY(rig.Press("playButton"));
    QVERIFY(rig.AdvanceSeconds(2.6)); // 120 beats a minute in 4/4: bar 2, beat 2
    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("2|2"));
    QCOMPARE(rig.ShownBarBeat(), rig.BarBeatAt(rig.PlayerTick()));
    QVERIFY(rig.PlayerTick() - rig.PlayheadTick() < 25); // the playhead moves by timeline units

    QVERIFY(rig.Press("pauseButton"));
    rig.Settle();
    QVERIFY(rig.Player().GetIsPaused());
    QVERIFY(rig.PlayControl()->property("pauseToggled").toBool());
    const unsigned held = rig.PlayerTick();
    QVERIFY(rig.AdvanceSeconds(1.0));
    QCOMPARE(rig.PlayerTick(), held);
    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("2|2"));

    QVERIFY(rig.Press("pauseButton"));
    QVERIFY(rig.AdvanceSeconds(1.0));
    QVERIFY(rig.Player().GetIsPlaying());
    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("2|4"));
    QVERIFY(!rig.PlayControl()->property("pauseToggled").toBool());
}
