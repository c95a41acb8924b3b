// The MIDI Manager over a JACK server that stops answering or goes away, as a
// stage manager meets it: the window goes on answering while the sources are
// asked for, the server's silence or loss is said once, and the source's lamp
// goes out when its server has gone.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "FakeJack.h"
#include "MidiManagerController.h"

#include <mivo_midi/MidiInput.h>

#include <QStringList>
#include <QWindow>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>

using scenario::Rig;

namespace {

std::function<std::unique_ptr<mivo_midi::MidiInput>()> InputOn(mivo_midi::test::FakeJack& jack)
{
    return [&jack] { return std::make_unique<mivo_midi::MidiInput>(jack.Server()); };
}

// Ctrl+Shift+M, and the Manager it opened.
mivo::qt::MidiManagerController* OpenMidiManager(Rig& rig)
{
    if (!rig.Trigger("midiManagerAction")) {
        return nullptr;
    }
    return qobject_cast<mivo::qt::MidiManagerController*>(rig.Created(QStringLiteral("MidiManager")));
}

// Ctrl+Shift+M, and the Manager it opened once it has asked for its sources;
// null when it did not open or did not end asking.
mivo::qt::MidiManagerController* OpenListedMidiManager(Rig& rig)
{
    mivo::qt::MidiManagerController* manager = OpenMidiManager(rig);
    if (manager != nullptr && !QTest::qWaitFor([manager] { return !manager->IsBusy(); }, 5000)) {
        return nullptr;
    }
    return manager;
}

// The Manager closed and opened again, as OpenListedMidiManager.
mivo::qt::MidiManagerController* ReopenMidiManager(Rig& rig, mivo::qt::MidiManagerController* manager)
{
    qobject_cast<QWindow*>(manager->GetQmlObject())->close();
    rig.Settle();
    return OpenListedMidiManager(rig);
}

const char* const kSourceGone = "The JACK server went away; the MIDI source \"Seq:out\" is closed.";

} // namespace

// The Manager opened while the JACK server is stopped: it is on screen at once
// and the window is the user's while the sources are asked for; past the bound
// a notice says the server does not answer, and the Manager lists no source.
SCENARIO_FLOW(theMidiManagerOpenedWhileTheJackServerIsStoppedLeavesTheWindowAnswering)
{
    mivo_midi::test::FakeJack jack(std::chrono::seconds(3));
    scenario::RigOptions options;
    options.midiInput = InputOn(jack);
    Rig rig(options);
    jack.Freeze();
    auto* manager = OpenMidiManager(rig);
    QVERIFY(manager != nullptr);
    auto* managerWindow = qobject_cast<QWindow*>(manager->GetQmlObject());
    QVERIFY(managerWindow != nullptr && managerWindow->isVisible());
    // The listing waits on the server; the GUI thread is back with the user.
    jack.WaitUntilCallsWait(1);
    QVERIFY(manager->IsBusy());
    QCOMPARE(managerWindow->property("sourceStatus").toBool(), false);

    const QString problem = QStringLiteral("MIDI Input Problem");
    QTRY_COMPARE_WITH_TIMEOUT(
        rig.MessageText(problem), QStringLiteral("The JACK server does not answer."), 30000);
    QTRY_VERIFY(!manager->IsBusy());
    QCOMPARE(managerWindow->property("sourceModel").toStringList(), QStringList());
    QCOMPARE(managerWindow->property("sourceStatus").toBool(), false);
    QCOMPARE(rig.MessageTitles().count(problem), 1);
}

// "Seq:out" is open, its lamp green; the JACK server quits: said once, the
// lamp goes out, and stays out in the Manager opened again.
SCENARIO_FLOW(aJackSourceWhoseServerGoesAwayIsSaidOnceAndItsLampGoesOut)
{
    mivo_midi::test::FakeJack jack;
    scenario::RigOptions options;
    options.midiInput = InputOn(jack);
    Rig rig(options);
    auto* manager = OpenListedMidiManager(rig);
    QVERIFY(manager != nullptr);
    auto* managerWindow = qobject_cast<QWindow*>(manager->GetQmlObject());
    QCOMPARE(managerWindow->property("sourceModel").toStringList(), QStringList({ "Seq:out" }));
    QCOMPARE(managerWindow->property("sourceStatus").toBool(), true);

    jack.GoAway();
    const QString problem = QStringLiteral("MIDI Input Problem");
    QTRY_COMPARE(rig.MessageText(problem), QString::fromUtf8(kSourceGone));
    QTRY_COMPARE(managerWindow->property("sourceStatus").toBool(), false);

    manager = ReopenMidiManager(rig, manager);
    QVERIFY(manager != nullptr);
    QCOMPARE(manager->GetQmlObject()->property("sourceStatus").toBool(), false);
    QCOMPARE(rig.MessageTitles().count(problem), 1);
}

