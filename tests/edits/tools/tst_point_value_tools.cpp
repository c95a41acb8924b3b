// The caesura, marker, OSC cue, transpose and tempo-scale tools driven through
// their windows offscreen, against the edit controller on a recording player:
// each edit is created, changed twice and both changes undone, and what was
// created is heard (or shown) the way the player acts on it.

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <mivo_core/CL/CopyMivoEvent.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/NetworkPath.h>
#include <mivo_core/CL/Osc.h>
#include <mivo_core/CL/TempoScale.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_midi/RecorderSink.h>
#include <mivo_player_core/Interface.h>
#include <mivo_player_core/PlayerOscCallback.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CaesuraToolController.h"
#include "EditController.h"
#include "EditModel.h"
#include "EditPanelFixture.h"
#include "InterfaceTestShow.h"
#include "MarkerListModel.h"
#include "MarkerToolController.h"
#include "OscToolController.h"
#include "Permissions.h"
#include "ShowManager.h"
#include "TempoToolController.h"
#include "TimelineController.h"
#include "TransposeToolController.h"

// Registers the two statically linked QML plugins before any component is created, so the tool
// windows and TimeLine.qml can resolve their QML types.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

namespace {

using mivo::qt::EditToolController;

// The expected strings in Kinds() assume 480 ticks here, so one beat is 480 ticks and one bar
// 1920.
constexpr unsigned int kBeat = interface_test::kSmallTicksPerQuarter;
// Bar row r of a tool window starts at r * kBar, so row 1 is tick 1920 and row 3 beat 3 is 5760 +
// 3 * 480 = 7200.
constexpr unsigned int kBar = 4 * kBeat;

// The cues the player hands over as playback passes them.
class CueLog : public mivo::PlayerOscCallback {
public:
    // Records each executed cue as "start message to network". The lock pairs with Take, which the
    // test thread calls while the player hands cues over. The second argument is not used.
    void ExecuteEvent(const CL::Osc& cue, unsigned int) override
    {
        std::lock_guard lock(mutex);
        cues.push_back(QStringLiteral("%1 %2 to %3")
                           .arg(cue.start())
                           .arg(QString::fromStdString(cue.osc_properties().Message),
                               QString::fromStdString(cue.osc_properties().NetworkId)));
    }
    // Only executed cues are logged, so enqueuing and port changes do nothing.
    void EnqueueEvent(const CL::Osc&, unsigned int) override { }
    void SetPort(unsigned short) override { }

    // Empties the log in the same locked step that returns it, so a cue arriving afterwards lands
    // in the next Take and is never lost between the read and the clear.
    QStringList Take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(cues, {});
    }

private:
    std::mutex mutex;
    QStringList cues;
};

// Waits for a bus notice that the output thread sends.
class BusWait {
public:
    explicit BusWait(const char* name)
    {
        // The callback is registered with this object as its target, so the destructor can drop it
        // by target. It sets the flag under the lock before notifying, so a waiter cannot miss it.
        notify::callbackDispatcher.AddCallback(this, name, [this](void*) {
            std::lock_guard lock(mutex);
            seen = true;
            changed.notify_all();
        });
    }
    // Unregisters before the mutex and condition variable die, so the dispatcher cannot call into
    // a destroyed object. Copying is deleted because the callback captures this.
    ~BusWait() { notify::callbackDispatcher.RemoveCallbacksForTarget(this); }
    BusWait(const BusWait&) = delete;
    BusWait& operator=(const BusWait&) = delete;

