// The MIDI manager over a recording player whose machine has two MIDI sources:
// opening, typed and learned bindings, the rows' states, and commands kept with
// the show; and over a JACK server that stops answering or goes away.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <memory>

#include "FakeJack.h"
#include "InterfaceTestShow.h"
#include "MidiManagerController.h"
#include "ShowManager.h"

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_midi/midi_commands/CommandIds.h>

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using mivo::qt::MidiManagerCommandController;
using mivo::qt::MidiManagerController;

namespace {

// Counts the bindings the player is given (every SetMidiCommand and every learn).
class BindingCounter {
public:
    BindingCounter()
    {
        notify::callbackDispatcher.AddCallback(
            this, notify::names::midiCommandLearned, [this](void*) { ++count; });
    }
    ~BindingCounter() { notify::callbackDispatcher.RemoveCallbacksForTarget(this); }
    std::atomic<int> count { 0 };
};

} // namespace

class MidiManagerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<interface_test::TempFolder> temp;
    std::string folder;
    std::shared_ptr<mivo::Bellwyn2Interface> player;
    std::shared_ptr<mivo::ShowManager> showManager;
    std::unique_ptr<QQmlEngine> engine;

    // Made as the main window makes it, once it has listed and opened the sources.
    std::unique_ptr<MidiManagerController> Make() { return Settled(MakeOn(showManager)); }

    std::unique_ptr<MidiManagerController> MakeOn(std::shared_ptr<mivo::ShowManager> shows)
    {
        auto controller = std::make_unique<MidiManagerController>(engine.get(), shows, nullptr, nullptr);
        if (controller->GetQmlObject() == nullptr) {
            qWarning("the MIDI manager was not created");
        }
        return controller;
    }

    static std::unique_ptr<MidiManagerController> Settled(std::unique_ptr<MidiManagerController> controller)
    {
        if (!QTest::qWaitFor([&controller] { return !controller->IsBusy(); }, 20000)) {
            qWarning("the MIDI manager did not list its sources");
        }
        return controller;
    }

    static QVariant Row(const MidiManagerController& controller, int commandId, const char* property)
    {
        for (const auto& row : controller.Rows()) {
            if (row->GetCommandId() == commandId) {
                return row->GetQmlObject()->property(property);
            }
        }
        return {};
    }

    static MidiManagerCommandController& RowController(const MidiManagerController& controller, int commandId)
    {
        for (const auto& row : controller.Rows()) {
            if (row->GetCommandId() == commandId) {
                return *row;
            }
        }
        qFatal("no row for the command");
    }

    void NewPlayer()
    {
        if (player) {
            player->Shutdown();
        }
        player = interface_test::MakePlayerWithSources(folder, { "Pedal", "Keys" });
        showManager = std::make_shared<mivo::ShowManager>(player);
    }