// A fresh machine: JACK 1's library and no server (its jackd not even
// installed). The Manager lists no source, asking JACK once: a failed open is
// not taken for a busy server and tried again for a second and a half.
SCENARIO_FLOW(theMidiManagerOnAMachineWithoutAJackServerAsksItOnce)
{
    mivo_midi::test::FakeJack jack;
    jack.statusWithoutServer = mivo_midi::test::FakeJack::kNoServerJack1;
    jack.GoAway();
    scenario::RigOptions options;
    options.midiInput = InputOn(jack);
    Rig rig(options);
    auto* manager = OpenListedMidiManager(rig);
    QVERIFY(manager != nullptr);
    QCOMPARE(manager->GetQmlObject()->property("sourceModel").toStringList(), QStringList());
    QCOMPARE(manager->GetQmlObject()->property("sourceStatus").toBool(), false);
    QCOMPARE(jack.OpensTried(), 1);
}

// "Seq:out" is open; the JACK server quits, the Manager is opened again while
// it is away, then once it is back: the source opens again and its lamp is
// green, and the program quits cleanly. Its first client, lost with the
// server, is never handed to libjack again (JACK 2 frees it at the first open
// after the loss: a close of it crashed the program).
SCENARIO_FLOW(aJackSourceOpensAgainOnceItsServerIsBackAndTheProgramQuitsCleanly)
{
    mivo_midi::test::FakeJack jack;
    {
        scenario::RigOptions options;
        options.midiInput = InputOn(jack);
        Rig rig(options);
        auto* manager = OpenListedMidiManager(rig);
        QVERIFY(manager != nullptr);
        QCOMPARE(manager->GetQmlObject()->property("sourceStatus").toBool(), true);

        jack.GoAway();
        const QString problem = QStringLiteral("MIDI Input Problem");
        QTRY_COMPARE(rig.MessageText(problem), QString::fromUtf8(kSourceGone));
        QTRY_COMPARE(manager->GetQmlObject()->property("sourceStatus").toBool(), false);
        for (const bool back : { false, true }) {
            if (back) {
                jack.ComeBack();
            }
            manager = ReopenMidiManager(rig, manager);
            QVERIFY(manager != nullptr);
            auto* managerWindow = manager->GetQmlObject();
            QCOMPARE(managerWindow->property("sourceModel").toStringList(),
                back ? QStringList({ "Seq:out" }) : QStringList());
            QCOMPARE(managerWindow->property("sourceStatus").toBool(), back);
        }
        QCOMPARE(jack.CallsOnFreedClients(), 0);
    }
    QCOMPARE(jack.CallsOnFreedClients(), 0);
    QVERIFY(jack.ClientClosed());
}

// The server goes away, comes back and the source is picked again; when it
// goes away a second time the stage manager is told again: a remote that stops
// answering unsaid would be taken for a pedal that does not work.
SCENARIO_FLOW(aJackSourceLostAgainAfterItsServerCameBackIsSaidAgain)
{
    mivo_midi::test::FakeJack jack;
    scenario::RigOptions options;
    options.midiInput = InputOn(jack);
    Rig rig(options);
    auto* manager = OpenListedMidiManager(rig);
    QVERIFY(manager != nullptr);
    QCOMPARE(manager->GetQmlObject()->property("sourceStatus").toBool(), true);

    const QString problem = QStringLiteral("MIDI Input Problem");
    const QString gone = QString::fromUtf8(kSourceGone);
    jack.GoAway();
    QTRY_COMPARE(rig.MessageText(problem), gone);
    QTRY_COMPARE(manager->GetQmlObject()->property("sourceStatus").toBool(), false);
    QVERIFY(rig.ShownMessage() != nullptr);
    QVERIFY(rig.Press(rig.ShownMessage(), QStringLiteral("okayButton")));
    rig.Settle();

    jack.ComeBack();
    manager = ReopenMidiManager(rig, manager);
    QVERIFY(manager != nullptr);
    QCOMPARE(manager->GetQmlObject()->property("sourceStatus").toBool(), true);

    jack.GoAway();
    QTRY_COMPARE(manager->GetQmlObject()->property("sourceStatus").toBool(), false);
    QTRY_COMPARE(rig.MessageTitles().count(problem), 2);
    QCOMPARE(rig.MessageText(problem), gone);
}