    // A loaded machine plays slowly: a generous limit, never a timing check.
    bool Wait()
    {
        std::unique_lock lock(mutex);
        // The predicate form returns true at once if the notice came before Wait was called,
        // because seen stays true. It returns false only when 60 seconds pass without the notice.
        return changed.wait_for(lock, std::chrono::seconds(60), [this] { return seen; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool seen = false;
};

// What the user sets in a tool window before OK. Rows of the bar and beat combos
// (the small show's bars are listed from "1", beats 1 to 4).
struct Inputs {
    // Row indexes, not printed bar numbers: inBar 1 with inBeat 0 opens at tick 1920.
    int inBar = 0;
    int inBeat = 0;
    int outBar = 0;
    int outBeat = 0;
    // An empty number or text leaves the window's own value untouched, because RunTool skips empty
    // fields.
    QString number; // the spin box's text
    QString text; // marker name or OSC command
    // Only read for OSC cues: row 0 is NETWORK0 and row 1 is NETWORK1, the order Open registers
    // them in. Shift is applied only for caesuras and OSC cues.
    int network = -1;
    double shift = 0.0;
};

// One table row per tool: how to build its controller, how to open it for a new or an existing
// edit, the signal it closes with, the ticks a new window opens at, and three input sets with the
// Describe text each should store.
struct Kind {
    const char* name;
    unsigned char code;
    std::function<EditToolController*(QQmlEngine*, std::shared_ptr<Interface>, mivo::qt::EditController*)>
        make;
    std::function<void(EditToolController*, Interface&, std::uint32_t start, std::uint32_t end)> openNew;
    std::function<void(EditToolController*, Interface&, cmn::MivoEvent*)> openEdit;
    const char* closing;
    std::uint32_t start;
    std::uint32_t end;
    Inputs create;
    QString created;
    Inputs change1;
    QString changed1;
    Inputs change2;
    QString changed2;
    // Changelog actions one change makes (its position and its value are two).
    int actionsPerChange;
};

// A plain static_cast with no check, so the caller must know the controller's real type.
template <typename Tool> Tool* As(EditToolController* tool)
{
    return static_cast<Tool*>(tool);
}

// The stored values of an edit that its tool sets.
QString Describe(const cmn::MivoEvent& e)
{
    // Picks the fields by event code, so each tool is compared only on what it sets. For example,
    // a transpose from 1920 to 5760 by 3 prints "1920..5760 by 3".
    switch (e.code()) {
    case 'N':
        return QStringLiteral("at %1").arg(e.start());
    case 'E':
        return QStringLiteral("at %1 '%2'").arg(e.start()).arg(QString::fromStdString(e.value()));
    case 'S':
        return QStringLiteral("at %1 '%2' to %3")
            .arg(e.start())
            .arg(QString::fromStdString(e.osc_properties().Message),
                QString::fromStdString(e.osc_properties().NetworkId));
    case 'C':
        return QStringLiteral("%1..%2 by %3").arg(e.start()).arg(e.end()).arg(e.int_value());
    case 'D':
        // Seventeen significant digits print the factor exactly, so "x1.5" matches only a factor
        // of exactly 1.5. The expected factors 1.5, 1.25 and 0.5 are all exact in binary.
        return QStringLiteral("%1..%2 x%3").arg(e.start()).arg(e.end()).arg(e.float_value(), 0, 'g', 17);
    default:
        return QStringLiteral("?");
    }
}

const std::vector<Kind>& Kinds()
{
    using namespace mivo::qt;
    // A function-local static is built once, on the first call. The row order matters: the data
    // rows use it and markerBeforeTheStartIsMovedToIt reads row 1.
    static const std::vector<Kind> kinds {
        { "CaesuraTool", 'N',
            [](QQmlEngine* e, std::shared_ptr<Interface> p, EditController* c) {
                // Each controller is made with no parent, so whoever calls make owns it; RunTool
                // deletes it.
                return new CaesuraToolController(e, std::move(p), c, nullptr);
            },
            [](EditToolController* t, Interface& p, std::uint32_t start, std::uint32_t) {
                // Caesuras and OSC cues open with the same bar and beat for in and out, and pass
                // the earliest start tick as the shift floor. The marker row below passes 0.
                t->OpenForNewEvent(
                    p.GetBarBeatByTick(start), p.GetBarBeatByTick(start), p.GetMinStartTickIndex());
            },
            [](EditToolController* t, Interface&, cmn::MivoEvent* e) { t->OpenForEvent(e, 0); },
            SIGNAL(toolClosing()), kBar, kBar,
            // A shift of 10.7 ticks lands 10 ticks after the beat.
            Inputs { 1, 0, 0, 0, {}, {}, -1, 10.7 }, "at 1930", Inputs { 1, 1, 0, 0, {}, {}, -1, 0.0 },
            "at 2400", Inputs { 2, 0, 0, 0, {}, {}, -1, 30.0 }, "at 3870", 1 },
        { "MarkerTool", 'E',
            [](QQmlEngine* e, std::shared_ptr<Interface> p, EditController* c) {
                return new MarkerToolController(e, std::move(p), c, nullptr);
            },
            [](EditToolController* t, Interface& p, std::uint32_t start, std::uint32_t) {
                t->OpenForNewEvent(p.GetBarBeatByTick(start), p.GetBarBeatByTick(start), 0);
            },
            [](EditToolController* t, Interface&, cmn::MivoEvent* e) { t->OpenForEvent(e, 0); },
            SIGNAL(toolClosing()), kBar, kBar, Inputs { 1, 0, 0, 0, {}, "Verse", -1, 0.0 }, "at 1920 'Verse'",
            Inputs { 2, 1, 0, 0, {}, "Chorus", -1, 0.0 }, "at 4320 'Chorus'",
            Inputs { 3, 3, 0, 0, {}, "<b>Bridge</b>", -1, 0.0 }, "at 7200 '<b>Bridge</b>'", 2 },
        { "OscTool", 'S',
            [](QQmlEngine* e, std::shared_ptr<Interface> p, EditController* c) {
                return new OscToolController(e, std::move(p), c, nullptr);
            },
            [](EditToolController* t, Interface& p, std::uint32_t start, std::uint32_t) {
                t->OpenForNewEvent(
                    p.GetBarBeatByTick(start), p.GetBarBeatByTick(start), p.GetMinStartTickIndex());
            },
            [](EditToolController* t, Interface& p, cmn::MivoEvent* e) {
                // Only the OSC tool is opened for an existing event with the earliest start tick;
                // the other tools get 0.
                t->OpenForEvent(e, p.GetMinStartTickIndex());
            },
            SIGNAL(toolClosing()), kBar, kBar, Inputs { 1, 1, 0, 0, {}, "/mivo/volume -6", 0, 20.0 },
            "at 2420 '/mivo/volume -6' to NETWORK0", Inputs { 1, 2, 0, 0, {}, "/mivo/fadeout 3", 1, 20.0 },
            "at 2900 '/mivo/fadeout 3' to NETWORK1", Inputs { 4, 2, 0, 0, {}, "/mivo/fadeout 5", 1, 0.0 },
            "at 8640 '/mivo/fadeout 5' to NETWORK1", 2 },
        { "TransposeTool", 'C',
            [](QQmlEngine* e, std::shared_ptr<Interface> p, EditController* c) {
                return new TransposeToolController(e, std::move(p), c, nullptr);
            },
            [](EditToolController* t, Interface& p, std::uint32_t start, std::uint32_t end) {
                // Range tools open from start to end, so the window spans bars 2 and 3 (1920 to
                // 5760).
                t->OpenForNewEvent(p.GetBarBeatByTick(start), p.GetBarBeatByTick(end), 0);
            },
            [](EditToolController* t, Interface&, cmn::MivoEvent* e) { t->OpenForEvent(e, 0); },
            SIGNAL(toolClosing()), kBar, 3 * kBar, Inputs { 1, 0, 3, 0, "3", {}, -1, 0.0 }, "1920..5760 by 3",
            Inputs { 1, 2, 4, 0, "-2", {}, -1, 0.0 }, "2880..7680 by -2",
            Inputs { 0, 0, 2, 0, "9", {}, -1, 0.0 }, "0..3840 by 6", 2 },
        { "TempoTool", 'D',
            [](QQmlEngine* e, std::shared_ptr<Interface> p, EditController* c) {
                return new TempoToolController(e, std::move(p), c, nullptr);
            },
            [](EditToolController* t, Interface& p, std::uint32_t start, std::uint32_t end) {
                t->OpenForNewEvent(p.GetBarBeatByTick(start), p.GetBarBeatByTick(end), 0);
            },
            [](EditToolController* t, Interface&, cmn::MivoEvent* e) { t->OpenForEvent(e, 0); },
            SIGNAL(toolClosing()), kBar, 3 * kBar, Inputs { 1, 0, 3, 0, "150", {}, -1, 0.0 },
            "1920..5760 x1.5", Inputs { 1, 0, 4, 0, "125", {}, -1, 0.0 }, "1920..7680 x1.25",
            Inputs { 2, 0, 4, 0, "20", {}, -1, 0.0 }, "3840..7680 x0.5", 2 },
    };
    return kinds;
}

} // namespace

// Each test opens a fresh show in Open(), and cleanup() tears it down after every test function
// and data row.
class PointValueToolsTest : public QObject {
    Q_OBJECT
private slots:
    // The windows read numbers in the desktop's language: here the C locale's.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Controllers go first, then the model and the views they reference. Deferred deletes are
    // flushed while the engine still exists. The show manager is shut down before it is released,
    // and the temporary folder goes last, after everything opened from it.
    void cleanup()
    {
        editController.reset();
        timeline.reset();
        editModel.reset();
        timelineView.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view.reset();
        player.reset();
        if (showManager) {
            showManager->Shutdown();
        }
        showManager.reset();
        folder.reset();
    }

    void createChangeTwiceAndUndo_data()
    {
        // One data row per tool, named after it and carrying its index into Kinds().
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < Kinds().size(); ++i) {
            QTest::newRow(Kinds()[i].name) << static_cast<int>(i);
        }
    }

    // Through the window: create, change, change again (the second change
    // lands on the changed edit), then undo both changes and the creation.
    void createChangeTwiceAndUndo()
    {
        Open();
        QFETCH(int, row);
        const Kind& kind = Kinds()[static_cast<std::size_t>(row)];

        // An empty id means the window never opened, and RunTool has already warned.
        const std::string id = RunTool(kind, nullptr, kind.create);
        QVERIFY(!id.empty());
        QCOMPARE(Stored(id), kind.created);
        Heard(kind);

        // The edit model's copy of the event, as the edit button hands it over.
        QVERIFY(Find(id));
        // The copy returned by CopyMivoEvent lives until the end of this statement, so it outlasts
        // the whole RunTool call.
        RunTool(kind, CL::CopyMivoEvent(*Find(id)).get(), kind.change1);
        QCOMPARE(Stored(id), kind.changed1);
        QVERIFY(Find(id));
        RunTool(kind, CL::CopyMivoEvent(*Find(id)).get(), kind.change2);
        QCOMPARE(Stored(id), kind.changed2);

        // Each change is undone with actionsPerChange steps. For the marker, two undos take "at
        // 7200 '<b>Bridge</b>'" back to "at 4320 'Chorus'".
        for (int i = 0; i < kind.actionsPerChange; ++i) {
            editController->UndoRequested();
        }
        QCOMPARE(Stored(id), kind.changed1);
        for (int i = 0; i < kind.actionsPerChange; ++i) {
            editController->UndoRequested();
        }
        QCOMPARE(Stored(id), kind.created);
        // The last undo removes the created edit; Find no longer finds the id, so Stored returns
        // an empty string.
        editController->UndoRequested();
        QCOMPARE(Stored(id), QString());
    }

    // Confirmed unchanged, a tempo scale keeps its exact factor: the window's
    // percentage to the hundredth is no round trip for a value it did not change.
    void tempoUnchangedKeepsItsFactor_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("shown");
        // The second column is the percentage the window is expected to show, rounded to the
        // hundredth: 0.87654 shows as 87.65.
        QTest::newRow("1.17") << 1.17 << 117.0;
        QTest::newRow("1.175") << 1.175 << 117.5;
        QTest::newRow("0.555") << 0.555 << 55.5;
        QTest::newRow("0.87654") << 0.87654 << 87.65;
    }

