/*
 * Qt Test suite that builds the musical main window controller over the demo show and checks what
 * the window shows, what the player does and which signals the controller emits. Each test gets
 * its own temporary data folder, recording product and QML engine from init. Make then builds the
 * controller and its two MIDI spies, and cleanup tears everything down in reverse order. Player
 * notifications reach the controller through Send on the GUI dispatcher, and Flush waits for them
 * by sending a marker through the MIDI-cancel path. Any warning from the window's own QML
 * documents fails the test that caused it.
 */
#include "RecordingProduct.h"

#include "DialogController.h"
#include "InstalledShow.h"
#include "MixerController.h"
#include "MusicalMainController.h"
#include "ResponsiveMenuController.h"
#include "TimelineController.h"

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/GuiDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>
#include <mivo_player_core/Interface.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

// Registers the two statically linked QML plugins with this executable, so the engine can resolve
// the window's QML modules from the resource import path that init adds.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using main_window_test::RecordingProduct;
using mivo::qt::MusicalMainController;

namespace {

// The generated demo show; MIVO_DEMO_SHOW_DIR in the environment overrides it.
std::filesystem::path DemoShow()
{
    return mivo::InstalledShow::DemoShowSource();
}

// The test's id is cast straight to a GuiEventKind, so the controller's enum values must match the
// bus's kinds. Value and text default to 0 and null, for notifications that carry no payload. The
// ordering test calls this from plain std::threads, not only from the GUI thread.
void Send(int id, int value = 0, const char* text = nullptr)
{
    // Our ids are the bus's kinds in the same order.
    notify::guiDispatcher.Send(static_cast<notify::GuiEventKind>(id), value, text);
}

// Collects the warnings of the main window's own documents.
QStringList* viewWarnings = nullptr;
// Kept so that CollectViewWarnings can pass every message on, and so that cleanupTestCase can put
// the handler back.
QtMessageHandler previousHandler = nullptr;

// Keeps any message that is neither debug nor info and whose text names one of the listed QML
// documents. A message naming two documents is kept twice, which does no harm, because cleanup
// only checks whether the list is empty. Every message is still forwarded, so the normal output
// stays visible.
void CollectViewWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const char* const documents[] = { "MusicalMain.qml", "PlayControl.qml", "ShowStatusBanner.qml",
        "ShowBannerValue.qml", "JumpToBar.qml", "MixerTrack.qml", "MarkerTool.qml" };
    // viewWarnings is null outside initTestCase and cleanupTestCase, so messages are only
    // forwarded there, not kept.
    if (viewWarnings != nullptr && type != QtDebugMsg && type != QtInfoMsg) {
        for (const char* document : documents) {
            if (message.contains(QLatin1String(document))) {
                viewWarnings->append(message);
            }
        }
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

} // namespace

// The main window over the demo show: show load, the player's notifications as
// the window shows them, and transport from the window to a recording player.
class MusicalMainControllerTest : public QObject {
    Q_OBJECT

private slots:
    // The demo show check comes first: if it fails, QVERIFY2 returns before the handler is
    // installed, and no warnings are collected.
    void initTestCase()
    {
        QVERIFY2(std::filesystem::exists(DemoShow() / "show.json"), "the build wrote no demo show");
        viewWarnings = &warnings;
        previousHandler = qInstallMessageHandler(CollectViewWarnings);
    }

    // Restores the handler that was active before initTestCase and stops collecting.
    void cleanupTestCase()
    {
        qInstallMessageHandler(previousHandler);
        viewWarnings = nullptr;
    }

