// The main window's own faults as a rehearsal team met them: a save that failed
// on the way out, an export over a file that is there, a MIDI input problem
// while the MIDI Manager is open, the latest log of a show without a web
// service, and a region chosen back to front.
#include "ScenarioFlows.h"
#include "ScenarioProgram.h"
#include "ScenarioRig.h"

#include "DialogController.h"
#include "EditToolController.h"
#include "InputDialogController.h"
#include "Launcher.h"
#include "MusicalMainController.h"
#include "QmlController.h"
#include "UnsavedChangesPrompt.h"

#include <mivo_player_core/EngineError.h>
#include <mivo_player_core/Interface.h>

#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <QtTest>

#include <filesystem>
#include <string>

using scenario::Rig;
namespace fs = std::filesystem;

namespace {

// The controller the window last announced under `name`, as `spy` heard it.
QObject* LastCreated(const QSignalSpy& spy, const char* name)
{
    for (auto it = spy.crbegin(); it != spy.crend(); ++it) {
        if (it->at(0).toString() == QLatin1String(name)) {
            return it->at(1).value<QObject*>();
        }
    }
    return nullptr;
}

// The number of changes to the changelog of the song shown.
std::size_t EventCount(Rig& rig)
{
    return rig.Player().GetChangeLogPanelEvents().size();
}

} // namespace

// "Save and Close" into a show folder that has gone: the save fails and the
// program stays. Once the folder is back, an ordinary Save saves and the
// program goes on running: the user asked to close only while that first save
// was under way.
SCENARIO_FLOW(aSaveAfterAFailedSaveAndCloseKeepsTheProgramOpen)
{
    QTemporaryDir home;
    scenario::RigOptions options;
    options.home = home.path().toStdString();
    const fs::path folder = scenario::InstallShow(options);
    scenario::Program program(options.home);
    mivo::qt::MusicalMainController* main = program.MainWindow();
    QVERIFY(main != nullptr);
    QSignalSpy created(main, &mivo::qt::MusicalMainController::controllerCreated);
    QObject* window = main->GetQmlObject();

    QVERIFY(scenario::PressIn(window, QStringLiteral("edit_marker")));
    auto* tool = qobject_cast<mivo::qt::EditToolController*>(LastCreated(created, "MarkerTool"));
    QVERIFY(tool != nullptr);
    tool->GetQmlObject()->setProperty("strValue", QStringLiteral("Unsaved")); // typed in
    QVERIFY(scenario::PressIn(tool->GetQmlObject(), QStringLiteral("okButton")));
    QTRY_VERIFY(main->HasUnsavedEdits());

    auto* mainWindow = qobject_cast<QWindow*>(window);
    QVERIFY(!scenario::Program::EndsAfter([mainWindow] { mainWindow->close(); }, 300));
    mivo::qt::InputDialogController* prompt = program.Launcher().GetSavePrompt();
    QVERIFY(prompt != nullptr && prompt->GetQmlObject() != nullptr);
    QCOMPARE(prompt->GetQmlObject()->property("text").toString(),
        QString::fromLatin1(mivo::qt::UnsavedChangesPrompt::kQuitText));

    fs::rename(folder, folder.parent_path() / "Renamed");
    QObject* promptWindow = prompt->GetQmlObject();
    QVERIFY(!scenario::Program::EndsAfter(
        [promptWindow] { QVERIFY(scenario::PressIn(promptWindow, QStringLiteral("okayButton"))); }, 500));
    fs::rename(folder.parent_path() / "Renamed", folder);
    QVERIFY(LastCreated(created, "Dialog") != nullptr);
    QCOMPARE(main->GetDialogController()->GetQmlObject()->property("title").toString(),
        QStringLiteral("Save Failed"));
    QVERIFY(main->HasUnsavedEdits());

    // The folder is back; the user reads the message, saves as usual and works on.
    QVERIFY(scenario::PressIn(main->GetDialogController()->GetQmlObject(), QStringLiteral("okayButton")));
    QVERIFY(!scenario::Program::EndsAfter(
        [window] { QVERIFY(scenario::PressIn(window, QStringLiteral("edit_save"))); }, 1000));
    QVERIFY(!main->HasUnsavedEdits());
    QCOMPARE(main->GetDialogController()->GetQmlObject()->property("title").toString(),
        QStringLiteral("Save Complete"));
    QVERIFY(mainWindow->isVisible());
}