    void tempoUnchangedKeepsItsFactor()
    {
        Open();
        QFETCH(double, factor);
        QFETCH(double, shown);
        CL::Editor* editor = player->GetChangeLogEditor();
        // Added straight through the change-log editor under the id TEMPO2, so no tool window has
        // touched the factor before the test.
        editor->AddEvent(CL::TempoScale(kBar, 3 * kBar, "TEMPO2", factor));
        auto copy = CL::CopyMivoEvent(*Find("TEMPO2"));
        mivo::qt::TempoToolController tool(view->Engine(), player, editController.get(), nullptr);
        tool.OpenForEvent(copy.get(), 0);
        // Connects the window's signals before OK is pressed, as RunTool does.
        tool.ConnectSignals();
        QCOMPARE(tool.GetQmlObject()->property("percent").toDouble(), shown);
        Click(tool.GetQmlObject(), "okButton");
        // An exact comparison: storing 87.65 / 100 would fail the 0.87654 row.
        QCOMPARE(Find("TEMPO2")->float_value(), factor);

        // Changed, the new percentage is taken, decimals and all.
        auto again = CL::CopyMivoEvent(*Find("TEMPO2"));
        mivo::qt::TempoToolController second(view->Engine(), player, editController.get(), nullptr);
        second.OpenForEvent(again.get(), 0);
        second.ConnectSignals();
        // For the 1.17 row the typed text is "119.5".
        SetSpinText(second.GetQmlObject(), QString::number(shown + 2.5));
        Click(second.GetQmlObject(), "okButton");
        QCOMPARE(
            Find("TEMPO2")->float_value(), static_cast<double>(static_cast<float>((shown + 2.5) / 100.0)));
    }

