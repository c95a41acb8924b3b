// Flows that read what a real window manager makes of the windows: which one
// stands in front. They run on a screen of their own under openbox
// (under_window_manager, beside this file) and are skipped elsewhere.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "EditController.h"
#include "InputDialogController.h"
#include "Launcher.h"
#include "MusicalMainController.h"
#include "OtherCopy.h"
#include "QmlController.h"
#include "ScenarioProgram.h"
#include "ShowManager.h"

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_player_core/EngineError.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <QtTest>

#include <string>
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

// The window that takes the keys, as the window manager says
// (_NET_ACTIVE_WINDOW); 0 when it cannot be read.
WId ActiveWindow()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW") });
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) {
        return 0;
    }
    static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
    const QRegularExpressionMatch match = id.match(QString::fromLatin1(xprop.readAllStandardOutput()));
    return match.hasMatch() ? static_cast<WId>(match.captured(1).toULongLong(nullptr, 16)) : 0;
}

// The X window a window is transient for (WM_TRANSIENT_FOR); 0 when it has none.
WId TransientFor(const QWindow& window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("WM_TRANSIENT_FOR") });
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) {
        return 0;
    }
    static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
    const QRegularExpressionMatch match = id.match(QString::fromLatin1(xprop.readAllStandardOutput()));
    return match.hasMatch() ? static_cast<WId>(match.captured(1).toULongLong(nullptr, 16)) : 0;
}