// Export Event Log over a file that is there asks first, as a desktop program
// does: Cancel leaves the file as it was, Replace writes the report over it. A
// name the user typed without ".pdf" asks about the file it will be written to.
SCENARIO_FLOW(exportAsksBeforeItReplacesAFile)
{
    QTemporaryDir where;
    const QString target = where.filePath(QStringLiteral("Rehearsal notes.pdf"));
    const QByteArray before = "kept until the user says otherwise";
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    auto contents = [&target] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    Rig rig;
    QObject* menu = rig.Shown("menu").value<QObject*>();
    QObject* dialog = menu->findChild<QObject*>(QStringLiteral("exportDialog"));
    QVERIFY(dialog != nullptr);
    auto exportTo = [&](const QString& typed) {
        QVERIFY(QMetaObject::invokeMethod(menu, "openExportDialog"));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(typed));
        QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
        QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
        rig.Settle();
    };

    exportTo(where.filePath(QStringLiteral("Rehearsal notes")));
    auto* prompt = qobject_cast<mivo::qt::InputDialogController*>(rig.Created(QStringLiteral("ReplaceFile")));
    QVERIFY2(prompt != nullptr, "the export asked nothing");
    QPointer<QObject> promptWindow = prompt->GetQmlObject();
    QVERIFY(promptWindow != nullptr && promptWindow->property("visible").toBool());
    const QString question = promptWindow->property("text").toString();
    QVERIFY2(
        question.contains(QStringLiteral("\"Rehearsal notes.pdf\" already exists")), qPrintable(question));
    QCOMPARE(contents(), before);
    QVERIFY(rig.Press(promptWindow, QStringLiteral("cancelButton")));
    rig.Settle();
    QTRY_VERIFY(promptWindow == nullptr);
    QCOMPARE(contents(), before);

    exportTo(target);
    prompt = qobject_cast<mivo::qt::InputDialogController*>(rig.Created(QStringLiteral("ReplaceFile")));
    QVERIFY(prompt != nullptr && prompt->GetQmlObject() != nullptr);
    promptWindow = prompt->GetQmlObject();
    QCOMPARE(promptWindow->property("acceptButtonText").toString(), QStringLiteral("Replace"));
    QVERIFY(rig.Press(promptWindow, QStringLiteral("okayButton")));
    rig.Settle();
    QVERIFY(contents().startsWith("%PDF"));
    QVERIFY2(!rig.MessageTitles().contains(QStringLiteral("Export Failed")),
        qPrintable(rig.MessageTitles().join(QLatin1Char(','))));
}

// A MIDI input problem while the MIDI Manager is open shows in front of the
// manager, where the user can read and close it, not behind it.
SCENARIO_FLOW(aMidiInputProblemShowsInFrontOfTheMidiManager)
{
    Rig rig;
    QVERIFY(rig.Trigger("midiManagerAction"));
    QObject* manager = rig.Created(QStringLiteral("MidiManager"));
    QVERIFY(manager != nullptr);
    auto* managerWindow
        = qobject_cast<QWindow*>(qobject_cast<mivo::qt::QmlController*>(manager)->GetQmlObject());
    QVERIFY(managerWindow != nullptr && managerWindow->isVisible());
    QCOMPARE(managerWindow->modality(), Qt::ApplicationModal);

    NotifyMidiInputError("the MIDI input port could not be opened");
    QTRY_VERIFY(rig.ShownMessage() != nullptr);
    auto* message = qobject_cast<QWindow*>(rig.ShownMessage());
    QCOMPARE(message->property("title").toString(), QStringLiteral("MIDI Input Problem"));
    QCOMPARE(message->transientParent(), managerWindow);
    // Closing the manager leaves the message on screen until it is read.
    managerWindow->close();
    rig.Settle();
    QVERIFY(rig.ShownMessage() == message);
}

