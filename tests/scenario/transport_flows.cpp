// Transport as a rehearsal uses it: play, pause, stop, play again, play after
// the end, resume after a caesura, and none of it before a song's start.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "MusicalMainController.h"

#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_core/mivo_midi/SongData.h>
#include <mivo_player_core/Interface.h>

#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>
#include <string>
#include <vector>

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

namespace {

// The demo show (copied into `where`) whose song `number` starts at `tick`: the
// show leaves what lies before it out.
scenario::RigOptions StartingLater(const QTemporaryDir& where, const std::string& number, std::uint32_t tick)
{
    scenario::RigOptions options;
    options.show = scenario::DemoShowWith(
        where.path().toStdString(), [&](mivo_midi::ShowInfo&, std::vector<mivo_midi::SongInfo>& songs) {
            for (mivo_midi::SongInfo& song : songs) {
                if (song.number == number) {
                    song.startTick = tick;
                }
            }
        });
    return options;
}

} // namespace

// A last song whose show leaves its first bar out (it starts at 2|1): Next
// there stays at the song's start, and so does every other way of moving back
// (the bar steps, a jump to bar 1, a jump back by ticks, Prev, Stop). Play then
// plays from the start, not from the bar left out.
SCENARIO_FLOW(noTransportCommandMovesBeforeTheSongsStart)
{
    QTemporaryDir where;
    Rig rig(StartingLater(where, "10", 1920));
    QVERIFY(rig.ChooseSong(QStringLiteral("10")));
    QCOMPARE(rig.SongStartTick(), 1920u);
    auto atTheStart = [&rig](const char* after) {
        rig.Settle();
        // The playhead stands on whole timeline units of 25 ticks.
        const bool there = rig.PlayerTick() == 1920 && rig.ShownBarBeat() == QLatin1String("2|1")
            && rig.PlayheadTick() == 1920 / 25 * 25;
        if (!there) {
            qWarning("after %s: tick %u, shown %s, playhead %u", after, rig.PlayerTick(),
                qPrintable(rig.ShownBarBeat()), rig.PlayheadTick());
        }
        return there;
    };
    QVERIFY(atTheStart("the song's load"));

    QVERIFY(rig.Press("nextButton"));
    QVERIFY(atTheStart("Next"));
    QCOMPARE(rig.Shown("songTitle").toString(), QStringLiteral("Lanterns Home (Finale)"));

    QVERIFY(rig.Trigger("nextBarAction"));
    QVERIFY(rig.PlayerTick() > 1920);
    QVERIFY(rig.Trigger("previousBarAction"));
    QVERIFY(rig.Trigger("previousBarAction"));
    QVERIFY(atTheStart("Previous Bar"));

    QVERIFY(QMetaObject::invokeMethod(rig.Window(), "startJumpToBar"));
    QQuickItem* field = rig.Find(QStringLiteral("barNumberField"));
    QVERIFY(field != nullptr);
    field->setProperty("text", QStringLiteral("1"));
    QVERIFY(rig.Press("okButton"));
    QVERIFY(atTheStart("a jump to bar 1"));

    rig.Controller().JumpPlayheadByTicks_(3 * 1920);
    rig.Settle();
    QCOMPARE(rig.PlayerTick(), 4u * 1920u);
    rig.Controller().JumpPlayheadByTicks_(-10 * 1920); // the remote's jump back, past the beginning
    QVERIFY(atTheStart("a jump back by ticks"));

    QVERIFY(rig.Press("playButton"));
    QVERIFY(rig.AdvanceSeconds(0.5));
    QVERIFY2(rig.PlayerTick() > 1920 && rig.PlayerTick() < 2 * 1920,
        qPrintable(QString::number(rig.PlayerTick())));
    QVERIFY(rig.Press("stopButton"));
    QVERIFY(atTheStart("Stop"));

    // At the end of the show Next while playing stops at the start as well.
    QVERIFY(rig.Press("playButton"));
    QVERIFY(rig.AdvanceSeconds(3.0));
    QVERIFY(rig.Press("nextButton"));
    QVERIFY(atTheStart("Next while playing"));
}

// On the first song, Prev near its start stays at the start the show gives it.
SCENARIO_FLOW(prevOnTheFirstSongStaysAtItsStart)
{
    QTemporaryDir where;
    Rig rig(StartingLater(where, "1", 960));
    QCOMPARE(rig.SongStartTick(), 960u);
    QVERIFY(rig.Press("prevButton"));
    rig.Settle();
    QCOMPARE(rig.PlayerTick(), 960u);
    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("1|3"));
    // A click on the timeline in the part left out goes to the start too.
    rig.Player().Seek(0);
    rig.Settle();
    QCOMPARE(rig.PlayerTick(), 960u);
}