    // Runs before each test, so every test starts with an empty warning list and its own temporary
    // folder, product and engine.
    void init()
    {
        warnings.clear();
        workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(workDir->isValid());
        // XDG_DATA_HOME is pointed into the temporary folder before the product and engine exist.
        // The show install and the settings file therefore land in a folder that is removed after
        // each test, and DataFolder resolves under it.
        qputenv("XDG_DATA_HOME", workDir->filePath(QStringLiteral("data")).toLocal8Bit());
        product = std::make_unique<RecordingProduct>();
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    // The controller was built from raw pointers to the engine and the product, so it is destroyed
    // before both. The temporary folder goes last, after everything that may write to it. The
    // spies are released first, while their sender is still alive.
    void cleanup()
    {
        learned.reset();
        unlearned.reset();
        stopped.reset();
        created.reset();
        controller.reset();
        engine.reset();
        product.reset();
        workDir.reset();
        // Checked after teardown, so QML warnings raised while the window is destroyed also fail
        // the test that just ran.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // Make installs the demo show into the data folder. The title must combine the show name and
    // account holder read from the demo show's own package info.
    void demoShowIsInstalledAndNamedInTheTitle()
    {
        Make();
        const std::filesystem::path data = DataFolder();
        QCOMPARE(mivo::InstalledShow::ReadCurrentShowFolderName(data), std::string("demo_show"));
        // The controller's show folder is the installed copy under the data folder, not the source
        // demo show.
        QCOMPARE(controller->GetShowFolder(), (data / "demo_show").string());
        const auto package = mivo::networking::ShowPackageInfo::FromShowFolder(DemoShow().string());
        QCOMPARE(Window()->property("title").toString(),
            QStringLiteral("Bell|wyn - %1 - %2")
                .arg(
                    QString::fromStdString(package.showName), QString::fromStdString(package.accountHolder)));
        QVERIFY(Window()->property("visible").toBool());
        // The export base name must end with the account holder's name.
        QVERIFY(Window()
                    ->property("exportBaseName")
                    .toString()
                    .endsWith(QString::fromStdString(package.accountHolder)));
        // Bell|wyn shows the album art the demo show brings.
        QVERIFY(Window()->property("showAlbumArtImage").toBool());
        QVERIFY(Window()->property("albumArtImageUrl").toUrl().isLocalFile());
    }

    // The banner fields change through asynchronous load notifications, so each is polled until it
    // leaves its empty or "TBD" placeholder.
    void bannerShowsTheLoadedSong()
    {
        Make();
        QObject* window = Window();
        QTRY_VERIFY(!window->property("songTitle").toString().isEmpty());
        QTRY_VERIFY(window->property("key").toString() != QLatin1String("TBD"));
        QTRY_VERIFY(window->property("tempo").toString() != QLatin1String("TBD"));
        QTRY_VERIFY(window->property("meter").toString() != QLatin1String("TBD"));
        // The window shows the first entry of the player's song list after a load.
        const auto songs = controller->GetPlayer()->GetSongNamesBySongNumber();
        QCOMPARE(window->property("songTitle").toString(), QString::fromStdString(songs.begin()->second));
        // The song loaded: the mixer page has its controller.
        QTRY_VERIFY(controller->GetMixerController() != nullptr);
    }

    // play, pause and stop act on the player at once, so those checks run without retries. Notes,
    // PlayStarted and the play control's properties only change once the product's clock is
    // advanced by hand.
    void transportFromTheWindowReachesThePlayer()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        QObject* controls = PlayControl();
        QSignalSpy started(controller.get(), &MusicalMainController::PlayStarted);

        QMetaObject::invokeMethod(controls, "play");
        QVERIFY(player->GetIsPlaying());
        QVERIFY(product->Clock()->AdvanceBySeconds(2.0));
        QTRY_VERIFY(RecordingProduct::NoteOns(*player) > 0);
        QTRY_COMPARE(started.count(), 1);
        QTRY_VERIFY(controls->property("pauseEnabled").toBool());
        // Expected to be set by the same update that enabled pause, so no retry is used here.
        QVERIFY(controls->property("stopToggled").toBool());
        // MIVO_MAIN_WINDOW_SNAPSHOT=<file.png> keeps a picture of the playing window
        // (run it under xvfb-run on the program's own backend).
        if (auto* shown = qobject_cast<QQuickWindow*>(Window());
            shown && qEnvironmentVariableIsSet("MIVO_MAIN_WINDOW_SNAPSHOT")) {
            // Moves playback on until the measure counter leaves "0000", then waits briefly so the
            // picture shows a rendered, moving window.
            QVERIFY(product->Clock()->AdvanceBySeconds(3.0));
            QTRY_VERIFY(Window()->property("measure").toString() != QLatin1String("0000"));
            QTest::qWait(300);
            shown->grabWindow().save(qEnvironmentVariable("MIVO_MAIN_WINDOW_SNAPSHOT"));
        }

        // Pause toggles: the first call pauses and the second resumes playing.
        QMetaObject::invokeMethod(controls, "pause");
        QVERIFY(player->GetIsPaused());
        QTRY_VERIFY(controls->property("pauseToggled").toBool());
        QMetaObject::invokeMethod(controls, "pause");
        QVERIFY(player->GetIsPlaying());

        QMetaObject::invokeMethod(controls, "stop");
        QVERIFY(player->IsStopped());
        QTRY_VERIFY(!controls->property("pauseEnabled").toBool());

        // Needs at least two songs. After stop the player is on the first song, nextSong moves to
        // the second key, and the title follows asynchronously. prevSong then returns to the first
        // song.
        const auto songs = player->GetSongNamesBySongNumber();
        QVERIFY(songs.size() >= 2);
        const std::string first = songs.begin()->first;
        const std::string second = std::next(songs.begin())->first;
        QCOMPARE(player->GetCurrentSongNumber(), first);
        QMetaObject::invokeMethod(controls, "nextSong");
        QCOMPARE(player->GetCurrentSongNumber(), second);
        QTRY_COMPARE(Window()->property("songTitle").toString(), QString::fromStdString(songs.at(second)));
        QMetaObject::invokeMethod(controls, "prevSong");
        QCOMPARE(player->GetCurrentSongNumber(), first);
    }

    // The window fits the common small screens (1280 x 720 and 1280 x 800, less a
    // title bar, borders and a desktop panel), maximised or at its smallest, with
    // every control inside it and none over another.
    void theWindowFitsSmallScreens()
    {
        // The sizes are the two screens less 10 pixels of width and 60 of height: 1280 − 10 =
        // 1270, 720 − 60 = 660 and 800 − 60 = 740. The window's own minimum size is checked as
        // well, and it must fit inside the smaller of the two.
        Make();
        auto* window = qobject_cast<QQuickWindow*>(Window());
        QVERIFY(window != nullptr);
        const QSize smallest = window->minimumSize();
        const QList<QSize> sizes = { { 1270, 660 }, { 1270, 740 }, smallest };
        QVERIFY2(smallest.width() <= 1270 && smallest.height() <= 660,
            qPrintable(QStringLiteral("the smallest window is %1 x %2")
                           .arg(smallest.width())
                           .arg(smallest.height())));
        // Each control that must be reached; those of one row must not overlap.
        const QStringList controls = { "responsiveMenu", "modeBar", "prevButton", "nextButton", "stopButton",
            "playButton", "pauseButton", "exitVampButton", "measureText", "beatText", "volumeIndicator",
            "oscText", "cornerLogo", "timelineEditPanel", "edit_caesura", "edit_click", "edit_cut",
            "edit_marker", "edit_repeat", "edit_skip", "edit_tempo", "edit_transpose", "edit_vamp",
            "edit_osc", "edit_edit", "edit_delete", "undo", "redo", "edit_save", "edit_share", "songListView",
            "mixerView", "eventListView", "logVersionLabel" };
        for (const QSize& size : sizes) {
            // The spy is made before the resize, so only frames drawn after it are counted.
            QSignalSpy frames(window, &QQuickWindow::frameSwapped);
            window->resize(size);
            QTRY_COMPARE(window->size(), size);
            // The layouts follow the new size before the next frame.
            QTRY_VERIFY(frames.count() > 0);
            // Each control must exist, be visible, have a non-zero size and lie wholly inside this
            // rectangle.
            const QRectF inside(0, 0, size.width(), size.height());
            QList<QPair<QString, QRectF>> places;
            for (const QString& name : controls) {
                auto* item = window->findChild<QQuickItem*>(name);
                QVERIFY2(item != nullptr && item->isVisible(), qPrintable(name));
                // Maps each item into window coordinates, so items with different parents can be
                // compared.
                const QRectF place = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                QVERIFY2(place.width() > 0 && place.height() > 0 && inside.contains(place),
                    qPrintable(QStringLiteral("%1 (%2, %3, %4 x %5) lies outside a %6 x %7 window")
                                   .arg(name)
                                   .arg(place.x())
                                   .arg(place.y())
                                   .arg(place.width())
                                   .arg(place.height())
                                   .arg(size.width())
                                   .arg(size.height())));
                places.append({ name, place });
            }
            // Each pair is tested once: 34 controls give 34 × 33 / 2 = 561 pairs.
            for (int i = 0; i < places.size(); ++i) {
                for (int j = i + 1; j < places.size(); ++j) {
                    const QRectF overlap = places[i].second.intersected(places[j].second);
                    // Nesting is allowed, as with an edit button inside the edit panel. So are
                    // strips under a pixel wide, as when two buttons share an edge at the same x
                    // and their overlap has width 0.
                    const bool nested = places[i].second.contains(places[j].second)
                        || places[j].second.contains(places[i].second);
                    QVERIFY2(nested || overlap.width() < 1 || overlap.height() < 1,
                        qPrintable(QStringLiteral("%1 and %2 overlap in a %3 x %4 window")
                                       .arg(places[i].first, places[j].first)
                                       .arg(size.width())
                                       .arg(size.height())));
                }
            }
        }
    }

    // The player ends a fade on its own thread; what follows runs on the GUI thread.
    void fadeOutEndsOnTheGuiThreadWithTheNextSong()
    {
        // The lambda uses a DirectConnection, so it runs on whichever thread emits FadeComplete
        // and records that thread for the check below.
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const auto songs = player->GetSongNamesBySongNumber();
        const std::string second = std::next(songs.begin())->first;
        QThread* completedOn = nullptr;
        connect(
            controller.get(), &MusicalMainController::FadeComplete, controller.get(),
            [&completedOn] { completedOn = QThread::currentThread(); }, Qt::DirectConnection);

        controller->Fade_(500); // not playing: nothing happens
        controller->Play_();
        QVERIFY(product->Clock()->AdvanceBySeconds(0.5));
        // Only this second fade runs, because the player is now playing. When it completes, the
        // player moves on to the next song and is left not faded.
        controller->Fade_(500);
        QVERIFY(product->Clock()->AdvanceBySeconds(2.0));
        QTRY_VERIFY(completedOn != nullptr);
        QCOMPARE(completedOn, QCoreApplication::instance()->thread());
        QTRY_COMPARE(player->GetCurrentSongNumber(), second);
        QVERIFY(!player->GetIsFaded());
    }

    // Fading to stop also reports FadeComplete exactly once, but it leaves the player stopped
    // instead of moving to another song.
    void fadeToStopStopsOnTheGuiThread()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        QSignalSpy completed(controller.get(), &MusicalMainController::FadeComplete);
        controller->Play_();
        QVERIFY(product->Clock()->AdvanceBySeconds(0.5));
        controller->FadeToStop_(500);
        QVERIFY(product->Clock()->AdvanceBySeconds(2.0));
        QTRY_COMPARE(completed.count(), 1);
        QVERIFY(player->IsStopped());
    }

