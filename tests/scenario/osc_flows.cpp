// A show-control desk drives the rehearsal over OSC (a product with OSC remote
// control; this one has none): what it asks for is what the window shows.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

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