// The title a task bar and a window list show (WM_NAME).
QString WmName(WId window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_NAME") });
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) {
        return {};
    }
    static const QRegularExpression name(QStringLiteral("= \"(.*)\"\\s*$"));
    const QRegularExpressionMatch match = name.match(QString::fromUtf8(xprop.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString WmName(const QWindow& window)
{
    return WmName(window.winId());
}

// The process a window belongs to (_NET_WM_PID); 0 when it does not say.
qint64 ProcessOf(WId window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_PID") });
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) {
        return 0;
    }
    static const QRegularExpression pid(QStringLiteral("= (\\d+)"));
    const QRegularExpressionMatch match = pid.match(QString::fromLatin1(xprop.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// The first window of process `pid` the window manager manages, once it does
// (within 60 s); 0 when none comes.
WId ManagedWindowOf(qint64 pid)
{
    QDeadlineTimer limit(60000);
    while (!limit.hasExpired()) {
        for (const WId window : Stacking()) {
            if (ProcessOf(window) == pid) {
                return window;
            }
        }
        QTest::qWait(100);
    }
    return 0;
}

// What a title-bar click on `window` asks of the window manager.
bool RaiseAsAClickDoes(const QWindow& window)
{
    return QProcess::execute(
               QStringLiteral("xdotool"), { QStringLiteral("windowraise"), QString::number(window.winId()) })
        == 0;
}

// Where the screen shows the window's top left corner.
QPoint ShownAt(const QWindow& window)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
        { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window.winId()) });
    if (!xdotool.waitForFinished(5000) || xdotool.exitCode() != 0) {
        return {};
    }
    static const QRegularExpression x(QStringLiteral("^X=(-?\\d+)$"), QRegularExpression::MultilineOption);
    static const QRegularExpression y(QStringLiteral("^Y=(-?\\d+)$"), QRegularExpression::MultilineOption);
    const QString text = QString::fromLatin1(xdotool.readAllStandardOutput());
    return { x.match(text).captured(1).toInt(), y.match(text).captured(1).toInt() };
}

// A click of the real mouse on the item's middle, once the program knows
// where the window manager has put its window (it learns it some time after
// the window is shown).
bool ClickWithTheMouse(const QQuickItem& item)
{
    QDeadlineTimer limit(10000);
    while (item.window()->position() != ShownAt(*item.window()) && !limit.hasExpired()) {
        QTest::qWait(50);
    }
    const QPoint at = item.mapToGlobal(QPointF(item.width() / 2, item.height() / 2)).toPoint();
    return QProcess::execute(QStringLiteral("xdotool"),
               { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                   QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1") })
        == 0;
}

// Whether `dialog` belongs to `owner` as the window manager sees it: transient
// for it, in front of it, also once the owner is raised, and titled `title`.
QByteArray BelongsTo(const QWindow& dialog, const QWindow& owner, const QString& title)
{
    QDeadlineTimer limit(10000);
    while (!(TransientFor(dialog) == owner.winId() && StackedAbove(dialog, owner)) && !limit.hasExpired()) {
        QTest::qWait(50);
    }
    if (TransientFor(dialog) != owner.winId()) {
        return "not transient for its window";
    }
    if (!StackedAbove(dialog, owner)) {
        return "behind its window";
    }
    if (WmName(dialog) != title) {
        return "titled \"" + WmName(dialog).toUtf8() + "\"";
    }
    // The window manager has done with both: the order holds.
    QTest::qWait(500);
    if (!StackedAbove(dialog, owner)) {
        return "behind its window once the window manager has done";
    }
    if (!RaiseAsAClickDoes(owner)) {
        return "xdotool failed";
    }
    QTest::qWait(500);
    if (!StackedAbove(dialog, owner)) {
        return "its window was raised over it";
    }
    return {};
}

// The window of a controller the main window announced: a window's or a prompt's.
QWindow* WindowOf(QObject* controller)
{
    if (auto* prompt = qobject_cast<mivo::qt::InputDialogController*>(controller)) {
        return qobject_cast<QWindow*>(prompt->GetQmlObject());
    }
    auto* qml = qobject_cast<mivo::qt::QmlController*>(controller);
    return qobject_cast<QWindow*>(qml == nullptr ? nullptr : qml->GetQmlObject());
}

} // namespace

// Every prompt and notice a rehearsal team meets belongs to its window: the
// window manager keeps it in front of that window, also when the window is
// raised, and names it by its heading. A notice left open over the main window
// moves in front of the MIDI Manager opened over it, where the mouse answers it.
SCENARIO_FLOW(everyPromptAndNoticeStandsInFrontOfItsWindowAndIsTitled)
{
    if (!UnderWindowManager()) {
        QSKIP("needs a window manager: run under tests/scenario/under_window_manager");
    }
    QTemporaryDir where;
    scenario::RigOptions options;
    options.show = scenario::DemoShowToRepair(where.path().toStdString());
    options.home = where.filePath(QStringLiteral("home")).toStdString();
    {
        Rig rig(options);
        auto* mainWindow = qobject_cast<QWindow*>(rig.Window());
        QTRY_VERIFY(mainWindow->isExposed());

        // The changelog repair notice of the show's load.
        const std::vector<QQuickView*> repairs = rig.Controller().GetShowManager()->GetOpenNotices();
        QCOMPARE(repairs.size(), std::size_t(1));
        const QPointer<QQuickView> repair = repairs.front();
        QTRY_VERIFY(repair->isExposed());
        QCOMPARE(BelongsTo(*repair, *mainWindow, QStringLiteral("Change Log Edits Fixed")), QByteArray());
        repair->close();
        QTRY_VERIFY(repair.isNull());

        // The start notice of a machine without an audio device.
        std::string complaint = "the built-in synthesizer has no audio device to play to";
        notify::callbackDispatcher.Notify(notify::names::engineError, &complaint);
        QTRY_VERIFY(rig.ShownMessage() != nullptr);
        const QPointer<QWindow> notice = qobject_cast<QWindow*>(rig.ShownMessage());
        QTRY_VERIFY(notice->isExposed());
        QCOMPARE(BelongsTo(*notice, *mainWindow, QStringLiteral("Playback Problem")), QByteArray());

        // Left open, the MIDI Manager opened over it: it moves in front of the
        // Manager, where a click on its OK answers it.
        QVERIFY(rig.Trigger("midiManagerAction"));
        QWindow* manager = WindowOf(rig.Created(QStringLiteral("MidiManager")));
        QVERIFY(manager != nullptr);
        QTRY_VERIFY(manager->isExposed());
        QCOMPARE(BelongsTo(*notice, *manager, QStringLiteral("Playback Problem")), QByteArray());
        QTRY_VERIFY(notice->isExposed());
        QVERIFY(ClickWithTheMouse(*scenario::FindIn(notice, QStringLiteral("okayButton"))));
        QTRY_VERIFY(!notice->isVisible());
        // What the Manager says comes after it, in front of the Manager.
        NotifyMidiInputError("the MIDI input port could not be opened");
        for (int more = 0; more < 3 && rig.ShownMessage() != nullptr; ++more) {
            const QPointer<QWindow> next = qobject_cast<QWindow*>(rig.ShownMessage());
            QTRY_VERIFY(next->isExposed());
            QCOMPARE(BelongsTo(*next, *manager, next->property("title").toString()), QByteArray());
            QVERIFY(ClickWithTheMouse(*scenario::FindIn(next, QStringLiteral("okayButton"))));
            QTRY_VERIFY(!next->isVisible());
            rig.Settle();
        }
        QCOMPARE(rig.ShownMessage(), nullptr);
        manager->close();
        QTRY_VERIFY(!manager->isVisible());

        // A message of the main window.
        rig.Controller().onError("The edits could not be saved.", "Save Failed");
        QTRY_VERIFY(rig.ShownMessage() != nullptr);
        const QPointer<QWindow> message = qobject_cast<QWindow*>(rig.ShownMessage());
        QTRY_VERIFY(message->isExposed());
        QCOMPARE(BelongsTo(*message, *mainWindow, QStringLiteral("Save Failed")), QByteArray());
        QVERIFY(scenario::PressIn(message, QStringLiteral("okayButton")));
        QTRY_VERIFY(!message->isVisible());

        // The export's question over a file of that name.
        const QString existing = where.filePath(QStringLiteral("Report.pdf"));
        QFile(existing).open(QIODevice::WriteOnly);
        rig.Controller().ExportChangelogRequested_(QUrl::fromLocalFile(existing));
        QWindow* replace = WindowOf(rig.Created(QStringLiteral("ReplaceFile")));
        QVERIFY(replace != nullptr);
        QTRY_VERIFY(replace->isExposed());
        QCOMPARE(BelongsTo(*replace, *mainWindow, QStringLiteral("Replace File?")), QByteArray());
        QVERIFY(scenario::PressIn(replace, QStringLiteral("cancelButton")));

        // Another version chosen with unsaved edits: the question belongs to the
        // versions window.
        rig.Controller().GetEditController()->MarkChangeLogModified();
        QVERIFY(rig.Trigger("viewPastLogsAction"));
        QWindow* versions = WindowOf(rig.Created(QStringLiteral("ChangelogManager")));
        QVERIFY(versions != nullptr);
        QTRY_VERIFY(versions->isExposed());
        rig.Controller().ChangelogLocalSelected_(0);
        QWindow* asked = WindowOf(rig.Created(QStringLiteral("UnsavedChanges")));
        QVERIFY(asked != nullptr);
        QTRY_VERIFY(asked->isExposed());
        QCOMPARE(BelongsTo(*asked, *versions, QStringLiteral("Unsaved Changes")), QByteArray());
        QVERIFY(scenario::PressIn(asked, QStringLiteral("negateButton")));
        versions->close();
        QTRY_VERIFY(!versions->isVisible());
    }

    // Ctrl+Q with unsaved edits: the prompt stays in front of the main window
    // when the main window is raised, as a click on its title bar does.
    scenario::Program program(options.home);
    QVERIFY(program.MainWindow() != nullptr);
    auto* mainWindow = qobject_cast<QWindow*>(program.MainWindow()->GetQmlObject());
    QTRY_VERIFY(mainWindow->isExposed());
    program.MainWindow()->GetEditController()->MarkChangeLogModified();
    QVERIFY(scenario::TriggerIn(mainWindow, "quitAction"));
    QVERIFY(program.Launcher().GetSavePrompt() != nullptr);
    auto* quitPrompt = qobject_cast<QWindow*>(program.Launcher().GetSavePrompt()->GetQmlObject());
    QVERIFY(quitPrompt != nullptr);
    QTRY_VERIFY(quitPrompt->isExposed());
    QCOMPARE(BelongsTo(*quitPrompt, *mainWindow, QStringLiteral("Unsaved Changes")), QByteArray());
    QVERIFY(scenario::PressIn(quitPrompt, QStringLiteral("negateButton")));
}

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

// The notices of a show's load that has all three to give reach the screen one
// at a time, as the window manager sees it: at each moment it manages at most
// one of them, in front of the main window, the next once the one before is
// closed.
SCENARIO_FLOW(theLoadNoticesReachTheScreenOneAtATime)
{
    const QStringList order { QStringLiteral("Tempo Scale Warnings"), QStringLiteral("Click Edits Changed"),
        QStringLiteral("Change Log Edits Fixed") };
    const auto managed = [&order] {
        int count = 0;
        for (const WId window : Stacking()) {
            count += order.contains(WmName(window)) ? 1 : 0;
        }
        return count;
    };
    QTemporaryDir where;
    scenario::RigOptions options;
    options.show = scenario::DemoShowWithEveryLoadNotice(where.path().toStdString());
    Rig rig(options);
    auto* mainWindow = qobject_cast<QWindow*>(rig.Window());
    QTRY_VERIFY(mainWindow->isExposed());
    for (const QString& title : order) {
        QTRY_COMPARE(
            rig.ShownMessage() == nullptr ? QString() : rig.ShownMessage()->property("title").toString(),
            title);
        const QPointer<QWindow> notice = qobject_cast<QWindow*>(rig.ShownMessage());
        QTRY_VERIFY(notice->isExposed());
        QCOMPARE(BelongsTo(*notice, *mainWindow, title), QByteArray());
        QCOMPARE(managed(), 1);
        notice->close();
        QTRY_VERIFY(notice.isNull() || !notice->isVisible());
    }
    QTRY_COMPARE(managed(), 0);
}

// The notice a start shows first takes the keys, as every later notice does:
// the main window, which opens with it and is brought to the front, does not
// keep them, so Escape answers the notice rather than nothing, and Space does
// not start playback behind it.
SCENARIO_FLOW(theFirstNoticeOfAStartTakesTheKeys)
{
    QTemporaryDir where;
    scenario::RigOptions options;
    options.show = scenario::DemoShowWithEveryLoadNotice(where.path().toStdString());
    Rig rig(options);
    auto* mainWindow = qobject_cast<QWindow*>(rig.Window());
    QTRY_VERIFY(mainWindow->isExposed());
    QTRY_VERIFY(rig.ShownMessage() != nullptr);
    const QPointer<QWindow> notice = qobject_cast<QWindow*>(rig.ShownMessage());
    QCOMPARE(notice->title(), QStringLiteral("Tempo Scale Warnings"));
    QTRY_VERIFY(notice->isExposed());
    // The window manager has done with both windows.
    QTest::qWait(1000);
    QCOMPARE(WmName(ActiveWindow()), QStringLiteral("Tempo Scale Warnings"));
    QCOMPARE(
        QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Escape") }), 0);
    QTRY_VERIFY(notice.isNull() || !notice->isVisible());
    // The next one takes them in its turn.
    QTRY_COMPARE(rig.ShownMessage() == nullptr ? QString() : rig.ShownMessage()->property("title").toString(),
        QStringLiteral("Click Edits Changed"));
    QTRY_COMPARE(WmName(ActiveWindow()), QStringLiteral("Click Edits Changed"));
}

// A copy stopped where its main window's QML is about to load (as a slow start
// is), which opens its main window once the flow lets it go on and keeps it
// open until the flow ends it.
SCENARIO_STAGE(startHeldThenKeepTheMainWindowOpen)
{
    scenario::Program first(scenario::StageRigOptions().home, [](QQmlApplicationEngine& engine) {
        scenario::Program::HoldWhereTheMainWindowLoads(engine, [] { scenario::StageHeld(); });
    });
    STAGE_CHECK(QTest::qWaitFor([&first] { return first.MainWindow() != nullptr; }, 120000));
    QEventLoop open;
    open.exec();
}

// Two copies of the program started at the same moment on one show: the
// refused one says so in a notice that is all it shows, and that the user must
// find to end it. It stands on top of every window, also of the other copy's
// main window that maps after it (that window takes longer to open).
SCENARIO_FLOW(aRefusedCopysNoticeStandsOnTopOfTheOtherCopysWindow)
{
    QTemporaryDir home;
    scenario::RigOptions options;
    options.home = home.path().toStdString();
    scenario::InstallShow(options);
    scenario::OtherCopy first("startHeldThenKeepTheMainWindowOpen", options.home);
    QVERIFY2(first.WaitReady(), qPrintable(first.Output()));

    scenario::Program second(options.home);
    QVERIFY(second.MainWindow() == nullptr);
    const QPointer<QWindow> notice = qobject_cast<QWindow*>(second.Message());
    QVERIFY(notice != nullptr);
    QCOMPARE(notice->title(), QStringLiteral("Show Already Open"));
    QTRY_VERIFY(notice->isExposed());
    // The other copy's main window opens now, after the notice.
    first.Release();
    QVERIFY2(ManagedWindowOf(first.ProcessId()) != 0, qPrintable(first.Output()));
    // The window manager has done with every window.
    QTest::qWait(1500);
    const std::vector<WId> order = Stacking();
    QVERIFY2(!order.empty() && order.back() == notice->winId(),
        ("the notice stands under \"" + WmName(order.empty() ? 0 : order.back()).toUtf8() + "\"")
            .constData());
    QVERIFY(
        scenario::Program::EndsAfter([&notice] { scenario::PressIn(notice, QStringLiteral("okayButton")); }));
}
