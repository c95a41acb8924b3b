// A show-control desk drives the rehearsal over OSC (a product with OSC remote
// control; this one has none): what it asks for is what the window shows.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "MivoOscCallbacks.h"
#include "MusicalMainController.h"
#include "OscTestFlood.h"

#include <OscProcessor.h>
#include <OscServer.h>

#include <mivo_player_core/Interface.h>

#include <QtTest>

#include <cmath>

using scenario::Rig;
using scenario::RigOptions;

namespace {

RigOptions WithOsc()
{
    RigOptions options;
    options.osc = true;
    return options;
}

} // namespace

// "/mivo/fadeto -6 1" while playing: a second later the banner's level meter
// stands 6 dB down (a gain of about 0.5) and stays there.
SCENARIO_FLOW(fadeToFromTheDeskEndsAtTheLevelAsked)
{
    Rig rig(WithOsc());
    QVERIFY(rig.Press("playButton"));
    QVERIFY(rig.AdvanceSeconds(0.5));
    QCOMPARE(rig.Shown("volumeLevelPercent").toDouble(), 1.0);

    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/fadeto -6 1")));
    QVERIFY(rig.AdvanceSeconds(1.5));
    QTRY_VERIFY2(std::abs(rig.Shown("volumeLevelPercent").toDouble() - 0.501) < 0.01,
        qPrintable(rig.Shown("volumeLevelPercent").toString()));
    QVERIFY(rig.AdvanceSeconds(1.0));
    QVERIFY(rig.Player().GetIsPlaying());
    QVERIFY(std::abs(rig.Player().GetVolume() - 0.501) < 0.01);
}

// A desk that floods the port (a stuck button, a runaway cue list) must not
// leave the window deaf: once the flood is heard out, the next command works.
SCENARIO_FLOW(theDeskIsStillHeardAfterAFlood)
{
    Rig rig(WithOsc());
    const mivo::osc::OscServer* server = rig.Controller().GetOscServer();
    QVERIFY(server != nullptr);
    const quint16 port = server->GetPort();
    // "/mivo/rewind": a command the window takes and does nothing with.
    osc_test::FloodWhileServing(port, QStringLiteral("/mivo/rewind"), 20000);
    // What the flood left waiting is heard out first.
    QSignalSpy heard(
        dynamic_cast<mivo::MivoOscCallbacks*>(server->GetHandler()), &mivo::MivoOscCallbacks::Notification);
    do {
        heard.clear();
        QTest::qWait(300);
    } while (!heard.isEmpty());

    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("1|1"));
    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/nextbar")));
    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("2|1"));
}

// A desk sets the volume of the show and song its address names, as every other
// command does: not another show's, not song 10's while song 1 plays.
SCENARIO_FLOW(aDeskSetsTheVolumeOfItsOwnShowAndSongOnly)
{
    Rig rig(WithOsc());
    QVERIFY(rig.Press("playButton"));
    QVERIFY(rig.AdvanceSeconds(0.5));
    QCOMPARE(rig.Player().GetCurrentSongNumber(), std::string("1"));
    const QString ours
        = QString::fromStdString(mivo::osc::MakeOscSafeName(rig.Controller().GetShowName().toStdString()));

    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/show/other/volume -40")));
    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/song/10/volume -30")));
    QVERIFY(rig.AdvanceSeconds(0.5));
    QCOMPARE(rig.Shown("volumeLevelPercent").toDouble(), 1.0);
    QCOMPARE(rig.Player().GetVolume(), 1.0);

    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/show/%1/song/1/volume -20").arg(ours)));
    QVERIFY(rig.AdvanceSeconds(0.5));
    QTRY_VERIFY2(std::abs(rig.Shown("volumeLevelPercent").toDouble() - 0.1) < 0.001,
        qPrintable(rig.Shown("volumeLevelPercent").toString()));

    // Without an argument: 0 dB, for this show only.
    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/show/other/volume")));
    QVERIFY(std::abs(rig.Player().GetVolume() - 0.1) < 0.001);
    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/volume")));
    QVERIFY(rig.AdvanceSeconds(0.5));
    QTRY_COMPARE(rig.Shown("volumeLevelPercent").toDouble(), 1.0);
}
