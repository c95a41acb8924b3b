// The keyboard on the mixer page: Tab reaches every control, a focused control
// takes the keys it uses before the window-wide shortcuts (Right advances,
// Space plays), and those shortcuts still work where no control uses the key.
// Elsewhere: Tab reaches the edit tool buttons, and Escape closes the notices
// and the manager windows.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "MusicalMainController.h"
#include "OutputPathsManagerController.h"
#include "QmlController.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <functional>

using scenario::Rig;

namespace {

// The menu entry that carries a window-wide shortcut ("advanceAction").
QObject* MenuAction(Rig& rig, const char* name)
{
    QObject* menu = rig.Window()->property("menu").value<QObject*>();
    return menu == nullptr ? nullptr : menu->findChild<QObject*>(QString::fromLatin1(name));
}

// The Bass track's row of the mixer page, the window made active as a click on
// it does (the keys go to it); null when either fails.
QQuickItem* BassRowOfTheActiveWindow(Rig& rig)
{
    return rig.ActivateWindow() ? rig.MixerTrack(QStringLiteral("Bass")) : nullptr;
}

// The item of that object name in a mixer row.
QQuickItem* InRow(QQuickItem* row, const QString& objectName)
{
    for (QQuickItem* item : scenario::SceneItems(row)) {
        if (item->objectName() == objectName) {
            return item;
        }
    }
    return nullptr;
}

// The object name of the focused control ("instrumentPicker" for the focus on
// the picker's inner "comboBox").
QString FocusedName(const Rig& rig)
{
    for (QQuickItem* item = rig.FocusedItem(); item != nullptr; item = item->parentItem()) {
        if (!item->objectName().isEmpty() && item->objectName() != QLatin1String("comboBox")) {
            return item->objectName();
        }
    }
    return {};
}

} // namespace

// Right and Left on a focused slider or pan dial move it, and Advance does not
// run; with the focus on a control that does not use Right, Right advances.
SCENARIO_FLOW(arrowsOnAFocusedSliderMoveItNotPlayback)
{
    Rig rig;
    QQuickItem* row = BassRowOfTheActiveWindow(rig);
    QVERIFY(row != nullptr);
    QSignalSpy advanced(MenuAction(rig, "advanceAction"), SIGNAL(triggered()));
    QVERIFY(advanced.isValid());
    struct Control {
        QQuickItem* item;
        const char* shown; // the value the page shows and sends
        QQuickItem* holder;
    };
    QQuickItem* clickVolume = rig.Find(QStringLiteral("clickVolumeSlider"));
    QVERIFY(clickVolume != nullptr);
    // The click volume starts at its top: Left first, then Right back.
    for (const Control& control :
        { Control { InRow(row, QStringLiteral("volumeSlider")), "volumeScaledDb", row },
            Control { InRow(row, QStringLiteral("panDial")), "pan", row },
            Control { clickVolume, "value", clickVolume } }) {
        QVERIFY(control.item != nullptr);
        control.item->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(control.item->hasActiveFocus());
        const double before = control.holder->property(control.shown).toDouble();
        rig.PressKey(Qt::Key_Left);
        const double left = control.holder->property(control.shown).toDouble();
        QVERIFY2(left < before, qPrintable(control.item->objectName()));
        rig.PressKey(Qt::Key_Right);
        rig.PressKey(Qt::Key_Right);
        QVERIFY2(control.holder->property(control.shown).toDouble() > left,
            qPrintable(control.item->objectName()));
        QCOMPARE(advanced.count(), 0);
    }

    // The mute button uses Space only: Right is the window's again.
    QQuickItem* mute = InRow(row, QStringLiteral("muteButton"));
    QVERIFY(mute != nullptr);
    mute->forceActiveFocus(Qt::TabFocusReason);
    rig.PressKey(Qt::Key_Right);
    QCOMPARE(advanced.count(), 1);
}