    // Opening an existing caesura shows its beat and its distance from it; the
    // note tells which product alone it acts in.
    void caesuraEditShowsShiftAndNote_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("note");
        // Target 0 expects no note; targets 1 and 2 each expect a note naming the single product
        // the caesura acts in.
        QTest::newRow("both") << 0 << QString();
        QTest::newRow("this product")
            << 1 << QStringLiteral("Note: This caesura will only occur in Bell|wyn.");
        QTest::newRow("sibling") << 2 << QStringLiteral("Note: This caesura will only occur in Cor|vane.");
    }

    void caesuraEditShowsShiftAndNote()
    {
        Open();
        QFETCH(int, target);
        QFETCH(QString, note);
        auto caesura = CL::MakeMivoEvent('N');
        // 1920 + 480 + 30 = 2430 ticks: bar 2, beat 2, shifted by 30. This is what the window is
        // expected to show.
        caesura->SetStart(kBar + kBeat + 30);
        caesura->SetEventId("N1");
        caesura->SetVersionTarget(target);
        mivo::qt::CaesuraToolController tool(view->Engine(), player, editController.get(), nullptr);
        // Opened only to read the window's values, so no signals are connected and nothing is
        // stored.
        tool.OpenForEvent(caesura.get(), 0);
        QObject* window = tool.GetQmlObject();
        QCOMPARE(window->property("title").toString(), QStringLiteral("Edit Caesura"));
        QCOMPARE(Child(window, "inBarInput")->property("displayText").toString(), QStringLiteral("2"));
        QCOMPARE(Child(window, "inBeatInput")->property("displayText").toString(), QStringLiteral("2"));
        QCOMPARE(window->property("inShift").toDouble(), 30.0);
        // Only a lower bound is checked: the maximum must leave room for the shown shift of 30.
        QVERIFY(window->property("inShiftMax").toInt() >= 30);
        QCOMPARE(window->property("toolNote").toString(), note);
        QCOMPARE(window->property("eventId").toString(), QStringLiteral("N1"));
    }

    // A song whose start lies between two beats: on the partial first beat the
    // microshift cannot reach before the start; elsewhere it starts at 0.
    void caesuraShiftFloorOnThePartialStartBeat()
    {
        // A start in the middle of bar 2's second beat.
        const unsigned int start = kBar + kBeat + 200;
        // The start is 1920 + 480 + 200 = 2600, which lies 200 ticks into the beat that begins at
        // 2400.
        Open(start);
        QCOMPARE(player->GetCurrentStartTickIndex(), start);
        mivo::qt::CaesuraToolController tool(view->Engine(), player, editController.get(), nullptr);
        // Both bar-beat arguments and the floor come from the song's start, as for a new caesura
        // placed there.
        tool.OpenForNewEvent(player->GetBarBeatByTick(start), player->GetBarBeatByTick(start), start);
        tool.ConnectSignals();
        QObject* window = tool.GetQmlObject();
        // On the beat holding the start, the shift can go no lower than 2600 - 2400 = 200 ticks,
        // and the default shift starts at that floor.
        QCOMPARE(window->property("inShiftMin").toInt(), 200);
        QCOMPARE(window->property("inShift").toInt(), 200);

        // Another beat: no floor, and nothing wraps below zero.
        SetCombo(window, "inBeatInput", 1);
        QCOMPARE(window->property("inShiftMin").toInt(), 0);
        QCOMPARE(window->property("inShift").toInt(), 0);
    }

    // A marker placed on the beat that holds the song's start (which lies
    // between two beats) starts exactly at the start.
    void markerBeforeTheStartIsMovedToIt()
    {
        const unsigned int start = kBar + kBeat + 200;
        Open(start);
        // Checks the row's name so that reordering Kinds() fails here instead of running another
        // tool.
        const Kind& marker = Kinds()[1];
        QCOMPARE(QByteArray(marker.name), QByteArray("MarkerTool"));
        // Bar row 0, beat 0 would be tick 0, which lies before the start at 2600. The marker is
        // expected there instead.
        const std::string id = RunTool(marker, nullptr, Inputs { 0, 0, 0, 0, {}, "Top", -1, 0.0 });
        QCOMPARE(Stored(id), QStringLiteral("at %1 'Top'").arg(start));
    }

    // Editing an OSC cue whose destination is gone shows no destination.
    void oscEditOfAMissingDestinationSelectsNone()
    {
        Open();
        // NETWORK9 is not one of the two networks Open registers.
        auto cue = std::make_unique<CL::Osc>(kBar, "S1", CL::OscProperties("/mivo/volume -3", "NETWORK9"));
        mivo::qt::OscToolController tool(view->Engine(), player, editController.get(), nullptr);
        tool.OpenForEvent(cue.get(), 0);
        QObject* window = tool.GetQmlObject();
        QCOMPARE(window->property("networkCurrentIndex").toInt(), -1);
        QCOMPARE(window->property("strValue").toString(), QStringLiteral("/mivo/volume -3"));
        // The list still holds only the two registered networks, so the missing destination does
        // not add a row.
        QCOMPARE(Child(window, "networkInput")->property("count").toInt(), 2);
    }