    // The prompt's ok reports its result through JumpToBarResult at once, so the counts are
    // compared without retries.
    void jumpToBarFromThePrompt()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        QObject* jump = Window()->findChild<QObject*>(QStringLiteral("jumpToBar"));
        QVERIFY(jump);
        QSignalSpy results(controller.get(), &MusicalMainController::JumpToBarResult);

        jump->setProperty("barNum", QStringLiteral("3"));
        QMetaObject::invokeMethod(jump, "ok");
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.at(0).at(0).toBool(), true);
        QCOMPARE(player->GetBarString(player->GetTickIndex()), std::string("3"));

        // An out-of-range bar reports false and leaves the position at bar 3.
        jump->setProperty("barNum", QStringLiteral("9999"));
        QMetaObject::invokeMethod(jump, "ok");
        QCOMPARE(results.count(), 2);
        QCOMPARE(results.at(1).at(0).toBool(), false);
        QCOMPARE(player->GetBarString(player->GetTickIndex()), std::string("3"));
    }

    // One row per entry of the notification table, named by the entry's name.
    void eachNotificationMovesItsProperty_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < static_cast<int>(Notifications().size()); ++row) {
            QTest::newRow(Notifications()[row].name) << row;
        }
    }

    // The load's own notifications are awaited first, and then the entry's prerequisite ids are
    // sent with default payloads, as when stopped needs started first. Flush lets all of them be
    // handled before the spies are made or cleared, so only the entry's own notification and the
    // final Flush are counted.
    void eachNotificationMovesItsProperty()
    {
        QFETCH(int, row);
        Make();
        // The load's own notifications first, so they cannot overwrite ours.
        QTRY_VERIFY(!Window()->property("songTitle").toString().isEmpty());
        QTRY_VERIFY(controller->GetMixerController() != nullptr);
        const Notification& notification = Notifications()[row];
        for (int id : notification.before) {
            Send(id);
        }
        Flush();
        // Made here rather than in Make, so a Stopped signal from the load or the prerequisites is
        // not counted.
        stopped = std::make_unique<QSignalSpy>(controller.get(), &MusicalMainController::Stopped);
        created = std::make_unique<QSignalSpy>(controller.get(), &MusicalMainController::controllerCreated);
        // Cleared after Flush, because Flush's marker itself emits MidiUnlearned.
        learned->clear();
        unlearned->clear();
        Send(notification.id, notification.value, notification.text);
        Flush();
        QVERIFY2(notification.shows(*this), notification.name);
    }

    // Each row gives the label text sent, the label and value the window shows, and the background
    // colour. The keyword matches in any letter case, and "repeat vamp" takes the repeat colour. A
    // caesura with value 0 shows no value, ClearPickupBeat empties both fields, and markup in a
    // label is shown unchanged.
    void flowControlLabelValueAndColour_data()
    {
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shownLabel");
        QTest::addColumn<QString>("shownValue");
        QTest::addColumn<QString>("colour");
        QTest::newRow("skip in capitals") << QByteArray("SKIP to bar 12") << 12 << "SKIP to bar 12"
                                          << "12"
                                          << "#6e3493";
        QTest::newRow("vamp in any case") << QByteArray("VaMp") << 2 << "VaMp"
                                          << "2"
                                          << "#00bfff";
        QTest::newRow("repeat before vamp") << QByteArray("repeat vamp") << 1 << "repeat vamp"
                                            << "1"
                                            << "#daa520";
        QTest::newRow("caesura") << QByteArray("Caesura") << 0 << "Caesura"
                                 << ""
                                 << "#dc143c";
        QTest::newRow("pickup beat") << QByteArray("PickupBeat") << 3 << "PickupBeat"
                                     << "3"
                                     << "#333333";
        QTest::newRow("clear pickup beat") << QByteArray("ClearPickupBeat") << 5 << ""
                                           << ""
                                           << "#333333";
        QTest::newRow("markup stays text") << QByteArray("<b>Vamp</b>") << 1 << "<b>Vamp</b>"
                                           << "1"
                                           << "#00bfff";
    }

    // Only the label is polled; the value and colour are expected to be set by the same update.
    void flowControlLabelValueAndColour()
    {
        QFETCH(QByteArray, label);
        QFETCH(int, value);
        QFETCH(QString, shownLabel);
        QFETCH(QString, shownValue);
        QFETCH(QString, colour);
        Make();
        QObject* window = Window();
        Send(MusicalMainController::StatusFlowControl, value, label.constData());
        QTRY_COMPARE(window->property("flowControlLabel").toString(), shownLabel);
        QCOMPARE(window->property("flowControlValue").toString(), shownValue);
        QCOMPARE(window->property("flowControlBackgroundColor").value<QColor>().name(), colour);
    }

    // Four player threads notifying at once: each thread's notifications are
    // shown in the order it sent them, and none is lost.
    void notificationsKeepTheirOrderPerThread()
    {
        Make();
        QObject* window = Window();
        QTRY_VERIFY(!window->property("songTitle").toString().isEmpty());
        // Each notification's value comes back through MidiUnlearned, one signal per
        // notification, so the spy holds the order in which they were handled.
        QSignalSpy handled(controller.get(), &MusicalMainController::MidiUnlearned);

        constexpr int kThreads = 4;
        constexpr int kEach = 250;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int n = 0; n < kEach; ++n) {
                    Send(MusicalMainController::MIDICommandCanceled, t * 10000 + n);
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        QTRY_COMPARE(handled.count(), kThreads * kEach);
        std::map<int, int> next;
        // next holds, per thread, the position expected next. Any gap or reordering within a
        // thread fails the comparison.
        for (const QList<QVariant>& arguments : handled) {
            const int value = arguments.at(0).toInt();
            QCOMPARE(value % 10000, next[value / 10000]);
            ++next[value / 10000];
        }
        // All four threads must have been seen.
        QCOMPARE(static_cast<int>(next.size()), kThreads);
    }

    // Connections are made once however often the show is loaded: one press of
    // play plays once, one press of pause pauses.
    void reloadTwiceThenPlayPlaysOnce()
    {
        // One player from Make and one from each reload make the three players counted below.
        Make();
        controller->ReloadShow_();
        controller->ReloadShow_();
        QCOMPARE(product->PlayersMade(), 3);
        std::shared_ptr<Interface> player = controller->GetPlayer();
        QSignalSpy started(controller.get(), &MusicalMainController::PlayStarted);

        QMetaObject::invokeMethod(Window(), "play");
        QVERIFY(player->GetIsPlaying());
        QVERIFY(product->Clock()->AdvanceBySeconds(1.0));
        QTRY_COMPARE(started.count(), 1);
        // The extra wait would catch a second PlayStarted from connections duplicated across
        // loads.
        QTest::qWait(100);
        QCOMPARE(started.count(), 1);

        // A pause connected twice would pause and then resume, so this one call must leave the
        // player paused.
        QMetaObject::invokeMethod(Window(), "pause");
        QVERIFY(player->GetIsPaused());
    }

    void reloadShutsThePreviousPlayerDown()
    {
        Make();
        // After the reload, the earlier player is shut down, and the controller holds a different
        // player that is still running.
        std::shared_ptr<Interface> first = controller->GetPlayer();
        controller->ReloadShow_();
        QVERIFY(first->IsShutDown());
        QVERIFY(controller->GetPlayer() != first);
        QVERIFY(!controller->GetPlayer()->IsShutDown());
    }

    void destroyingTheControllerStopsAPlayingPlayer()
    {
        Make();
        // The test's shared_ptr keeps the player alive after the controller is gone, so the test
        // checks it stopped and then shuts it down itself.
        std::shared_ptr<Interface> player = controller->GetPlayer();
        QMetaObject::invokeMethod(Window(), "play");
        QVERIFY(player->GetIsPlaying());
        controller.reset();
        QVERIFY(player->IsStopped());
        player->Shutdown();
    }

    // A notification posted just before the controller goes is dropped with it.
    void notificationAfterDestructionReachesNothing()
    {
        Make();
        QPointer<QObject> window = Window();
        // Fifty notifications are still queued when the controller is destroyed, and one more is
        // sent after that. processEvents delivers them all.
        for (int n = 0; n < 50; ++n) {
            Send(MusicalMainController::Key, 0, "C");
        }
        controller.reset();
        Send(MusicalMainController::Key, 0, "D");
        QCoreApplication::processEvents();
        // Runs the pending deferred deletions. The QPointer then being null shows the window
        // object was deleted along with the controller.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    // The export dialog starts in the documents folder, or in the home folder
    // of an account that has none: never in a folder that is not there.
    void exportStartsInAFolderThatExists()
    {
        // HOME is pointed at an empty account folder under the temporary folder, so the result
        // does not depend on the real home folder. The old value is restored at the end.
        const QByteArray home = qgetenv("HOME");
        const QString account = workDir->filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(account));
        qputenv("HOME", QFile::encodeName(account));
        Make();
        QCOMPARE(WindowProperty("exportFolder").toUrl(), QUrl::fromLocalFile(account));
        controller.reset();
        // A second controller is built after Documents exists, and it must pick that folder
        // instead of home.
        QVERIFY(QDir().mkpath(account + QStringLiteral("/Documents")));
        Make();
        QCOMPARE(WindowProperty("exportFolder").toUrl(),
            QUrl::fromLocalFile(account + QStringLiteral("/Documents")));
        qputenv("HOME", home);
    }

    // A show whose player cannot be made: the controller never comes to be, and
    // an engine error reported afterwards reaches nothing of it.
    void controllerThatFailsToLoadLeavesNothingSubscribed()
    {
        // A product whose player factory always throws, so the controller's constructor cannot
        // finish.
        class NoPlayerProduct : public RecordingProduct {
        public:
            std::unique_ptr<Interface> createInterface(
                const QString&, std::shared_ptr<mivo::PlayerOscCallback>) override
            {
                throw std::runtime_error("no player for this show");
            }
        } noPlayer;
        // Counts the engine-error callbacks before the failed construction. An equal count
        // afterwards shows the failed controller left no subscription behind.
        const std::size_t before = notify::callbackDispatcher.CallbackCount(notify::names::engineError);
        // The controller exists only inside the macro, and its constructor must let the factory's
        // exception propagate.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, MusicalMainController failed(engine.get(), &noPlayer));
        QCOMPARE(notify::callbackDispatcher.CallbackCount(notify::names::engineError), before);
        const std::string text = "The output device went away.";
        // This notification and the event processing after it have no assertion. The test relies
        // on them running without reaching the half-built controller.
        notify::callbackDispatcher.Notify(notify::names::engineError, const_cast<std::string*>(&text));
        QCoreApplication::processEvents();
    }

    // What goes wrong on the mixer page is shown in the window, also what went
    // wrong while the page was being made, before the window could listen.
    void mixerErrorsAreShown()
    {
        // Reports an error from its own constructor, before the main controller could have
        // connected to the mixer's error signal.
        class MixerFailingAsMade : public mivo::qt::MixerController {
        public:
            MixerFailingAsMade(QObject* view, QQmlEngine* engine)
                : MixerController(view, engine)
            {
                ReportError_("The mixer page could not be filled.", "Mixer Error");
            }
        };
        class ProductWithAFailingMixer : public RecordingProduct {
        public:
            std::unique_ptr<mivo::qt::MixerController> createMixerController(QObject* view,
                QQmlEngine* engine, std::shared_ptr<Interface>, std::shared_ptr<mivo::AppSettings>) override
            {
                return std::make_unique<MixerFailingAsMade>(view, engine);
            }
        };
        product = std::make_unique<ProductWithAFailingMixer>();
        Make();
        // The dialog controller appears asynchronously, and DialogTitle yields an empty string
        // while it is null, so the comparison is retried until the early error is shown.
        QTRY_COMPARE(DialogTitle(controller->GetDialogController()), QStringLiteral("Mixer Error"));
        QCOMPARE(controller->GetDialogController()->GetQmlObject()->property("text").toString(),
            QStringLiteral("The mixer page could not be filled."));

        // A later mixer error joins the queue behind the dialogs already waiting, so the title
        // does not change yet.
        emit controller->GetMixerController()->error(
            "A section mute request was issued for a section that does not exist.", "Error Muting Section");
        // After the messages that came before it are read (the welcome among them).
        QCOMPARE(DialogTitle(controller->GetDialogController()), QStringLiteral("Mixer Error"));
        // Closes the shown dialogs one by one until the muting error is on top, closing at most
        // three.
        for (int before = 0; before < 3
             && DialogTitle(controller->GetDialogController()) != QLatin1String("Error Muting Section");
             ++before) {
            QPointer<QObject> shown = controller->GetDialogController()->GetQmlObject();
            QVERIFY(QMetaObject::invokeMethod(shown, "close"));
            // Each dialog is only destroyed after close returns, so the QPointer is polled.
            QTRY_VERIFY(shown.isNull());
        }
        QCOMPARE(DialogTitle(controller->GetDialogController()), QStringLiteral("Error Muting Section"));
    }

    // The welcome is a window of its own: it opens only once the main window has
    // drawn its first frame, and a message that came first keeps its place.
    void welcomeOpensAfterTheFirstFrame_data()
    {
        // With no earlier message the welcome is shown first. With an earlier message, that
        // message keeps first place.
        QTest::addColumn<QString>("earlierMessage");
        QTest::addColumn<QString>("shownTitle");
        QTest::newRow("nothing before") << QString() << QStringLiteral("Welcome to Bell|wyn");
        QTest::newRow("a message before") << QStringLiteral("One") << QStringLiteral("One");
    }

    void welcomeOpensAfterTheFirstFrame()
    {
        QFETCH(QString, earlierMessage);
        QFETCH(QString, shownTitle);
        Make();
        auto* window = qobject_cast<QQuickWindow*>(Window());
        QVERIFY(window);
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        // Nothing is shown right after Make, because the welcome waits for the first frame.
        QVERIFY(controller->GetDialogController() == nullptr);
        if (!earlierMessage.isEmpty()) {
            // The second argument becomes the dialog's title, as the expected title "One" shows.
            controller->onError("first", earlierMessage.toStdString());
        }
        QTRY_VERIFY(swapped.count() > 0);
        QTRY_COMPARE(DialogTitle(controller->GetDialogController()), shownTitle);
        // After more event processing the title is unchanged, so the welcome did not push in front
        // of the earlier message.
        QCoreApplication::processEvents();
        QCOMPARE(DialogTitle(controller->GetDialogController()), shownTitle);
    }

    void readOnlyChangelogTurnsEditingOffAndSaysSoOnce()
    {
        const std::filesystem::path data = DataFolder();
        std::filesystem::create_directories(data);
        // The demo show is installed by hand first, so the extra changelog can be placed in its
        // folder before Make loads it.
        mivo::InstalledShow::InstallDemoShow(data, DemoShow());
        // Writes a changelog file that declares data version 99. The permission checks below show
        // that the load treats such a show as one it may read but not edit.
        QFile newer(QString::fromStdString((data / "demo_show" / "Newer-99.0.logdata").string()));
        QVERIFY(newer.open(QIODevice::WriteOnly));
        newer.write("{\"dataVersion\": 99, \"version\": {\"major\": 99, \"minor\": 0}, \"songs\": []}");
        newer.close();

        // The welcome notice stays away, so the window shows what the load said.
        QFile settings(QString::fromStdString((data / "general_settings.mivo").string()));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // Turns the welcome notice off, so the first dialog shown is the one the load produced.
        settings.write("[Dialogs]\nShowRehearsalNotice=false\n");
        settings.close();

        Make();
        QVERIFY(!controller->HasEditPermission());
        QVERIFY(controller->GetDialogController() != nullptr);
        QCOMPARE(DialogTitle(controller->GetDialogController()), QStringLiteral("Upgrade to Edit"));

        // Once per load: another load says it once more, nothing else does.
        QStringList titles;
        // From here on, records the title of every Dialog the controller creates.
        connect(controller.get(), &MusicalMainController::controllerCreated,
            [&titles](const QString& name, QObject* created) {
                if (name == QLatin1String("Dialog")) {
                    titles.append(DialogTitle(created));
                }
            });
        // Setting the same permissions again must not repeat the notice.
        controller->SetPermissions(controller->GetPermissions());
        QVERIFY(titles.isEmpty());
        // Read: the next load's message does not wait for it.
        QVERIFY(QMetaObject::invokeMethod(controller->GetDialogController()->GetQmlObject(), "close"));
        QCoreApplication::processEvents();
        controller->ReloadShow_();
        // A reload says it once more, and the show stays not editable.
        QCOMPARE(titles, QStringList { QStringLiteral("Upgrade to Edit") });
        QVERIFY(!controller->HasEditPermission());
    }

    // The plus key (the keypad's too) is the menu's zoom in, whatever the menu shows.
    void plusKeyAsksTheMenuToZoomIn()
    {
        Make();
        // The spy is on the menu controller, because the key is turned into the menu's zoom-in
        // request.
        QSignalSpy zoomIn(
            controller->GetMenuController(), &mivo::qt::ResponsiveMenuController::ZoomInRequested);
        // The key as the window's own key handler receives it (the offscreen
        // window never becomes active, so no item holds the focus).
        auto* keyHandler = Window()->findChild<QQuickItem*>(QStringLiteral("keyHandler"));
        QVERIFY(keyHandler);
        // The plus key with the keypad modifier is sent straight to the key handler item. It must
        // be accepted and produce exactly one zoom-in request.
        QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
        QCoreApplication::sendEvent(keyHandler, &plus);
        QVERIFY(plus.isAccepted());
        QCOMPARE(zoomIn.count(), 1);
    }

    // The menu zooms with an animation that runs to its end while the timeline
    // controller follows each step, even when the timeline is rebuilt meanwhile.
    void menuZoomRunsTheTimelineToItsNewScale()
    {
        Make();
        // A song load starts at scale 1: zoom once the song is in.
        QTRY_VERIFY(controller->GetMixerController() != nullptr);
        auto* line = WindowProperty("timelineControl").value<QObject*>();
        QVERIFY(line);
        // A freshly loaded song starts at scale 1.0.
        QCOMPARE(line->property("viewScale").toDouble(), 1.0);
        auto* menu = controller->GetMenuController();
        emit menu->ZoomInRequested();
        // Rebuilding the timeline while the zoom animation runs must not stop it from reaching
        // 1.6.
        controller->GetTimelineController()->RebuildTimeline();
        QTRY_COMPARE(line->property("viewScale").toDouble(), 1.6);
        emit menu->ZoomOutRequested();
        QTRY_COMPARE(line->property("viewScale").toDouble(), 1.0);
        // Where a zoom lands is kept.
        controller->GetTimelineController()->RebuildTimeline();
        QTest::qWait(300);
        QCOMPARE(line->property("viewScale").toDouble(), 1.0);
    }

    // The window's own marker tool stays hidden; the marker button opens a tool
    // window of its own.
    void markerButtonOpensItsOwnToolWindow()
    {
        Make();
        // The window's own marker tool must stay hidden both before and after the button press.
        auto* held = Window()->findChild<QQuickWindow*>(QStringLiteral("markerTool"));
        QVERIFY(held);
        QVERIFY(!held->isVisible());
        QSignalSpy made(controller.get(), &MusicalMainController::controllerCreated);
        // Exactly one controller, named MarkerTool, is created. Its QML object is a separate
        // window that is visible.
        QVERIFY(QMetaObject::invokeMethod(Window(), "markerButtonPressed", Q_ARG(int, 0)));
        QCOMPARE(made.count(), 1);
        QCOMPARE(made.at(0).at(0).toString(), QStringLiteral("MarkerTool"));
        auto* tool = qobject_cast<mivo::qt::QmlController*>(made.at(0).at(1).value<QObject*>());
        QVERIFY(tool);
        QObject* opened = tool->GetQmlObject();
        QVERIFY(opened != nullptr && opened != held);
        QVERIFY(opened->property("visible").toBool());
        QVERIFY(!held->isVisible());
    }

    // The window never closes by itself: it tells the controller, which leaves
    // the decision to whoever owns it.
    void closingTheWindowOnlyTellsTheController()
    {
        Make();
        auto* window = qobject_cast<QQuickWindow*>(Window());
        // close emits Closing exactly once, yet the window stays visible, so closing is left to
        // whoever owns the controller.
        QSignalSpy closing(controller.get(), &MusicalMainController::Closing);
        window->close();
        QCOMPARE(closing.count(), 1);
        QVERIFY(window->isVisible());
    }

    void writableChangelogAllowsEditing()
    {
        // The unchanged demo show leaves editing allowed.
        Make();
        QVERIFY(controller->HasEditPermission());
    }

