// A key held down (or left down by a tool that pressed it and never let go)
// acts once, on the control it was pressed on: the keyboard's repeats neither
// press that control again nor answer a window its first press opened.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "EditToolController.h"

#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_player_core/Interface.h>

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QWindow>
#include <QtTest>

#include <cstddef>
#include <functional>

using scenario::Rig;

namespace {

// The edits of the song: its events and its markers.
std::size_t EditCount(const Rig& rig)
{
    return rig.Player().GetChangeLogPanelEvents().size()
        + static_cast<std::size_t>(rig.ListColumn("markerListModel", "name").size());
}

// The windows of that title on screen.
int ShownWindows(const QString& title)
{
    int shown = 0;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->title() == title) {
            ++shown;
        }
    }
    return shown;
}

} // namespace

// Return held on the focused caesura button of the edit bar opens the tool
// once, and the repeats that follow leave it open: nothing is added until the
// user confirms it.
SCENARIO_FLOW(aHeldReturnOnAToolButtonOpensTheToolOnceUnconfirmed)
{
    Rig rig;
    QVERIFY(rig.ActivateWindow());
    QQuickItem* caesuraButton = rig.Find(QStringLiteral("edit_caesura"));
    QVERIFY(caesuraButton != nullptr);
    QQuickItem* focused = scenario::FindIn(caesuraButton, QStringLiteral("graphicButtonControl"));
    QVERIFY(focused != nullptr);
    focused->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(focused->hasActiveFocus());
    const std::size_t edits = EditCount(rig);

    auto* mainWindow = qobject_cast<QWindow*>(rig.Window());
    QTest::keyPress(mainWindow, Qt::Key_Return);
    rig.Settle();
    QVERIFY(rig.Tool(QStringLiteral("CaesuraTool")) != nullptr);
    const QPointer<QObject> tool = rig.Tool(QStringLiteral("CaesuraTool"))->GetQmlObject();
    QTRY_COMPARE(QGuiApplication::focusWindow(), qobject_cast<QWindow*>(tool.data()));

    rig.RepeatKey(Qt::Key_Return, 10);
    QVERIFY(!tool.isNull() && tool->property("visible").toBool());
    QCOMPARE(rig.Tool(QStringLiteral("CaesuraTool"))->GetQmlObject(), tool.data());
    QCOMPARE(ShownWindows(QStringLiteral("Create Caesura")), 1);
    QCOMPARE(EditCount(rig), edits);

    // Let go, and a new press confirms.
    QTest::keyRelease(QGuiApplication::focusWindow(), Qt::Key_Return);
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    rig.Settle();
    QTRY_VERIFY(tool.isNull() || !tool->property("visible").toBool());
    QCOMPARE(EditCount(rig), edits + 1);
}

// In every edit tool a repeated Return (and Escape) neither confirms nor
// cancels; a fresh Return confirms.
SCENARIO_FLOW(aRepeatedReturnConfirmsNoEditToolAFreshOneDoes)
{
    struct Case {
        const char* button;
        const char* tool;
        std::function<void(QObject*)> fill; // what the user types first
    };
    const auto nothing = [](QObject*) {};
    const Case cases[] = {
        { "edit_caesura", "CaesuraTool", nothing },
        { "edit_click", "ClickTool", nothing },
        { "edit_cut", "CutTool", nothing },
        { "edit_marker", "MarkerTool", nothing },
        { "edit_repeat", "RepeatTool", nothing },
        { "edit_skip", "SkipTool", nothing },
        { "edit_tempo", "TempoTool", nothing },
        { "edit_transpose", "TransposeTool",
            [](QObject* window) { window->setProperty("value", QStringLiteral("2")); } },
        { "edit_vamp", "VampTool", nothing },
    };
    for (const Case& c : cases) {
        Rig rig;
        QVERIFY(rig.ActivateWindow());
        const std::size_t edits = EditCount(rig);
        rig.SelectOnTimeline(rig.TickOf("3", 1), rig.TickOf("5", 1));
        QVERIFY2(rig.Press(QString::fromLatin1(c.button)), c.tool);
        QVERIFY2(rig.Tool(QString::fromLatin1(c.tool)) != nullptr, c.tool);
        const QPointer<QObject> tool = rig.Tool(QString::fromLatin1(c.tool))->GetQmlObject();
        c.fill(tool);
        QTRY_COMPARE(QGuiApplication::focusWindow(), qobject_cast<QWindow*>(tool.data()));

        rig.RepeatKey(Qt::Key_Return, 3);
        rig.RepeatKey(Qt::Key_Escape, 3);
        QVERIFY2(!tool.isNull() && tool->property("visible").toBool(), c.tool);
        QVERIFY2(EditCount(rig) == edits, c.tool);

        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        rig.Settle();
        QTRY_VERIFY2(tool.isNull() || !tool->property("visible").toBool(), c.tool);
        QVERIFY2(EditCount(rig) == edits + 1, c.tool);
    }
}
