// The main window's secondary windows, its message window and its OSC hookup
// over the demo show, with players that record what they play.
#include "AppSettings.h"
#include "AudioManagerController.h"
#include "DialogController.h"
#include "InstalledShow.h"
#include "MidiManagerController.h"
#include "MixerController.h"
#include "MusicalMainController.h"
#include "OutputPathsManagerController.h"
#include "RecordingProduct.h"

#include <MivoOscCallbacks.h>
#include <OscProcessor.h>
#include <OscServer.h>
#include <OscUdpClient.h>
#include <osc_settings.h>

#include <mivo_bellwyn/BellwynPlayerOptions.h>
#include <mivo_bellwyn2/Bellwyn2Interface.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/NetworkPath.h>
#include <mivo_core/CL/Osc.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/OutputKind.h>
#include <mivo_midi/midi_commands/CommandIds.h>
#include <mivo_player_core/Interface.h>

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// Links in the statically built QML modules of both UIs so the engine can resolve their imports
// from the resource path set in init.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using main_window_test::RecordingProduct;
using mivo::qt::MusicalMainController;
namespace fs = std::filesystem;

namespace {

// The product with a recording player whose machine has one MIDI source,
// "Pedal", that opens.
class PedalProduct : public mivo::qt::BellwynPlayerFactory {
public:
    // Builds a Bellwyn2 player for the show folder with a recorder output, a manual clock and a
    // fake MIDI machine; the OSC callback is handed on unchanged.
    std::unique_ptr<Interface> createInterface(
        const QString& showFolder, std::shared_ptr<mivo::PlayerOscCallback> oscCallback) override
    {
        // Only realTimePriority is changed; the other MIDI output defaults are written back as
        // they were read.
        mivo_midi::MidiOutputOptions output = mivo_midi::MidiOutputOptions::GetDefaults();
        output.realTimePriority = false;
        mivo_midi::MidiOutputOptions::SetDefaults(output);
        BellwynPlayerOptions options;
        // A recorder output keeps what the player plays instead of sending it to a device.
        options.outputKind = mivo_midi::output_kind::Recorder;
        // With a manual clock the song position moves only when something advances it.
        options.timeSource
            = std::make_shared<mivo_midi::ManualTimeSource>(mivo_midi::ManualTimeSource::Mode::Manual);
        // Opening succeeds for index 0 only, which is the single source listed below.
        options.openMidiSource = [](int index) { return index == 0; };
        options.listMidiSources = [] { return std::vector<mivo_midi::MidiEndPoint> { { 0, "Pedal" } }; };
        return std::make_unique<mivo::Bellwyn2Interface>(showFolder.toStdString(),
            GetDataDirectory().toStdString(), std::move(oscCallback), std::move(options));
    }
};

// A UDP port nobody listens on now.
int FreePort()
{
    // Binding to port 0 lets the system pick an unused port; the socket is closed on return, which
    // frees the port again for the caller to hand out.
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// Datagrams arriving on a loopback port.
class Receiver {
public:
    // Port 0 gives an unused loopback port, read back through Port for the sender to aim at.
    Receiver() { socket.bind(QHostAddress::LocalHost, 0); }
    int Port() const { return socket.localPort(); }
    // Waits up to limitMs for one datagram and returns its payload, or an empty array once the
    // limit passes, so a caller comparing the result fails on a timeout.
    QByteArray TakeOne(int limitMs = 20000)
    {
        const QDeadlineTimer limit(limitMs);
        while (!limit.hasExpired()) {
            // The code under test runs on this same thread, so its queued sends happen only while
            // events are processed here; each pass spends at most about 30 ms.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            socket.waitForReadyRead(20);
            if (socket.hasPendingDatagrams()) {
                return socket.receiveDatagram().data();
            }
        }
        return {};
    }

private:
    QUdpSocket socket;
};

} // namespace

class MainWindowHookupTest : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh temporary directory; pointing XDG_DATA_HOME into it makes the data
    // directory, the installed show and the OSC settings file all land there.
    void init()
    {
        workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(workDir->isValid());
        qputenv("XDG_DATA_HOME", workDir->filePath(QStringLiteral("data")).toLocal8Bit());
        engine = std::make_unique<QQmlApplicationEngine>();
        // The QML modules of both UIs are found under this resource path.
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    // The spy goes before the controller it listens to, and the controller before the product it
    // was given a raw pointer to.
    void cleanup()
    {
        created.reset();
        controller.reset();
        // Windows scheduled with deleteLater are deleted here, while the engine that made them
        // still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine.reset();
        product.reset();
        workDir.reset();
    }

    // Every opener makes a new controller; the one before goes with its window.
    void openingAWindowAgainReplacesItsController_data()
    {
        // Each row names a secondary window; the opener slot is "Show", then the name, then an
        // underscore.
        QTest::addColumn<QString>("name");
        QTest::newRow("audio") << QStringLiteral("AudioManager");
        QTest::newRow("MIDI") << QStringLiteral("MidiManager");
        QTest::newRow("OSC") << QStringLiteral("OscManager");
        QTest::newRow("versions") << QStringLiteral("ChangelogManager");
    }

    void openingAWindowAgainReplacesItsController()
    {
        // The second open must destroy the first controller at once and its window later by
        // deferred deletion.
        QFETCH(QString, name);
        Make(std::make_unique<RecordingProduct>());
        auto open = [&] {
            // For the "audio" row this is "ShowAudioManager_"; invokeMethod returns false if no
            // such slot exists.
            const QByteArray slot = "Show" + name.toLatin1() + "_";
            QVERIFY(QMetaObject::invokeMethod(controller.get(), slot.constData()));
        };
        open();
        QPointer<QObject> first = Created(name);
        QVERIFY(first != nullptr);
        QPointer<QObject> firstWindow = qobject_cast<mivo::qt::QmlController*>(first.data())->GetQmlObject();
        QVERIFY(firstWindow != nullptr);
        QVERIFY(firstWindow->property("visible").toBool());

        // By the time the opener returns, the first controller has been destroyed, as the QPointer
        // now reads null.
        open();
        QVERIFY(first.isNull());
        QObject* second = Created(name);
        QVERIFY(second != nullptr);
        QVERIFY(qobject_cast<mivo::qt::QmlController*>(second)->GetQmlObject()->property("visible").toBool());
        // The old window is deleted through deferred deletion, so posted deletes are flushed
        // before waiting for it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(firstWindow.isNull());
    }

    // Only one message window exists at a time; a second message waits until the first is closed,
    // and its markup is shown as text.
    void oneMessageWindowAtATimeAndItsTextShownAsWritten()
    {
        Make(std::make_unique<RecordingProduct>());
        controller->onError("first", "One");
        QPointer<mivo::qt::DialogController> first = controller->GetDialogController();
        QVERIFY(first != nullptr);
        // The second message carries an image tag and bold tags, used to check that markup is
        // escaped rather than rendered.
        controller->onError("<img src=\"http://example.invalid/x.png\">peer says <b>no</b>", "Two");
        // The one on screen is read first: the next waits for it.
        QCOMPARE(controller->GetDialogController(), first.data());
        QVERIFY(first->GetQmlObject()->property("visible").toBool());
        // Closing destroys the first dialog controller, after which the queued message takes its
        // place.
        QVERIFY(QMetaObject::invokeMethod(first->GetQmlObject(), "close"));
        QTRY_VERIFY(first.isNull());
        QObject* window = controller->GetDialogController()->GetQmlObject();
        QVERIFY(window->property("visible").toBool());
        QCOMPARE(window->property("title").toString(), QStringLiteral("Two"));
        const QString text = window->property("text").toString();
        // The image tag must not survive as markup, and the bold tag must appear as escaped
        // entities.
        QVERIFY2(!text.contains(QLatin1String("<img")) && text.contains(QLatin1String("&lt;b&gt;")),
            qPrintable(text));
    }

    // An engine error, from whichever thread meets it, waits for the message on
    // screen, is shown literally in sentence case without blocking the window, and
    // the same error met again is not shown again.
    void engineErrorsFollowTheMessageOnScreenOnceEach()
    {
        Make(std::make_unique<RecordingProduct>());
        controller->onError("first", "One");
        QPointer<QObject> first = controller->GetDialogController()->GetQmlObject();
        QVERIFY(first != nullptr);
        std::string text = "the MIDI port <b>Pedal</b> is not available";
        // The notification is sent from a new thread and joined, so the string outlives the call
        // that reads it through its pointer.
        auto report = [&text] {
            std::thread([&text] {
                notify::callbackDispatcher.Notify(notify::names::engineError, &text);
            }).join();
        };
        report();
        // After the queued work runs, the first message is still the one on screen.
        QCoreApplication::processEvents();
        QCOMPARE(DialogTitle(), QStringLiteral("One"));

        QVERIFY(QMetaObject::invokeMethod(first, "close"));
        // Closing the first message lets the engine error through, under its own title.
        QTRY_COMPARE(DialogTitle(), QStringLiteral("Playback Problem"));
        QPointer<QObject> shown = controller->GetDialogController()->GetQmlObject();
        // The first letter is capitalised, a full stop is added and the angle brackets are
        // escaped.
        QCOMPARE(shown->property("text").toString(),
            QStringLiteral("The MIDI port &lt;b&gt;Pedal&lt;/b&gt; is not available."));
        auto* window = qobject_cast<QWindow*>(shown.data());
        QVERIFY(window != nullptr);
        QCOMPARE(window->modality(), Qt::NonModal);
        QCOMPARE(window->title(), QStringLiteral("Playback Problem"));

        // The same text again must not replace the window: 50 ms later the same object is still
        // shown.
        report();
        QTest::qWait(50);
        QVERIFY(!shown.isNull());
        QCOMPARE(controller->GetDialogController()->GetQmlObject(), shown.data());
    }

    // A problem of the MIDI input is not one of playback.
    void midiInputProblemsAreTitledSo()
    {
        Make(std::make_unique<RecordingProduct>());
        std::string text = "MIDI input is not available (no sequencer)";
        // Sent from the GUI thread; the text already starts with a capital, so only the full stop
        // is added.
        notify::callbackDispatcher.Notify(notify::names::midiInputError, &text);
        QTRY_COMPARE(DialogTitle(), QStringLiteral("MIDI Input Problem"));
        QCOMPARE(controller->GetDialogController()->GetQmlObject()->property("text").toString(),
            QStringLiteral("MIDI input is not available (no sequencer)."));
    }

    // At show load, the songs whose every track starts muted are named in one
    // message, which leaves the window usable; a show without one says nothing.
    void songsWhoseTracksAllStartMutedAreNamedAtLoad()
    {
        // This is the data directory under the XDG_DATA_HOME set in init, where the controller
        // later looks for the show.
        const fs::path data = workDir->filePath(QStringLiteral("data/bellwyn")).toStdString();
        fs::create_directories(data);
        // InstallDemoShow returns a path relative to the data directory, so it is joined to it.
        const fs::path show
            = data / mivo::InstalledShow::InstallDemoShow(data, mivo::InstalledShow::DemoShowSource());
        std::string number;
        std::string title;
        {
            // A separate player loads the demo show first, and all of its objects are gone before
            // the main controller opens the same show.
            RecordingProduct maker;
            std::unique_ptr<Interface> made
                = maker.createInterface(QString::fromStdString(show.string()), nullptr);
            auto& bellwyn = dynamic_cast<BellwynInterface&>(*made);
            const auto songs = bellwyn.GetSongNamesBySongNumber();
            QVERIFY(songs.size() > 1);
            // The songs come keyed by number; std::next needs at least two entries, which the
            // check above ensures, so this takes the second song.
            std::tie(number, title) = *std::next(songs.begin());
            bellwyn.LoadSong(number);
            // Every track of that song is muted, so the song qualifies as one whose tracks all
            // start muted.
            for (const auto& [id, name] : bellwyn.GetTrackNamesByTrackId()) {
                bellwyn.SetTrackIsMuted(id, true);
            }
            // This player is shut down before the controller opens the same show folder.
            made->Shutdown();
        }
        Make(std::make_unique<RecordingProduct>());
        QTRY_COMPARE(DialogTitle(), QStringLiteral("Tracks Start Muted"));
        auto* window = qobject_cast<QWindow*>(controller->GetDialogController()->GetQmlObject());
        QVERIFY(window != nullptr);
        QCOMPARE(window->title(), QStringLiteral("Tracks Start Muted"));
        QCOMPARE(window->modality(), Qt::NonModal);
        const QString text = window->property("text").toString();
        // Each song is named as its number, an en dash and its title.
        QVERIFY2(text.contains(QString::fromStdString(number + " \u2013 " + title)), qPrintable(text));
        // The message also names a song called Vocal Parts, which this test does not mute itself.
        QVERIFY2(text.contains(QLatin1String("Vocal Parts")), qPrintable(text));
    }

    // The audio dialog is not in this product's menu; its slot still works.
    void audioDialogOkReachesThePlayerAndTheSettings()
    {
        Make(std::make_unique<RecordingProduct>());
        std::shared_ptr<Interface> player = controller->GetPlayer();
        // A non-default device and a low volume make sure OK has to change both.
        player->SetOutputDeviceUid("hw:Elsewhere");
        player->SetVolume(0.2, mivo_audio::VolumeType::Master);
        controller->ShowAudioManager_();
        auto* dialog
            = qobject_cast<mivo::qt::AudioManagerController*>(Created(QStringLiteral("AudioManager")));
        QVERIFY(dialog != nullptr);
        QObject* window = dialog->GetQmlObject();
        window->setProperty("outputDeviceIndex", 0); // the default device
        window->setProperty("outputVolume", 1.0);
        QVERIFY(QMetaObject::invokeMethod(window, "okay"));

        // The default device is shown by an empty device UID.
        QCOMPARE(player->GetOutputDeviceUid(), std::string());
        const double chosen = dialog->GetSelectedOutputVolume();
        // The chosen volume must be above 0.5, so it differs from the 0.2 set before.
        QVERIFY(chosen > 0.5);
        QVERIFY(qFuzzyCompare(player->GetVolume(mivo_audio::VolumeType::Master), chosen));
        // The volume also becomes the default in the app settings, and the general settings file
        // is written to disk.
        QVERIFY(qFuzzyCompare(controller->GetAppSettings()->GetDefaultVolume(), chosen));
        QVERIFY(std::filesystem::exists(controller->GetGeneralSettingsPath().toStdString()));
        QVERIFY(player->IsStopped());
    }

    // The MIDI manager opens the Pedal source, learns a note for Play, and that same note then
    // starts playback.
    void midiManagerLearnsFromTheSourceAndTheCommandDrivesTheTransport()
    {
        Make(std::make_unique<PedalProduct>());
        std::shared_ptr<Interface> player = controller->GetPlayer();
        // MidiLearned carries the command id first, then the channel at index 2 and the note at
        // index 3; index 1 is not checked.
        QSignalSpy learned(controller.get(), &MusicalMainController::MidiLearned);
        controller->ShowMidiManager_();
        auto* manager
            = qobject_cast<mivo::qt::MidiManagerController*>(Created(QStringLiteral("MidiManager")));
        QVERIFY(manager != nullptr);
        // It opens the first source off the GUI thread.
        QTRY_VERIFY(!manager->IsBusy());
        QVERIFY(player->HasMidiSource());
        mivo::qt::MidiManagerCommandController* playRow = nullptr;
        // If several rows have the Play id, the last one found is kept.
        for (const auto& row : manager->Rows()) {
            if (row->GetCommandId() == midi_commands::Play) {
                playRow = row.get();
            }
        }
        QVERIFY(playRow != nullptr);
        playRow->onLearnClicked_();
        // 0x92 is a note-on on channel 2 counting from zero, with note 61 and velocity 100, which
        // gives the channel and note compared below.
        player->InjectMidiMessage({ 0x92, 61, 100 });
        QTRY_COMPARE(learned.count(), 1);
        QCOMPARE(learned.first().at(0).toInt(), int(midi_commands::Play));
        QCOMPARE(learned.first().at(2).toInt(), 2);
        QCOMPARE(learned.first().at(3).toInt(), 61);
        QTRY_VERIFY(playRow->GetQmlObject()->property("learnedCommand").toBool());

        QVERIFY(!player->GetIsPlaying());
        // Once learned, the same message runs the Play command.
        player->InjectMidiMessage({ 0x92, 61, 100 });
        QTRY_VERIFY(player->GetIsPlaying());
    }

    void mixerPageFollowsSongLoads()
    {
        Make(std::make_unique<RecordingProduct>());
        // A mixer controller appears after the show loads, and a song change must replace it with
        // a new one.
        QTRY_VERIFY(controller->GetMixerController() != nullptr);
        QPointer<QObject> first = controller->GetMixerController();
        controller->NextSong_();
        QTRY_VERIFY(first.isNull() && controller->GetMixerController() != nullptr);
    }

    // A product with OSC: "/mivo/play" from the network plays, and a cue of the
    // changelog reaches its destination on this machine.
    void oscPlayFromTheNetworkAndACueToALoopbackDestination()
    {
        const int port = FreePort();
        RecordingProduct* recording = MakeWithOsc(port);
        std::shared_ptr<Interface> player = controller->GetPlayer();
        // The player's OSC port is the one written to the settings file by MakeWithOsc.
        QCOMPARE(player->GetOscControlDefaultPort(), port);
        QVERIFY(player->GetOscProcessing());

        // The cue: a destination on a loopback port and a cue a beat into the song.
        Receiver receiver;
        CL::Editor* editor = player->GetChangeLogEditor();
        // NETWORK0 is the name the cue refers to, and it points at the receiver's loopback port.
        editor->UpdateNetworks(
            { CL::NetworkPath("Lights", "NETWORK0", "127.0.0.1", receiver.Port(), false) });
        // 480 ticks after the song start is where the cue fires.
        const unsigned cueTick = player->GetCurrentStartTickIndex() + 480;
        // The cue goes into the log of the loaded song, and LoadNewChangeLog makes the player use
        // the edited log.
        editor->SelectSongLogForEditing(player->GetCurrentSongNumber());
        editor->AddEvent(CL::Osc(cueTick, "S1", CL::OscProperties("/lights/go", "NETWORK0")));
        player->LoadNewChangeLog();

        mivo::osc::OscUdpClient client;
        QVERIFY(client.Send(QStringLiteral("/mivo/play"), QHostAddress(QHostAddress::LocalHost), port));
        QTRY_VERIFY(player->GetIsPlaying());
        // Three seconds of the manual clock carry playback past the cue tick.
        QVERIFY(recording->Clock()->AdvanceBySeconds(3.0));
        const QByteArray got = receiver.TakeOne();
        // An OSC packet begins with its address, so the prefix is enough to identify the cue.
        QVERIFY2(got.startsWith("/lights/go"), got.constData());
    }

    // A cue typed with blanks and a tab before its address (the editor takes
    // it) leaves with that address, its argument an int32.
    void oscCueWithBlanksBeforeItsAddressLeavesWithThatAddress()
    {
        const int port = FreePort();
        RecordingProduct* recording = MakeWithOsc(port);
        std::shared_ptr<Interface> player = controller->GetPlayer();
        Receiver receiver;
        CL::Editor* editor = player->GetChangeLogEditor();
        editor->UpdateNetworks(
            { CL::NetworkPath("Lights", "NETWORK0", "127.0.0.1", receiver.Port(), false) });
        editor->SelectSongLogForEditing(player->GetCurrentSongNumber());
        editor->AddEvent(CL::Osc(
            player->GetCurrentStartTickIndex() + 480, "S1", CL::OscProperties(" \t /cue/x 1", "NETWORK0")));
        player->LoadNewChangeLog();

        // Playback is started directly; only the outgoing cue is under test here.
        player->Play();
        QVERIFY(recording->Clock()->AdvanceBySeconds(3.0));
        // The 16 bytes follow OSC: "/cue/x" padded with nulls to 8 bytes, the type tag ",i" padded
        // to 4, then the int32 1 in big-endian order.
        QCOMPARE(receiver.TakeOne(), QByteArray("/cue/x\0\0,i\0\0\0\0\0\1", 16));
    }

    // Volume, as every other command, is for the show and song its address
    // names: this show is not "other", and song 1 is loaded, not song 10.
    void oscVolumeOfAnotherShowOrSongChangesNothing()
    {
        const int port = FreePort();
        MakeWithOsc(port);
        std::shared_ptr<Interface> player = controller->GetPlayer();
        QCOMPARE(player->GetCurrentSongNumber(), std::string("1"));
        // The show's name as it appears in OSC addresses, passed through the same conversion the
        // server uses.
        const QString ours
            = QString::fromStdString(mivo::osc::MakeOscSafeName(controller->GetShowName().toStdString()));
        struct Case {
            QString line;
            double before;
            double after;
        };
        // Without an argument volume means 0 dB: those cases start elsewhere.
        for (const Case& c : { Case { QStringLiteral("/mivo/show/other/volume -40"), 1.0, 1.0 },
                 Case { QStringLiteral("/mivo/song/10/volume -30"), 1.0, 1.0 },
                 Case { QStringLiteral("/mivo/show/other/volume"), 0.1, 0.1 },
                 Case { QStringLiteral("/mivo/song/10/volume"), 0.1, 0.1 },
                 Case { QStringLiteral("/mivo/show/%1/song/1/volume -20").arg(ours), 1.0, 0.1 },
                 Case { QStringLiteral("/mivo/volume"), 0.1, 1.0 } }) {
            // Each case first sets its starting volume, so no case depends on the one before.
            player->SetVolume(c.before);
            // A new spy per case starts at zero; waiting for one Notification means the command
            // has been handled before the volume is read.
            QSignalSpy heard(dynamic_cast<mivo::MivoOscCallbacks*>(controller->GetOscServer()->GetHandler()),
                &mivo::MivoOscCallbacks::Notification);
            mivo::osc::OscUdpClient desk;
            QVERIFY(desk.Send(c.line, QHostAddress(QHostAddress::LocalHost), port));
            QTRY_COMPARE(heard.count(), 1);
            QVERIFY2(qAbs(player->GetVolume() - c.after) < 1e-4,
                qPrintable(c.line + QStringLiteral(": ") + QString::number(player->GetVolume())));
        }
    }

    // "/mivo/fadeto -6 1": the level reached is 6 dB down (a gain of about
    // 0.5), and it stays the volume once the fade is over.
    void oscFadeToEndsAtTheLevelAsked()
    {
        // Fades "/mivo/fadeto -6 1" and checks the final gain once FadeComplete is emitted.
        const int port = FreePort();
        RecordingProduct* recording = MakeWithOsc(port);
        std::shared_ptr<Interface> player = controller->GetPlayer();
        player->Play();
        // Playback has been running for half a second before the fade is asked for.
        QVERIFY(recording->Clock()->AdvanceBySeconds(0.5));

        mivo::osc::OscUdpClient client;
        QVERIFY(
            client.Send(QStringLiteral("/mivo/fadeto -6 1"), QHostAddress(QHostAddress::LocalHost), port));
        // The datagram is handled only once events are processed, so a spy connected after the
        // send still sees the end of the fade.
        QSignalSpy ended(controller.get(), &MusicalMainController::FadeComplete);
        // The manual clock moves in 0.1-second steps, up to 100 of them, with a short real wait
        // after each so the fade's queued work runs.
        for (int i = 0; i < 100 && ended.isEmpty(); ++i) {
            QVERIFY(recording->Clock()->AdvanceBySeconds(0.1));
            QTest::qWait(10);
        }
        QTRY_COMPARE(ended.size(), 1);
        QCoreApplication::processEvents();
        // -6 dB is 10^(-6/20), about 0.501; a tolerance of 0.01 is allowed.
        QVERIFY2(qAbs(player->GetVolume() - 0.501) < 0.01, qPrintable(QString::number(player->GetVolume())));
    }

    void oscListenerThatCannotBindSaysSo()
    {
        // A socket on every address holds a port, and the settings point the listener at that
        // port, so its bind must fail.
        QUdpSocket taken;
        QVERIFY(taken.bind(QHostAddress::Any, 0));
        WriteOscSettings(true, taken.localPort());
        auto osc = std::make_unique<RecordingProduct>();
        osc->oscEnabled = true;
        Make(std::move(osc));
        // The error dialog already exists once construction returns, so no waiting is needed.
        QVERIFY(controller->GetDialogController() != nullptr);
        QObject* window = controller->GetDialogController()->GetQmlObject();
        QCOMPARE(window->property("title").toString(), QStringLiteral("OSC Server Error"));
        QVERIFY(window->property("text").toString().contains(QLatin1String("Unable to bind")));
    }

    // The listener starts once, on the user's port and address: the default port
    // taken by someone else is no matter, and only the chosen address is bound.
    void oscListensOnceWithTheUsersPortAndAddress()
    {
        // The default OSC port is held by another socket; the listener must not depend on it being
        // free.
        QUdpSocket defaultPort;
        defaultPort.bind(QHostAddress::Any, mivo::osc::OscSettings::kDefaultListenPort);
        const int port = FreePort();
        WriteOscSettings(true, port, QStringLiteral("127.0.0.2"));
        auto osc = std::make_unique<RecordingProduct>();
        osc->oscEnabled = true;
        Make(std::move(osc));
        // No error dialog means the listener started on the configured port.
        QCOMPARE(DialogTitle(), QString());
        std::shared_ptr<Interface> player = controller->GetPlayer();
        QCOMPARE(player->GetOscControlDefaultPort(), port);

        QUdpSocket otherAddress;
        QVERIFY2(otherAddress.bind(QHostAddress(QStringLiteral("127.0.0.1")), static_cast<quint16>(port),
                     QUdpSocket::DontShareAddress),
            "the listener took every address");
        mivo::osc::OscUdpClient client;
        QVERIFY(client.Send(QStringLiteral("/mivo/play"), QHostAddress(QStringLiteral("127.0.0.2")), port));
        QTRY_VERIFY(player->GetIsPlaying());
    }

    // OK in the OSC window keeps the listening address the window does not show.
    void oscWindowOkKeepsTheListenAddress()
    {
        // OK in the OSC window must keep the listen address that the window itself does not show.
        WriteOscSettings(true, FreePort(), QStringLiteral("127.0.0.2"));
        auto osc = std::make_unique<RecordingProduct>();
        osc->oscEnabled = true;
        Make(std::move(osc));
        controller->ShowOscManager_();
        QObject* window
            = qobject_cast<mivo::qt::QmlController*>(Created(QStringLiteral("OscManager")))->GetQmlObject();
        QVERIFY(window != nullptr);
        QMetaObject::invokeMethod(window, "okay");
        // The address is kept both in the controller's settings and in the file written to disk.
        QCOMPARE(controller->GetOscSettings().oscListenAddress, QStringLiteral("127.0.0.2"));
        mivo::osc::OscSettings read;
        read.Read(controller->GetOscSettingsPath().toStdString());
        QCOMPARE(read.oscListenAddress, QStringLiteral("127.0.0.2"));
    }

    void queuedCuesKeepTheirDelayAndGoWithAMove()
    {
        // OSC is turned off in the settings file, while the product has it turned on.
        WriteOscSettings(false, FreePort());
        auto osc = std::make_unique<RecordingProduct>();
        osc->oscEnabled = true;
        Make(std::move(osc));
        std::shared_ptr<Interface> player = controller->GetPlayer();
        // A cue queued with a delay of 2000 is held together with the song that was loaded when it
        // was queued.
        controller->onEnqueueOscCommand(CL::Osc(0, "S1", CL::OscProperties("/later", "NETWORK0")), 2000);
        QCOMPARE(controller->GetOscCueQueue().size(), std::size_t(1));
        QCOMPARE(controller->GetOscCueQueue().front().delay, 2000U);
        QCOMPARE(controller->GetOscCueQueue().front().songNumber, player->GetCurrentSongNumber());
        // Changing song empties the queue.
        controller->NextSong_();
        QVERIFY(controller->GetOscCueQueue().empty());
    }

    // OK in the OSC window: the settings file, the show's destinations (due to
    // be saved) and a listener on the new port.
    void oscSettingsConfirmedAreKeptAndTheListenerMoves()
    {
        WriteOscSettings(true, FreePort());
        auto osc = std::make_unique<RecordingProduct>();
        osc->oscEnabled = true;
        Make(std::move(osc));
        std::shared_ptr<Interface> player = controller->GetPlayer();
        QVERIFY(!controller->HasUnsavedEdits());
        const int port = FreePort();
        mivo::osc::OscSettings chosen;
        chosen.oscEnabled = true;
        chosen.oscListenPort = port;
        CL::NetworkPathVectorT networks { CL::NetworkPath("Sound", "NETWORK3", "127.0.0.1", 9100, false) };
        // Confirming applies the new port and replaces the show's destinations with one network.
        controller->onOscSettingsUpdated_(chosen, networks);

        mivo::osc::OscSettings read;
        read.Read(controller->GetOscSettingsPath().toStdString());
        // The port is checked in the file, in the controller and in the player.
        QCOMPARE(read.oscListenPort, port);
        QCOMPARE(controller->GetOscSettings().oscListenPort, port);
        QCOMPARE(player->GetOscControlDefaultPort(), port);
        QCOMPARE(player->GetNetworks().size(), std::size_t(1));
        QCOMPARE(player->GetNetworks().front().Name, std::string("Sound"));
        // Replacing the destinations counts as an unsaved change to the show.
        QVERIFY(controller->HasUnsavedEdits());
        QUdpSocket other;
        // Binding the new port on every address fails because the listener now holds it.
        QVERIFY2(
            !other.bind(QHostAddress::Any, static_cast<quint16>(port)), "the new port is not listened on");
    }

    void anOutputPathChangeOrAnAttaccaChangeIsDueToBeSaved()
    {
        Make(std::make_unique<RecordingProduct>());
        std::shared_ptr<Interface> player = controller->GetPlayer();
        // The edit bar is found by its objectName, and its save control is enabled only while
        // there are unsaved edits.
        QObject* editBar = controller->GetQmlObject()->findChild<QObject*>(QStringLiteral("editBar"));
        QVERIFY(editBar != nullptr);
        auto* save = editBar->property("saveControl").value<QQuickItem*>();
        QVERIFY(save != nullptr);
        QVERIFY(!save->isEnabled());
        controller->onAddOutputhPath(CL::OutputPath("PATH1", "Stage Left", ""));
        QVERIFY(player->GetOutputPathMap().count("PATH1") == 1);
        QVERIFY(save->isEnabled());
        controller->onRemoveOutputhPath(CL::OutputPath("PATH1", "Stage Left", ""));
        QVERIFY(player->GetOutputPathMap().count("PATH1") == 0);

        // Adding and then removing the same output path leaves no unsaved edit.
        QVERIFY(!controller->HasUnsavedEdits());
        const std::string song = player->GetCurrentSongNumber();
        // This picks the opposite attacca value: 1 becomes 0, and any other value becomes 1.
        const UInt8 other = player->GetAttacca(song) == 1 ? 0 : 1;
        controller->onAttaccaStageChanged(song, other);
        QCOMPARE(player->GetAttacca(song), other);
        QVERIFY(controller->HasUnsavedEdits());
    }

    // A device file that cannot be written is said so, not only on standard error.
    void outputPathsThatCannotBeSavedSaySo()
    {
        Make(std::make_unique<RecordingProduct>());
        const std::filesystem::path deviceFile
            = std::filesystem::path(controller->GetShowFolder()) / "outputpathdevices.json";
        // A directory with a subdirectory now stands where the device file goes, so writing that
        // file must fail.
        std::filesystem::remove(deviceFile);
        std::filesystem::create_directories(deviceFile / "in the way");
        mivo::qt::OutputPathsManagerController* paths = controller->GetOutputPathsManagerController();
        QVERIFY(paths != nullptr);
        // Creating a path saves the device file; the failure raises a dialog before this call
        // returns.
        paths->onPathCreationRequest(QStringLiteral("Stage Left"), QString());
        QCOMPARE(DialogTitle(), QStringLiteral("Output Paths Not Saved"));
    }

private:
    // Returns the title of the dialog on screen, or an empty string when there is none.
    QString DialogTitle() const
    {
        mivo::qt::DialogController* dialog = controller->GetDialogController();
        return dialog == nullptr || dialog->GetQmlObject() == nullptr
            ? QString()
            : dialog->GetQmlObject()->property("title").toString();
    }

    // The product is stored before the controller is built, because the controller keeps a raw
    // pointer to it.
    void Make(std::unique_ptr<mivo::PlayerFactory> made)
    {
        product = std::move(made);
        controller = std::make_unique<MusicalMainController>(engine.get(), product.get());
        QVERIFY(controller->GetQmlObject() != nullptr);
        // The spy is attached after construction, so controllers announced while the controller is
        // being built are not recorded.
        created = std::make_unique<QSignalSpy>(controller.get(), &MusicalMainController::controllerCreated);
    }

    // The controller last announced under that name.
    QObject* Created(const QString& name) const
    {
        // Searching from the newest announcement backwards returns the controller that replaced
        // the earlier ones under the same name.
        for (auto it = created->crbegin(); it != created->crend(); ++it) {
            if (it->at(0).toString() == name) {
                return it->at(1).value<QObject*>();
            }
        }
        return nullptr;
    }

    // The product with OSC, listening on `port`.
    RecordingProduct* MakeWithOsc(int port)
    {
        // The settings are written before Make because the controller reads them while it is being
        // built.
        WriteOscSettings(true, port);
        auto osc = std::make_unique<RecordingProduct>();
        osc->oscEnabled = true;
        // A raw pointer is kept before ownership moves; the product field keeps the object alive
        // until cleanup.
        RecordingProduct* recording = osc.get();
        Make(std::move(osc));
        return recording;
    }

    // An empty address is passed on to the settings unchanged; the file goes where the controller
    // reads OSC settings under the data directory.
    void WriteOscSettings(bool enabled, int port, const QString& address = {})
    {
        mivo::osc::OscSettings settings(enabled, port, address);
        settings.Write(workDir->filePath(QStringLiteral("data/bellwyn/osc_settings.mivo")).toStdString());
    }

    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<mivo::PlayerFactory> product;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<MusicalMainController> controller;
    // Holds every controllerCreated emission of the current controller, as a name and an object,
    // which Created searches.
    std::unique_ptr<QSignalSpy> created;
};

// QTEST_MAIN creates the application object and runs each test slot with init before it and
// cleanup after it.
QTEST_MAIN(MainWindowHookupTest)
#include "tst_main_window_hookup.moc"