private:
    // One case of the notification test. It holds a row name, the event kind to send, its value
    // and text, and the kinds sent first with default payloads. shows is a predicate over the test
    // that must hold after the send has been flushed.
    struct Notification {
        const char* name;
        int id;
        int value;
        const char* text;
        std::vector<int> before;
        std::function<bool(MusicalMainControllerTest&)> shows;
    };

    // Returns a function-local static table, built on first call and shared by the data function
    // and the test.
    static const std::vector<Notification>& Notifications();

    // The two MIDI spies are created with the controller and live until cleanup.
    // eachNotificationMovesItsProperty clears them before use.
    void Make()
    {
        controller = std::make_unique<MusicalMainController>(engine.get(), product.get());
        QVERIFY(controller->GetQmlObject() != nullptr);
        learned = std::make_unique<QSignalSpy>(controller.get(), &MusicalMainController::MidiLearned);
        unlearned = std::make_unique<QSignalSpy>(controller.get(), &MusicalMainController::MidiUnlearned);
    }

    std::filesystem::path DataFolder() const
    {
        // A path under the data folder that init set in XDG_DATA_HOME, where Make installs the
        // demo show.
        return std::filesystem::path(workDir->filePath(QStringLiteral("data/bellwyn")).toStdString());
    }

    static QString DialogTitle(QObject* dialog)
    {
        // Takes any QObject: a null pointer or an object that is not a QML controller gives an
        // empty title. This lets retried comparisons run before a dialog exists.
        auto* controllerOfDialog = qobject_cast<mivo::qt::QmlController*>(dialog);
        QObject* view = controllerOfDialog == nullptr ? nullptr : controllerOfDialog->GetQmlObject();
        return view == nullptr ? QString() : view->property("title").toString();
    }

    // Waits until everything sent so far is handled: notifications from one thread
    // are handled in order, so a marker sent last comes back last.
    void Flush()
    {
        // Negative, unlike every value the tests send through MIDICommandCanceled (7 and t × 10000
        // + n), so its return cannot be confused with theirs. Each Flush adds one MidiUnlearned to
        // any other spy on that signal.
        constexpr int kMarker = -424242;
        QSignalSpy handled(controller.get(), &MusicalMainController::MidiUnlearned);
        Send(MusicalMainController::MIDICommandCanceled, kMarker);
        QTRY_VERIFY(!handled.isEmpty() && handled.last().at(0).toInt() == kMarker);
    }

    // Only valid after Make. Every helper below goes through the controller's window.
    QObject* Window() const { return controller->GetQmlObject(); }
    QObject* PlayControl() const { return Window()->findChild<QObject*>(QStringLiteral("playControl")); }
    QObject* Banner() const { return Window()->property("statusBannerControl").value<QObject*>(); }
    QVariant WindowProperty(const char* name) const { return Window()->property(name); }

    QStringList warnings;
    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<RecordingProduct> product;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<MusicalMainController> controller;
    std::unique_ptr<QSignalSpy> learned;
    std::unique_ptr<QSignalSpy> unlearned;
    std::unique_ptr<QSignalSpy> stopped;
    std::unique_ptr<QSignalSpy> created;
};

