// The keyboard on the mixer page: Tab reaches every control, a focused control
// takes the keys it uses before the window-wide shortcuts (Right advances,
// Space plays), and those shortcuts still work where no control uses the key.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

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