// The message that refuses a region ending before it starts hides nothing the
// user typed: none of the In and Out boxes and their names, no count, no
// button; and the window grows to show it whole.
SCENARIO_FLOW(aRefusedRegionsMessageCoversNoneOfTheTool)
{
    const char* const tools[][2] = { { "edit_cut", "CutTool" }, { "edit_skip", "SkipTool" },
        { "edit_repeat", "RepeatTool" }, { "edit_tempo", "TempoTool" }, { "edit_transpose", "TransposeTool" },
        { "edit_vamp", "VampTool" }, { "edit_click", "ClickTool" } };
    const char* const uncovered[] = { "inBarLabel", "inBarInput", "inBeatLabel", "inBeatInput", "outBarLabel",
        "outBarInput", "outBeatLabel", "outBeatInput", "selectAllButton", "countInput", "clickInput",
        "okButton", "cancelButton" };
    Rig rig;
    QVERIFY(rig.ChooseSong(QStringLiteral("2A")));
    for (const auto& tool : tools) {
        const char* const button = tool[0];
        const char* const name = tool[1];
        rig.SelectOnTimeline(rig.TickOf("3", 1), rig.TickOf("5", 1));
        QVERIFY2(rig.Press(QString::fromLatin1(button)), name);
        const QPointer<QObject> window = rig.Tool(QString::fromLatin1(name))->GetQmlObject();
        QVERIFY2(window != nullptr, name);
        auto* quickWindow = qobject_cast<QQuickWindow*>(window);
        QVERIFY(quickWindow != nullptr);
        auto item = [&window](const char* objectName) {
            return window->findChild<QQuickItem*>(QLatin1String(objectName));
        };
        const int inRow = item("inBarInput")->property("currentIndex").toInt();
        const int outRow = item("outBarInput")->property("currentIndex").toInt();
        item("inBarInput")->setProperty("currentIndex", outRow);
        item("outBarInput")->setProperty("currentIndex", inRow);
        QVERIFY(rig.Press(window, QStringLiteral("okButton")));
        rig.Settle();
        QQuickItem* message = item("rangeMessage");
        QVERIFY2(message != nullptr && message->isVisible(), name);

        auto scene = [](const QQuickItem* shown) {
            return shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        };
        // What is wrong with the window as laid out now; empty when nothing is.
        auto fault = [&]() -> QString {
            const QRectF windowRect(0, 0, quickWindow->width(), quickWindow->height());
            const QRectF messageRect = scene(message);
            if (!windowRect.contains(messageRect)) {
                return QStringLiteral("%1: the message is cut off").arg(QLatin1String(name));
            }
            for (const char* other : uncovered) {
                const QQuickItem* shown = item(other);
                if (shown == nullptr || !shown->isVisible()) {
                    continue;
                }
                const QRectF otherRect = scene(shown);
                if (messageRect.intersects(otherRect)) {
                    return QStringLiteral("%1: the message covers %2")
                        .arg(QLatin1String(name), QLatin1String(other));
                }
                if (!windowRect.contains(otherRect)) {
                    return QStringLiteral("%1: %2 is cut off").arg(QLatin1String(name), QLatin1String(other));
                }
            }
            return {};
        };
        QTRY_VERIFY2(fault().isEmpty(), qPrintable(fault()));
        QVERIFY(rig.Press(window, QStringLiteral("cancelButton")));
        rig.Settle();
    }
}