const std::vector<MusicalMainControllerTest::Notification>& MusicalMainControllerTest::Notifications()
{
    using M = MusicalMainController;
    // Builds a predicate that compares a window property with the expected value by QVariant
    // equality.
    auto windowIs = [](const char* name, QVariant expected) {
        return [name, expected](
                   MusicalMainControllerTest& test) { return test.WindowProperty(name) == expected; };
    };
    // Builds a predicate on a bool property of the play control.
    auto controlIs = [](const char* name, bool expected) {
        return [name, expected](MusicalMainControllerTest& test) {
            return test.PlayControl()->property(name).toBool() == expected;
        };
    };
    // The text entries show how the window shapes the raw payload. The tempo "  96  " is trimmed
    // to "96". The bar-and-beat text " 0007 03 " is split into measure and beat. A transposition
    // value of -3 becomes the text "-3". A volume of 750 shows as 0.75.
    static const std::vector<Notification> table = {
        { "started", M::PlaybackStarted, 0, nullptr, {}, controlIs("pauseEnabled", true) },
        { "stopped", M::PlaybackStopped, 0, nullptr, { M::PlaybackStarted },
            [](MusicalMainControllerTest& test) {
                // The prerequisite PlaybackStarted sets the play control up, so this checks that
                // stopping emits Stopped once and turns both toggles off.
                return test.stopped->count() == 1 && !test.PlayControl()->property("stopToggled").toBool()
                    && !test.PlayControl()->property("pauseEnabled").toBool();
            } },
        { "paused", M::PlaybackPaused, 0, nullptr, {}, controlIs("pauseToggled", true) },
        { "fading", M::PlaybackFading, 0, nullptr, {}, controlIs("stopToggled", true) },
        { "flow control", M::StatusFlowControl, 4, "Repeat 2 of 4", {},
            windowIs("flowControlLabel", "Repeat 2 of 4") },
        { "key", M::Key, 0, "Eb major", {}, windowIs("key", "Eb major") },
        { "tempo", M::Tempo, 0, "  96  ", {}, windowIs("tempo", "96") },
        { "meter", M::Meter, 0, "7/8", {}, windowIs("meter", "7/8") },
        { "transposition", M::Transposition, -3, nullptr, {}, windowIs("transpose", "-3") },
        { "tempo scale", M::TempoScale, 0, "110%", {}, windowIs("tempoScale", "110%") },
        { "bar and beat", M::BarBeat, 0, " 0007 03 ", {},
            [](MusicalMainControllerTest& test) {
                // The measure must reach both the window property and the banner's own measureText
                // item.
                return test.WindowProperty("measure") == QVariant("0007")
                    && test.WindowProperty("beat") == QVariant("03")
                    && test.Banner()->findChild<QObject*>("measureText")->property("text")
                    == QVariant("0007");
            } },
        { "marker passed", M::Marker, 1 << 30, nullptr, {},
            [](MusicalMainControllerTest& test) {
                // The demo show's first song has a marker; far past it, it is the one passed.
                QObject* markers = test.Window()->findChild<QObject*>("markerListView");
                // A null list view fails the case instead of crashing.
                return markers != nullptr && markers->property("passedIndex").toInt() == 0;
            } },
        { "page", M::PageNum, 2, nullptr, {},
            [](MusicalMainControllerTest& test) {
                // Page 2 appears as index 1 of the score control.
                return test.WindowProperty("scoreControl").value<QObject*>()->property("currentIndex").toInt()
                    == 1;
            } },
        { "playhead", M::Playhead, 4808, nullptr, {},
            [](MusicalMainControllerTest& test) {
                QObject* line = test.WindowProperty("timelineControl").value<QObject*>();
                QObject* playhead = line->property("playheadItem").value<QObject*>();
                // Compared exactly against 192.0, so any change in how a playhead position is
                // mapped to a place on the timeline fails this row.
                return playhead->property("basePos").toDouble() == 192.0;
            } },
        { "song title", M::SongTitle, 0, "<b>Finale</b> & bows", {},
            [](MusicalMainControllerTest& test) {
                QObject* title = test.Banner()->findChild<QObject*>("songTitleText");
                // Text format 0 is plain text in Qt, so the markup in the title is shown literally
                // rather than rendered.
                return test.WindowProperty("songTitle") == QVariant("<b>Finale</b> & bows")
                    && title->property("textFormat").toInt() == 0;
            } },
        { "song loaded", M::SongLoaded, 0, "1", {},
            [](MusicalMainControllerTest& test) {
                // A new mixer controller for every loaded song.
                for (const QList<QVariant>& arguments : *test.created) {
                    // Passes only if a controller named Mixer was created after the spy was made
                    // and the controller now holds one.
                    if (arguments.at(0).toString() == QLatin1String("Mixer")) {
                        return test.controller->GetMixerController() != nullptr;
                    }
                }
                return false;
            } },
        { "learned MIDI command", M::LearnedMIDICommand, 368444, nullptr, {},
            [](MusicalMainControllerTest& test) {
                // The packed value must come back as exactly one MidiLearned signal with these
                // four arguments.
                return test.learned->count() == 1
                    && *test.learned->begin() == QList<QVariant> { 5, 0x90, 15, 60 };
            } },
        { "MIDI command cancelled", M::MIDICommandCanceled, 7, nullptr, {},
            [](MusicalMainControllerTest& test) {
                // Two signals are expected: this entry's value 7 comes first, followed by the
                // marker of the Flush that runs after the send.
                return test.unlearned->count() == 2 && test.unlearned->at(0).at(0).toInt() == 7;
            } },
        { "MIDI activity", M::MidiNotification, 0, nullptr, {},
            [](MusicalMainControllerTest& test) {
                QObject* midi = test.Banner()->findChild<QObject*>("midiText");
                // MIDI activity turns the banner's MIDI text to lawngreen.
                return midi->property("color").value<QColor>() == QColor("lawngreen");
            } },
        { "vamp on", M::VampOn, 0, nullptr, {}, windowIs("highlightContinueButton", true) },
        { "vamp off", M::VampOff, 0, nullptr, { M::VampOn }, windowIs("highlightContinueButton", false) },
        { "volume", M::StatusVolume, 750, nullptr, {}, windowIs("volumeLevelPercent", 0.75) },
    };
    return table;
}

// QTEST_MAIN creates the application object that the QML engine and the test need. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MusicalMainControllerTest)
#include "tst_musical_main_controller.moc"
