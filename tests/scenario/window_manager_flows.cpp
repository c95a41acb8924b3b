// Flows that read what a real window manager makes of the windows: which one
// stands in front. They run on a screen of their own under openbox
// (under_window_manager, beside this file) and are skipped elsewhere.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "MusicalMainController.h"
#include "QmlController.h"

#include <mivo_player_core/EngineError.h>

#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QWindow>
#include <QtTest>

#include <vector>

namespace {

using scenario::Rig;

bool UnderWindowManager()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && !qEnvironmentVariableIsEmpty("DISPLAY");
}

SCENARIO_FLOWS_NEED(
    UnderWindowManager, "needs a window manager: run under tests/scenario/under_window_manager");

// The managed windows as the window manager stacks them, bottom first
// (_NET_CLIENT_LIST_STACKING); empty when it cannot be read.
std::vector<WId> Stacking()
{
    QProcess xprop;
    xprop.start(
        QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING") });
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) {
        return {};
    }
    std::vector<WId> windows;
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto match = id.globalMatch(text); match.hasNext();) {
        windows.push_back(static_cast<WId>(match.next().captured().toULongLong(nullptr, 16)));
    }
    return windows;
}

// Whether the window manager stacks `upper` above `lower`, both managed.
bool StackedAbove(const QWindow& upper, const QWindow& lower)
{
    const std::vector<WId> order = Stacking();
    std::size_t upperAt = order.size();
    std::size_t lowerAt = order.size();
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == upper.winId()) {
            upperAt = i;
        }
        if (order[i] == lower.winId()) {
            lowerAt = i;
        }
    }
    return upperAt < order.size() && lowerAt < upperAt;
}

} // namespace

// A MIDI input problem met while the MIDI Manager opens (on a machine without
// a MIDI system, listing the sources fails) or once it is open stands in front
// of the Manager, where the user reads and closes it, even when the Manager is
// raised.
SCENARIO_FLOW(aMidiInputProblemMetAsTheMidiManagerOpensStandsInFrontOfIt)
{
    for (const bool whileOpening : { true, false }) {
        const QByteArray when = whileOpening ? "while the Manager opens" : "once the Manager is open";
        Rig rig;
        auto* mainWindow = qobject_cast<QWindow*>(rig.Window());
        QVERIFY(mainWindow != nullptr);
        QTRY_VERIFY(mainWindow->isExposed());
        // Said as the Manager is made, before it shows: as listing the sources does.
        QObject::connect(&rig.Controller(), &mivo::qt::MusicalMainController::controllerCreated,
            &rig.Controller(), [whileOpening](const QString& name, QObject*) {
                if (whileOpening && name == QLatin1String("MidiManager")) {
                    NotifyMidiInputError("MIDI input is not available; no sources are listed");
                }
            });

        QVERIFY(rig.Trigger("midiManagerAction"));
        auto* manager = qobject_cast<mivo::qt::QmlController*>(rig.Created(QStringLiteral("MidiManager")));
        QVERIFY(manager != nullptr);
        const QPointer<QWindow> managerWindow = qobject_cast<QWindow*>(manager->GetQmlObject());
        QVERIFY(managerWindow != nullptr);
        if (!whileOpening) {
            QTRY_VERIFY(managerWindow->isExposed());
            QTest::qWait(300);
            NotifyMidiInputError("the MIDI input port could not be opened");
        }
        QTRY_VERIFY(rig.ShownMessage() != nullptr);
        const QPointer<QWindow> notice = qobject_cast<QWindow*>(rig.ShownMessage());
        QCOMPARE(notice->property("title").toString(), QStringLiteral("MIDI Input Problem"));
        QTRY_VERIFY(managerWindow->isExposed() && notice->isExposed());

        QTRY_VERIFY2(StackedAbove(*notice, *managerWindow),
            ("the notice stands behind the MIDI Manager " + when).constData());
        // The window manager has done with both: the order holds.
        QTest::qWait(500);
        QVERIFY2(StackedAbove(*notice, *managerWindow),
            ("the MIDI Manager was raised over the notice " + when).constData());
        // A click on the Manager's title bar asks the window manager to raise
        // it, as xdotool does (Qt's own raise is answered otherwise): the
        // notice still stands in front until it is read.
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                     { QStringLiteral("windowraise"), QString::number(managerWindow->winId()) }),
            0);
        QTest::qWait(500);
        QVERIFY2(StackedAbove(*notice, *managerWindow),
            ("raising the MIDI Manager hid the notice " + when).constData());
    }
}