private slots:
    void initTestCase()
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void init()
    {
        temp = std::make_unique<interface_test::TempFolder>();
        folder = interface_test::WriteSmallShow(*temp);
        NewPlayer();
    }

    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        player->Shutdown();
        showManager.reset();
        player.reset();
        temp.reset();
    }

    void cleanupTestCase() { engine.reset(); }

    void openingWithTwoSourcesOpensTheFirst()
    {
        QVERIFY(!player->HasMidiSource());
        auto controller = Make();
        QObject* window = controller->GetQmlObject();
        QVERIFY(player->HasMidiSource());
        QCOMPARE(int(player->GetConnectedSourceIndex()), 0);
        QCOMPARE(window->property("sourceIndex").toInt(), 0);
        QCOMPARE(window->property("sourceStatus").toBool(), true);
        QCOMPARE(window->property("sourceModel").toStringList(), QStringList({ "Pedal", "Keys" }));
        QCOMPARE(controller->Rows().size(), player->GetCommandNames().size());
        auto* column = window->property("commandColumnObject").value<QQuickItem*>();
        QVERIFY(column != nullptr);
        QCOMPARE(column->childItems().size(), qsizetype(controller->Rows().size()));

        // The source already open is not opened again; another one is.
        controller->onSourceSelected_(0);
        QTRY_VERIFY(!controller->IsBusy());
        QCOMPARE(int(player->GetConnectedSourceIndex()), 0);
        controller->onSourceSelected_(1);
        QTRY_VERIFY(!controller->IsBusy());
        QCOMPARE(int(player->GetConnectedSourceIndex()), 1);
        QCOMPARE(window->property("sourceStatus").toBool(), true);
        controller->onSourceSelected_(9); // cannot be opened: said, not thrown
        QTRY_VERIFY(!controller->IsBusy());
        QVERIFY(!player->HasMidiSource());
        QCOMPARE(window->property("sourceStatus").toBool(), false);
    }

    // Opened while the JACK server is stopped: the window is there at once and
    // the GUI thread goes on while the sources are asked for; past the bound
    // the server's silence is said once, and the list stays empty. Once the
    // server answers again, opening the Manager lists and opens its source.
    void openingAgainstAJackServerThatDoesNotAnswerLeavesTheWindowAnswering()
    {
        mivo_midi::test::FakeJack jack(std::chrono::seconds(2));
        {
            auto jackPlayer = std::shared_ptr<mivo::Bellwyn2Interface>(
                interface_test::MakePlayerOnJack(folder, jack.Server()));
            auto shows = std::make_shared<mivo::ShowManager>(jackPlayer);
            interface_test::InputNotices notices;
            jack.Freeze();
            {
                auto controller = MakeOn(shows);
                QObject* window = controller->GetQmlObject();
                QVERIFY(window != nullptr);
                // The listing waits on the server; the window does not.
                jack.WaitUntilCallsWait(1);
                QVERIFY(controller->IsBusy());
                QCOMPARE(window->property("sourceStatus").toBool(), false);
                QTRY_VERIFY_WITH_TIMEOUT(!controller->IsBusy(), 20000);
                QCOMPARE(window->property("sourceModel").toStringList(), QStringList());
                QCOMPARE(window->property("sourceStatus").toBool(), false);
                QCOMPARE(notices.Said(), std::vector<std::string> { "The JACK server does not answer." });
            }
            jack.Thaw();
            QTRY_VERIFY(jack.Server().Answering());
            auto controller = Settled(MakeOn(shows));
            QObject* window = controller->GetQmlObject();
            QCOMPARE(window->property("sourceModel").toStringList(), QStringList({ "Seq:out" }));
            QCOMPARE(window->property("sourceStatus").toBool(), true);
            QCOMPARE(notices.Said().size(), std::size_t(1));
            controller.reset();
            QThreadPool::globalInstance()->waitForDone();
            jackPlayer->Shutdown();
        }
    }

    // The JACK server of the open source goes away: the lamp goes out, also
    // in the Manager opened again.
    void theLampGoesOutWhenTheSourcesJackServerGoesAway()
    {
        mivo_midi::test::FakeJack jack;
        {
            auto jackPlayer = std::shared_ptr<mivo::Bellwyn2Interface>(
                interface_test::MakePlayerOnJack(folder, jack.Server()));
            auto shows = std::make_shared<mivo::ShowManager>(jackPlayer);
            {
                auto controller = Settled(MakeOn(shows));
                QObject* window = controller->GetQmlObject();
                QCOMPARE(window->property("sourceModel").toStringList(), QStringList({ "Seq:out" }));
                QCOMPARE(window->property("sourceStatus").toBool(), true);
                jack.GoAway();
                QTRY_COMPARE(window->property("sourceStatus").toBool(), false);
            }
            auto controller = Settled(MakeOn(shows));
            QCOMPARE(controller->GetQmlObject()->property("sourceStatus").toBool(), false);
            QVERIFY(!jackPlayer->HasMidiSource());
            controller.reset();
            QThreadPool::globalInstance()->waitForDone();
            jackPlayer->Shutdown();
        }
        // The source's client, lost with the server, was freed by the second
        // listing (as JACK 2 frees it) and never handed to libjack after.
        QCOMPARE(jack.CallsOnFreedClients(), 0);
    }

    // Whether the item shows whole: inside the window and inside every item
    // that clips it.
    static bool Shown(const QQuickWindow& window, const QQuickItem& item)
    {
        const QRectF place = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
        if (!item.isVisible() || place.height() <= 0
            || !QRectF(0, 0, window.width(), window.height()).contains(place)) {
            return false;
        }
        for (const QQuickItem* up = item.parentItem(); up != nullptr; up = up->parentItem()) {
            if (up->clip() && !up->mapRectToScene(QRectF(0, 0, up->width(), up->height())).contains(place)) {
                return false;
            }
        }
        return true;
    }

    // Brings the row into view where it lies in a list that scrolls.
    static void ScrollTo(QQuickItem& row)
    {
        for (QQuickItem* up = row.parentItem(); up != nullptr; up = up->parentItem()) {
            if (up->inherits("QQuickFlickable")) {
                const QPointF top
                    = row.mapToItem(up->property("contentItem").value<QQuickItem*>(), QPointF());
                const qreal last = std::max(0.0, up->property("contentHeight").toReal() - up->height());
                up->setProperty("contentY", std::min(top.y(), last));
                return;
            }
        }
    }

    // Every command row, and Close, can be reached: at the height the window
    // opens with and in a window made as short as it allows, the rows scroll.
    void everyCommandAndCloseCanBeReached()
    {
        auto controller = Make();
        auto* window = qobject_cast<QQuickWindow*>(controller->GetQmlObject());
        QVERIFY(window != nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY2(window->minimumHeight() < window->maximumHeight(), "the window cannot be resized");
        for (const int height : { window->height(), window->minimumHeight() }) {
            window->resize(window->width(), height);
            QTRY_COMPARE(window->height(), height);
            QQuickItem* close = window->findChild<QQuickItem*>("closeButton");
            QVERIFY(close != nullptr);
            // The layout follows the new size at the next frame.
            QTRY_VERIFY2(
                Shown(*window, *close), qPrintable(QStringLiteral("Close is outside at %1").arg(height)));
            for (const auto& row : controller->Rows()) {
                auto* item = qobject_cast<QQuickItem*>(row->GetQmlObject());
                QVERIFY(item != nullptr);
                ScrollTo(*item);
                QTRY_VERIFY2(Shown(*window, *item),
                    qPrintable(QStringLiteral("%1 cannot be reached at %2")
                                   .arg(item->property("commandName").toString())
                                   .arg(height)));
            }
        }
        window->close();
    }

    void anUnsetRowSendsOnlyOnceAllThreePartsAreSet()
    {
        auto controller = Make();
        MidiManagerCommandController& row = RowController(*controller, midi_commands::Stop);
        BindingCounter bindings;
        row.onChannelChanged_(2);
        row.onNoteChanged_(40);
        QCOMPARE(bindings.count.load(), 0);
        QVERIFY(player->GetLearnedCommands().empty());
        row.onMidiStatusChanged_(0xB0);
        QCOMPARE(bindings.count.load(), 1);
        QCOMPARE(player->GetLearnedCommands().at(midi_commands::Stop),
            (midi_commands::LearnedCommand { midi_commands::Stop, 0xB0, 2, 40 }));
        // Numbers no message can carry are ignored.
        row.onChannelChanged_(16);
        row.onNoteChanged_(128);
        row.onMidiStatusChanged_(0x80);
        QCOMPARE(bindings.count.load(), 1);
        QCOMPARE(player->GetLearnedCommands().at(midi_commands::Stop).note, 40);
    }

    void theRowPickersSendWhatTheUserPicks()
    {
        auto controller = Make();
        MidiManagerCommandController& row = RowController(*controller, midi_commands::Play);
        QObject* item = row.GetQmlObject();
        BindingCounter bindings;
        item->findChild<QObject*>("channelPicker")->setProperty("currentIndex", 15);
        item->findChild<QObject*>("notePicker")->setProperty("currentIndex", 64);
        QCOMPARE(bindings.count.load(), 0);
        item->findChild<QObject*>("statusPicker")->setProperty("currentIndex", 0);
        QCOMPARE(bindings.count.load(), 1);
        QCOMPARE(player->GetLearnedCommands().at(midi_commands::Play),
            (midi_commands::LearnedCommand { midi_commands::Play, 0x90, 15, 64 }));
    }

    void learnedAndUnlearnedRows()
    {
        auto controller = Make();
        BindingCounter bindings;
        MidiManagerCommandController& row = RowController(*controller, midi_commands::Pause);
        QCOMPARE(Row(*controller, midi_commands::Pause, "learnedCommand").toBool(), false);
        QCOMPARE(Row(*controller, midi_commands::Pause, "channelIndex").toInt(), -1);

        row.onLearnClicked_();
        QVERIFY(player->IsMidiCommandLearning(midi_commands::Pause));
        QCOMPARE(Row(*controller, midi_commands::Pause, "learningCommand").toBool(), true);
        QCOMPARE(Row(*controller, midi_commands::Pause, "enabledCommand").toBool(), false);

        // The player learns from the source and reports it; the main window decodes it.
        player->InjectMidiMessage({ 0x9F, 60, 100 });
        QCOMPARE(bindings.count.load(), 1);
        controller->MidiLearned(midi_commands::Pause, 0x90, 15, 60);
        QCOMPARE(Row(*controller, midi_commands::Pause, "learnedCommand").toBool(), true);
        QCOMPARE(Row(*controller, midi_commands::Pause, "learningCommand").toBool(), false);
        QCOMPARE(Row(*controller, midi_commands::Pause, "enabledCommand").toBool(), true);
        QCOMPARE(Row(*controller, midi_commands::Pause, "channelIndex").toInt(), 15);
        QCOMPARE(Row(*controller, midi_commands::Pause, "midiNoteIndex").toInt(), 60);
        QCOMPARE(Row(*controller, midi_commands::Pause, "midiStatusIndex").toInt(), 0);
        QCOMPARE(
            row.GetQmlObject()->findChild<QObject*>("channelPicker")->property("currentIndex").toInt(), 15);
        QCOMPARE(bindings.count.load(), 1); // showing a learned message sends nothing back

        controller->MidiUnlearned(midi_commands::Pause);
        QCOMPARE(Row(*controller, midi_commands::Pause, "learnedCommand").toBool(), false);
        QCOMPARE(Row(*controller, midi_commands::Pause, "channelIndex").toInt(), -1);
        QCOMPARE(Row(*controller, midi_commands::Pause, "midiStatusIndex").toInt(), 3);

        // Notices for commands without a row change nothing.
        controller->MidiLearned(200, 0x90, 0, 1);
        controller->MidiUnlearned(200);
        QCOMPARE(bindings.count.load(), 1);
    }

    void learnedCommandsSurviveAShowReload()
    {
        {
            auto controller = Make(); // opens "Pedal"
            RowController(*controller, midi_commands::NextSong).onLearnClicked_();
            player->InjectMidiMessage({ 0xB0, 20, 127 });
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        NewPlayer();
        auto controller = Make();
        QCOMPARE(Row(*controller, midi_commands::NextSong, "learnedCommand").toBool(), true);
        QCOMPARE(Row(*controller, midi_commands::NextSong, "midiStatusIndex").toInt(), 1);
        QCOMPARE(Row(*controller, midi_commands::NextSong, "midiNoteIndex").toInt(), 20);
        QCOMPARE(player->GetLearnedCommands().at(midi_commands::NextSong).note, 20);
    }
};

QTEST_MAIN(MidiManagerTest)
#include "tst_midi_manager.moc"