// Space on a focused instrument box opens its list (and a second Space closes
// it), on a focused M or S button presses it; Play/Pause does not run. Where
// the focus rests on no control that uses Space, Space plays.
SCENARIO_FLOW(spaceOnAFocusedControlWorksItNotPlayback)
{
    Rig rig;
    QQuickItem* row = BassRowOfTheActiveWindow(rig);
    QVERIFY(row != nullptr);
    QSignalSpy played(MenuAction(rig, "playPauseAction"), SIGNAL(triggered()));
    QVERIFY(played.isValid());
    QQuickItem* picker = InRow(row, QStringLiteral("instrumentPicker"));
    QQuickItem* box = InRow(picker, QStringLiteral("comboBox"));
    QObject* list = picker == nullptr ? nullptr : picker->property("listWindow").value<QObject*>();
    QVERIFY(box != nullptr && list != nullptr);
    box->forceActiveFocus(Qt::TabFocusReason);
    rig.PressKey(Qt::Key_Space);
    QVERIFY(list->property("visible").toBool());
    rig.PressKey(Qt::Key_Space);
    QVERIFY(!list->property("visible").toBool());
    QCOMPARE(played.count(), 0);

    for (const char* button : { "muteButton", "soloButton" }) {
        const char* shown = QByteArray(button) == "muteButton" ? "isMuted" : "isSolo";
        QQuickItem* item = InRow(row, QString::fromLatin1(button));
        QVERIFY(item != nullptr);
        item->forceActiveFocus(Qt::TabFocusReason);
        const bool before = row->property(shown).toBool();
        rig.PressKey(Qt::Key_Space);
        QCOMPARE(row->property(shown).toBool(), !before);
        rig.PressKey(Qt::Key_Space);
        QCOMPARE(row->property(shown).toBool(), before);
        QCOMPARE(played.count(), 0);
    }

    // A slider does not use Space: it plays.
    InRow(row, QStringLiteral("volumeSlider"))->forceActiveFocus(Qt::TabFocusReason);
    rig.PressKey(Qt::Key_Space);
    QCOMPARE(played.count(), 1);
}

// From the page's first control Tab walks through every control of the page in
// order: the general settings, then each section's M and S and each of its
// tracks' M, S, instrument, pan and volume, also the tracks below the visible
// part. Shift+Tab walks back.
SCENARIO_FLOW(tabReachesEveryControlOfTheMixerPage)
{
    Rig rig;
    QVERIFY(rig.ActivateWindow());
    QQuickItem* first = rig.Find(QStringLiteral("clickVolumeSlider"));
    QVERIFY(first != nullptr);
    first->forceActiveFocus(Qt::TabFocusReason);

    QObject* mixer = rig.Find(QStringLiteral("mixerView"));
    QAbstractItemModel* sections = mixer->property("mixerModel").value<QAbstractItemModel*>();
    QVERIFY(sections != nullptr);
    int tracks = 0;
    for (int s = 0; s < sections->rowCount(); ++s) {
        const QModelIndex section = sections->index(s, 0);
        auto* model
            = sections->data(section, sections->roleNames().key("tracksModel")).value<QAbstractItemModel*>();
        QVERIFY(model != nullptr);
        tracks += model->rowCount();
    }
    QVERIFY(tracks > 3);

    QStringList walked { FocusedName(rig) };
    for (int step = 0; step < 1000; ++step) {
        rig.PressKey(Qt::Key_Tab);
        QQuickItem* focused = rig.FocusedItem();
        bool inMixer = false;
        for (QQuickItem* item = focused; item != nullptr; item = item->parentItem()) {
            inMixer = inMixer || item == mixer;
        }
        if (!inMixer) {
            break;
        }
        walked << FocusedName(rig);
    }
    const QStringList trackControls { QStringLiteral("muteButton"), QStringLiteral("soloButton"),
        QStringLiteral("instrumentPicker"), QStringLiteral("panDial"), QStringLiteral("volumeSlider") };
    QStringList expected { QStringLiteral("clickVolumeSlider"), QStringLiteral("resetMixerButton") };
    for (int s = 0; s < sections->rowCount(); ++s) {
        expected << QStringLiteral("sectionMuteButton") << QStringLiteral("sectionSoloButton");
        auto* model = sections->data(sections->index(s, 0), sections->roleNames().key("tracksModel"))
                          .value<QAbstractItemModel*>();
        for (int t = 0; t < model->rowCount(); ++t) {
            expected << trackControls;
        }
    }
    QCOMPARE(walked, expected);

    // The last Tab left the page: as many Shift+Tabs as it has controls walk
    // back through them to the first.
    QStringList back;
    for (qsizetype step = 0; step < expected.size(); ++step) {
        rig.PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        back.prepend(FocusedName(rig));
    }
    QCOMPARE(back, expected);
}

namespace {

// The visible top-level window of that title; null when there is none.
QWindow* ShownWindowTitled(const QString& title)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->title() == title) {
            return window;
        }
    }
    return nullptr;
}