// Download Latest Log on a show without a web-service address says that at
// once: it does not first ask what becomes of the unsaved edits for a download
// that cannot happen, and the edits stay.
SCENARIO_FLOW(downloadLatestLogWithoutAWebServiceSaysSoFirst)
{
    Rig rig;
    rig.SelectOnTimeline(rig.TickOf("3", 1), rig.TickOf("4", 1));
    QVERIFY(rig.Press(QStringLiteral("edit_cut")));
    QVERIFY(rig.Press(rig.Tool(QStringLiteral("CutTool"))->GetQmlObject(), QStringLiteral("okButton")));
    rig.Settle();
    QVERIFY(rig.Controller().HasUnsavedEdits());

    QVERIFY(rig.Trigger("downloadLatestLogAction"));
    rig.Settle();
    QVERIFY2(rig.Created(QStringLiteral("UnsavedChanges")) == nullptr, "asked about the edits first");
    QVERIFY(rig.ShownMessage() != nullptr);
    QCOMPARE(rig.ShownMessage()->property("title").toString(), QStringLiteral("Download Error"));
    const QString text = rig.MessageText(QStringLiteral("Download Error"));
    QVERIFY2(text.contains(QStringLiteral("no web-service address")), qPrintable(text));
    QVERIFY(rig.Controller().HasUnsavedEdits());
}

// A region chosen with its Out before its In: OK keeps the window open with
// what was chosen and says why; with the Out moved after the In, OK makes it.
SCENARIO_FLOW(aRegionEndingBeforeItStartsKeepsTheToolOpen)
{
    struct Tool {
        const char* button;
        const char* name;
    };
    for (const Tool& tool : { Tool { "edit_cut", "CutTool" }, Tool { "edit_repeat", "RepeatTool" },
             Tool { "edit_tempo", "TempoTool" } }) {
        Rig rig;
        QVERIFY(rig.ChooseSong(QStringLiteral("2A")));
        const std::size_t events = EventCount(rig);
        rig.SelectOnTimeline(rig.TickOf("3", 1), rig.TickOf("5", 1));
        QVERIFY2(rig.Press(QString::fromLatin1(tool.button)), tool.name);
        const QPointer<QObject> window = rig.Tool(QString::fromLatin1(tool.name))->GetQmlObject();
        QVERIFY(window != nullptr);
        auto box = [&window](const char* name) { return window->findChild<QObject*>(QLatin1String(name)); };
        // Out bar 3, In bar 5: typed back to front.
        const int inRow = box("inBarInput")->property("currentIndex").toInt();
        const int outRow = box("outBarInput")->property("currentIndex").toInt();
        box("inBarInput")->setProperty("currentIndex", outRow);
        box("outBarInput")->setProperty("currentIndex", inRow);
        const QString chosenIn = box("inBarInput")->property("displayText").toString();

        QVERIFY(rig.Press(window, QStringLiteral("okButton")));
        rig.Settle();
        QVERIFY2(window != nullptr && window->property("visible").toBool(), tool.name);
        QCOMPARE(box("inBarInput")->property("displayText").toString(), chosenIn);
        QObject* panel = box("barAndBeatPanel");
        const QString message = panel->property("rangeMessage").toString();
        QVERIFY2(
            message.contains(QStringLiteral("Out position must come after the In")), qPrintable(message));
        QVERIFY(box("rangeMessage")->property("visible").toBool());
        QVERIFY2(!rig.MessageTitles().contains(QStringLiteral("Edit Failed")), tool.name);
        QCOMPARE(EventCount(rig), events);

        // Put right, the region is taken and the window goes.
        box("inBarInput")->setProperty("currentIndex", inRow);
        box("outBarInput")->setProperty("currentIndex", outRow);
        QVERIFY(panel->property("rangeMessage").toString().isEmpty());
        QVERIFY(rig.Press(window, QStringLiteral("okButton")));
        rig.Settle();
        QVERIFY2(window == nullptr || !window->property("visible").toBool(), tool.name);
        QCOMPARE(EventCount(rig), events + 1);
    }
}