private:
    // The small show's song 1 on a recording player, with the edit controller
    // over the edit panel and the timeline. `startTick` moves the song's start
    // (and the earliest tick an edit may start at).
    void Open(std::uint32_t startTick = 0)
    {
        // Each call writes a fresh copy of the small show. Its song start is patched before the
        // player is made, so the player loads the patched file.
        folder = std::make_unique<interface_test::TempFolder>();
        const std::string show = interface_test::WriteSmallShow(*folder);
        if (startTick != 0) {
            SetSongStart(show, startTick);
        }
        // The cue log is shared with the player, which reports executed cues into it; Heard reads
        // it for OSC cues.
        cues = std::make_shared<CueLog>();
        showManager = std::make_shared<mivo::ShowManager>(interface_test::MakePlayer(show, cues));
        player = showManager->GetPlayer();
        // Two destinations, so the network combo has rows 0 and 1 for the OSC inputs and expected
        // strings.
        player->GetChangeLogEditor()->UpdateNetworks(
            { CL::NetworkPath("Desk", "NETWORK0", "127.0.0.1", 53000, false),
                CL::NetworkPath("Lights", "NETWORK1", "127.0.0.1", 53001, false) });
        view = std::make_unique<edits_test::EditPanelView>();
        QQmlComponent timelineComponent(
            view->Engine(), QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/TimeLine.qml")));
        // Without the timeline item no controller can be built, so a load failure stops the run
        // with QML's error text.
        timelineView.reset(timelineComponent.create());
        if (!timelineView) {
            qFatal("%s", qPrintable(timelineComponent.errorString()));
        }
        // Editing is allowed before the controllers that are handed the permissions are built.
        permissions.editAllowed = true;
        editModel = std::make_shared<mivo::qt::EditModel>(showManager, true);
        timeline = std::make_unique<mivo::qt::TimelineController>(
            timelineView.get(), view->Engine(), player, showManager, editModel, false, &permissions, true);
        editController = std::make_unique<mivo::qt::EditController>(
            view->Engine(), showManager, editModel, player, view->Panel(), *timeline, permissions, true);
        // Both controllers load song "1", the song the expected ticks refer to.
        timeline->OnSongLoaded("1");
        editController->OnSongLoaded("1");
    }

    static void SetSongStart(const std::string& show, std::uint32_t startTick)
    {
        // Patches the first song's startTick and minStartTick in show.json and writes the whole
        // document back. Opening with Truncate drops the old contents, so the new JSON is written
        // in full.
        QFile file(QString::fromStdString(show) + QStringLiteral("/show.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonArray songs = root.value(QStringLiteral("songs")).toArray();
        QJsonObject first = songs.at(0).toObject();
        first.insert(QStringLiteral("startTick"), static_cast<qint64>(startTick));
        first.insert(QStringLiteral("minStartTick"), static_cast<qint64>(startTick));
        songs.replace(0, first);
        root.insert(QStringLiteral("songs"), songs);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(root).toJson());
    }

    static QObject* Child(QObject* window, const char* name)
    {
        // A missing child stops the whole run with its name, rather than letting the tests
        // dereference null.
        QObject* child = window->findChild<QObject*>(QString::fromLatin1(name));
        if (!child) {
            qFatal("no child %s in the tool window", name);
        }
        return child;
    }

    // A user's choice in a combo box: the index, and for a bar the beats it asks for.
    static void SetCombo(QObject* window, const char* name, int index)
    {
        QObject* box = Child(window, name);
        // In Qt Quick Controls, setting currentIndex alone does not emit activated, which fires on
        // user interaction. It is invoked by hand so the window reacts as it would to a click.
        box->setProperty("currentIndex", index);
        QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index));
    }

    static void SetSpinText(QObject* window, const QString& text)
    {
        QObject* input = Child(window, "countInput");
        // The text is handed to the spin box's value property, and editingFinished then tells the
        // window the entry is done, as after typing.
        input->setProperty("value", text);
        QMetaObject::invokeMethod(input, "editingFinished");
    }

    static void Click(QObject* window, const char* button)
    {
        // invokeMethod returns false when the button has no clicked member, and QVERIFY reports
        // that.
        QVERIFY(QMetaObject::invokeMethod(Child(window, button), "clicked"));
    }

    const cmn::MivoEvent* Find(const std::string& id) const
    {
        const auto events = player->GetChangeLogEditor()->GetEventsByEventId();
        const auto found = events.find(id);
        // Returns a pointer to the editor's event for that id, or null when there is none, which
        // Stored turns into an empty string.
        return found == events.end() ? nullptr : found->second;
    }

    QString Stored(const std::string& id) const
    {
        const cmn::MivoEvent* event = Find(id);
        return event ? Describe(*event) : QString();
    }

    // Opens the kind's tool (on `event` when given), sets the inputs, presses OK
    // and releases the tool once it reports its closing, as the main window
    // does. Returns the id the window offered.
    std::string RunTool(const Kind& kind, cmn::MivoEvent* event, const Inputs& in)
    {
        // QPointer turns null if the controller is deleted elsewhere. The controller has no
        // parent, so this function deletes it on every path.
        QPointer<EditToolController> tool(kind.make(view->Engine(), player, editController.get()));
        if (event) {
            // An existing edit is opened by editing the given event; otherwise a new one is opened
            // at the kind's start and end ticks.
            kind.openEdit(tool, *player, event);
        } else {
            kind.openNew(tool, *player, kind.start, kind.end);
        }
        tool->ConnectSignals();
        connect(tool, &EditToolController::valuesUpdated, this,
            [this] { editController->RefreshAfterEdit({}, false); });
        // The spy is attached before OK is pressed, so a closing signal emitted during the click
        // is counted.
        QSignalSpy closing(tool.data(), kind.closing);
        QObject* window = tool->GetQmlObject();
        // A missing or hidden window returns an empty id, which the caller's QVERIFY then fails.
        if (!window || !window->property("visible").toBool()) {
            qWarning("%s: the tool window did not open", kind.name);
            delete tool;
            return {};
        }

        // Bar first, then beat, the order a user picks them in.
        SetCombo(window, "inBarInput", in.inBar);
        SetCombo(window, "inBeatInput", in.inBeat);
        // The findChild guard comes first because Child would stop the run. Only windows with a
        // visible end position (the range tools) get out combos.
        if (window->findChild<QObject*>(QStringLiteral("outBarInput"))
            && Child(window, "outBarInput")->property("visible").toBool()) {
            SetCombo(window, "outBarInput", in.outBar);
            SetCombo(window, "outBeatInput", in.outBeat);
        }
        if (!in.number.isEmpty()) {
            SetSpinText(window, in.number);
        }
        if (!in.text.isEmpty()) {
            window->setProperty("strValue", in.text);
        }
        // Network and shift are set only on the windows whose edits store them: network for OSC
        // cues, shift for caesuras and OSC cues.
        if (kind.code == 'S') {
            window->setProperty("networkCurrentIndex", in.network);
        }
        if (kind.code == 'N' || kind.code == 'S') {
            window->setProperty("inShift", in.shift);
        }
        // Read before OK; for a new edit this is the id the window offers, the one Stored looks up
        // afterwards.
        const std::string id = window->property("eventId").toString().toStdString();
        Click(window, "okButton");
        // Exactly one closing is expected; any other count only warns, and the stored values are
        // still compared.
        if (closing.count() != 1) {
            qWarning("%s: the tool did not report its closing", kind.name);
        }
        delete tool;
        // Flushes deferred deletes right away, so objects the tool scheduled for deletion are gone
        // before the next tool opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return id;
    }

    // The created edit as the player acts on it (or the marker list shows it).
    void Heard(const Kind& kind)
    {
        if (kind.code == 'E') {
            mivo::qt::MarkerListModel* markers = editController->GetMarkerListModel();
            QVERIFY(markers);
            // The role number is looked up by its name "name", so the test does not depend on role
            // order.
            const int nameRole = markers->roleNames().key("name");
            QStringList names;
            for (int r = 0; r < markers->rowCount(); ++r) {
                names << markers->data(markers->index(r), nameRole).toString();
            }
            // Only the created marker is listed, under the name it was created with.
            QCOMPARE(names, QStringList { QStringLiteral("Verse") });
            return;
        }
        // The recorder is reached through the concrete player type; the cast failing stops the
        // check.
        auto* handle = dynamic_cast<mivo::Bellwyn2Interface*>(player.get());
        QVERIFY(handle);
        mivo_midi::RecorderSink* recorder = handle->GetMidiOutput().GetRecorder();
        QVERIFY(recorder);
        if (kind.code == 'N') {
            // Stop, rewind, drain the output and clear the recorder so that only this run's notes
            // are counted. The waiter is made before Play so the caesura notice cannot come first.
            player->Stop();
            player->Seek(0);
            handle->GetMidiOutput().WaitUntilIdle();
            recorder->Clear();
            BusWait caesura(notify::names::hit_caesura);
            player->Play();
            QVERIFY2(caesura.Wait(), "playback did not stop at the caesura");
            handle->GetMidiOutput().WaitUntilIdle();
            // The four beats of bar 1 sound; bar 2 waits for the user.
            QCOMPARE(Pitches(*recorder), (std::vector<int> { 40, 41, 42, 43 }));
            player->Stop();
            return;
        }
        // Drops cues from earlier playback, so the final check sees only this run's cues.
        cues->Take();
        const std::vector<int> pitches = interface_test::PlaySongToEnd(*handle, { 1 });
        // The song has 32 note-ons, one per beat of eight bars, so a dropped or extra note fails
        // here.
        QCOMPARE(pitches.size(), std::size_t { 32 });
        if (kind.code == 'C') {
            // Bars 2 and 3 three half steps up, the rest as written.
            for (int beat : { 0, 3, 4, 11, 12, 31 }) {
                const int written = 40 + beat;
                QCOMPARE(
                    pitches[static_cast<std::size_t>(beat)], beat >= 4 && beat < 12 ? written + 3 : written);
            }
        } else if (kind.code == 'D') {
            // Bars 2 and 3 at 150 %: their beats follow each other two thirds as far apart.
            const std::vector<double> times = NoteTimes(*recorder);
            // Beats 1 to 2 come before the region; beats 5 to 6 lie inside it; beats 13 to 14 come
            // after it.
            const double plain = times[2] - times[1];
            const double scaled = times[6] - times[5];
            QVERIFY(plain > 0.0);
            QVERIFY2(
                std::abs(scaled / plain - 2.0 / 3.0) < 0.01, qPrintable(QString::number(scaled / plain)));
            QVERIFY2(
                std::abs((times[14] - times[13]) / plain - 1.0) < 0.01, "after the region the tempo is back");
        } else if (kind.code == 'S') {
            // Exactly one cue is expected: the created one at 2420, with its message and
            // destination.
            QCOMPARE(cues->Take(), QStringList { QStringLiteral("2420 /mivo/volume -6 to NETWORK0") });
        }
    }

    static std::vector<int> Pitches(mivo_midi::RecorderSink& recorder)
    {
        std::vector<int> pitches;
        for (const mivo_midi::RecordedEvent& e : recorder.GetEvents()) {
            // Only note-ons count, in the order the recorder kept them; data1 holds the pitch.
            if (e.IsNoteOn()) {
                pitches.push_back(e.data1);
            }
        }
        return pitches;
    }

    // Scheduled times of the note-ons in seconds from the first.
    static std::vector<double> NoteTimes(mivo_midi::RecorderSink& recorder)
    {
        std::vector<double> times;
        // Times are measured from the first note-on's scheduled time, so the first entry is 0.
        mivo_midi::TimeSource::TimePoint first {};
        for (const mivo_midi::RecordedEvent& e : recorder.GetEvents()) {
            if (!e.IsNoteOn()) {
                continue;
            }
            if (times.empty()) {
                first = e.scheduled;
            }
            times.push_back(std::chrono::duration<double>(e.scheduled - first).count());
        }
        return times;
    }

    // Members are destroyed in reverse order, and permissions is declared before the controllers
    // that use it. cleanup() also resets them explicitly, in its own order.
    std::unique_ptr<interface_test::TempFolder> folder;
    std::shared_ptr<CueLog> cues;
    std::shared_ptr<mivo::ShowManager> showManager;
    std::shared_ptr<Interface> player;
    std::unique_ptr<edits_test::EditPanelView> view;
    std::unique_ptr<QObject> timelineView;
    mivo::qt::Permissions permissions;
    std::shared_ptr<mivo::qt::EditModel> editModel;
    std::unique_ptr<mivo::qt::TimelineController> timeline;
    std::unique_ptr<mivo::qt::EditController> editController;
};

// QTEST_MAIN creates the application and runs the private slots. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(PointValueToolsTest)
#include "tst_point_value_tools.moc"
