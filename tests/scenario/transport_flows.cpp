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

// Stop puts the playhead back where the song starts (its pickup included),
// and Play then plays from there.
SCENARIO_FLOW(stopReturnsToTheSongsStart)
{
    Rig rig;
    for (const QString& song : { QStringLiteral("1"), QStringLiteral("2") }) {
        QVERIFY(rig.ChooseSong(song));
        const unsigned start = rig.SongStartTick();
        const QString startShown = rig.BarBeatAt(start);
        QVERIFY(rig.Press("playButton"));
        QVERIFY(rig.AdvanceSeconds(2.5));
        QVERIFY2(rig.PlayerTick() > start + 960, qPrintable(song));
        QVERIFY(rig.Press("stopButton"));
        rig.Settle();
        QVERIFY(rig.Player().IsStopped());
        QCOMPARE(rig.PlayerTick(), start);
        QCOMPARE(rig.ShownBarBeat(), startShown);
        QCOMPARE(rig.PlayheadTick(), start);

        QVERIFY(rig.Press("playButton"));
        QVERIFY(rig.AdvanceSeconds(0.2));
        QVERIFY2(rig.PlayerTick() < start + 480, qPrintable(song));
        QVERIFY(rig.Press("stopButton"));
    }
}

// A song played to its end plays again from its start, and Stop works there.
SCENARIO_FLOW(playAfterTheSongsEndPlaysItAgain)
{
    Rig rig;
    QVERIFY(rig.ChooseSong(QStringLiteral("2A")));
    const unsigned start = rig.SongStartTick();
    QVERIFY(rig.Press("playButton"));
    QVERIFY(rig.AdvanceSeconds(30.0));
    QVERIFY(rig.Player().IsStopped());
    QCOMPARE(rig.Shown("songTitle").toString(), QStringLiteral("Market Day (Reprise)"));

    QVERIFY(rig.Press("playButton"));
    QVERIFY(rig.Player().GetIsPlaying());
    QVERIFY(rig.AdvanceSeconds(1.0));
    QVERIFY(rig.Player().GetIsPlaying());
    QVERIFY2(rig.PlayerTick() > start && rig.PlayerTick() < start + 1920,
        qPrintable(QString::number(rig.PlayerTick())));
    QCOMPARE(rig.ShownBarBeat().section(QLatin1Char('|'), 0, 0), QStringLiteral("1"));

    // Played out again, Stop there goes back to the start.
    QVERIFY(rig.AdvanceSeconds(30.0));
    QVERIFY(rig.Player().IsStopped());
    QVERIFY(rig.Press("stopButton"));
    rig.Settle();
    QCOMPARE(rig.PlayerTick(), start);
    QCOMPARE(rig.ShownBarBeat(), rig.BarBeatAt(start));
}

// Song 1 holds at its caesura (bar 7); Advance resumes from there.
SCENARIO_FLOW(advanceResumesAtACaesuraHold)
{
    Rig rig;
    const unsigned caesura = rig.TickOf(QStringLiteral("7"), 1);
    QVERIFY(rig.Press("playButton"));
    QVERIFY(rig.AdvanceSeconds(20.0));
    QVERIFY(rig.Player().GetIsPaused());
    // The hold is at the caesura (on the MIDI clock at or before it).
    QVERIFY2(rig.PlayerTick() <= caesura && rig.PlayerTick() + 20 >= caesura,
        qPrintable(QString::number(rig.PlayerTick())));
    QVERIFY(rig.PlayControl()->property("pauseToggled").toBool());
    // The banner shows where the hold is, not the last beat heard before it.
    QVERIFY(rig.AdvanceSeconds(0.5));
    rig.Settle();
    QCOMPARE(rig.ShownBarBeat(), rig.BarBeatAt(rig.PlayerTick()));

    QVERIFY(rig.Press("exitVampButton"));
    QVERIFY(rig.Player().GetIsPlaying());
    QVERIFY(rig.AdvanceSeconds(1.0));
    QVERIFY2(rig.PlayerTick() > caesura, qPrintable(QString::number(rig.PlayerTick())));
    QVERIFY(!rig.PlayControl()->property("pauseToggled").toBool());
    // Pressed again while playing on, it changes nothing.
    QVERIFY(rig.Press("exitVampButton"));
    QVERIFY(rig.Player().GetIsPlaying());
}