// The window of the controller last announced under that name.
QWindow* WindowOf(const Rig& rig, const char* created)
{
    auto* controller = qobject_cast<mivo::qt::QmlController*>(rig.Created(QString::fromLatin1(created)));
    return controller == nullptr ? nullptr : qobject_cast<QWindow*>(controller->GetQmlObject());
}

} // namespace

// Escape closes the notice a load's repair brings ("Change Log Edits Fixed",
// which has no button of its own to take the keys) and each manager window, as
// it closes the edit tools; a held Escape's repeats close nothing.
SCENARIO_FLOW(escapeClosesTheRepairNoticeAndTheManagerWindows)
{
    QTemporaryDir where;
    scenario::RigOptions options;
    options.show = scenario::DemoShowToRepair(where.path().toStdString());
    Rig rig(options);
    struct Case {
        const char* name;
        std::function<QWindow*(Rig&)> open;
    };
    const Case cases[] = {
        { "Change Log Edits Fixed",
            [](Rig&) {
                static_cast<void>(QTest::qWaitFor(
                    [] { return ShownWindowTitled(QStringLiteral("Change Log Edits Fixed")) != nullptr; }));
                return ShownWindowTitled(QStringLiteral("Change Log Edits Fixed"));
            } },
        { "Event Log Manager",
            [](Rig& rig) {
                return rig.Trigger("viewPastLogsAction") ? WindowOf(rig, "ChangelogManager") : nullptr;
            } },
        { "MIDI Manager",
            [](Rig& rig) {
                return rig.Trigger("midiManagerAction") ? WindowOf(rig, "MidiManager") : nullptr;
            } },
        { "Output Paths",
            [](Rig& rig) {
                mivo::qt::QmlController* paths = rig.Controller().GetOutputPathsManagerController();
                return paths != nullptr && QMetaObject::invokeMethod(rig.Window(), "outputPathsOpened")
                    ? qobject_cast<QWindow*>(paths->GetQmlObject())
                    : nullptr;
            } },
    };
    for (const Case& c : cases) {
        const QPointer<QWindow> window = c.open(rig);
        QVERIFY2(window != nullptr, c.name);
        QTRY_VERIFY2(window->isExposed(), c.name);
        QCOMPARE(window->title(), QString::fromLatin1(c.name));
        window->requestActivate();
        QVERIFY2(QTest::qWaitForWindowActive(window), c.name);

        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QGuiApplication::sendEvent(window, &repeat);
        rig.Settle();
        QVERIFY2(window->isVisible(), c.name);

        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY2(window.isNull() || !window->isVisible(), c.name);
        rig.Settle();
    }
}

// Tab reaches every edit tool button of the main window, in the bar's order,
// and Space on a focused one opens its tool as a click does.
SCENARIO_FLOW(tabReachesTheEditToolButtons)
{
    Rig rig;
    QVERIFY(rig.ActivateWindow());
    QStringList tools;
    for (const char* name : { "edit_caesura", "edit_click", "edit_cut", "edit_marker", "edit_repeat",
             "edit_skip", "edit_tempo", "edit_transpose", "edit_vamp", "edit_osc" }) {
        QQuickItem* button = rig.Find(QString::fromLatin1(name));
        if (button != nullptr && button->isVisible() && button->isEnabled()) {
            tools << QString::fromLatin1(name);
        }
    }
    QVERIFY(tools.size() >= 9);
    const auto focusedTool = [&rig]() {
        for (QQuickItem* item = rig.FocusedItem(); item != nullptr; item = item->parentItem()) {
            if (item->objectName().startsWith(QLatin1String("edit_"))) {
                return item->objectName();
            }
        }
        return QString();
    };
    QStringList reached;
    for (int step = 0; step < 400 && reached.size() < tools.size(); ++step) {
        rig.PressKey(Qt::Key_Tab);
        const QString name = focusedTool();
        if (tools.contains(name) && !reached.contains(name)) {
            reached << name;
        }
    }
    QCOMPARE(reached, tools);

    // Back to the marker button, and Space on it.
    for (int step = 0; step < 40 && focusedTool() != QLatin1String("edit_marker"); ++step) {
        rig.PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QCOMPARE(focusedTool(), QStringLiteral("edit_marker"));
    rig.PressKey(Qt::Key_Space);
    rig.Settle();
    QTRY_VERIFY(rig.Tool(QStringLiteral("MarkerTool")) != nullptr);
}
