// The audio output dialog over a recording player, with the machine's devices
// stood in for: what it shows, what OK keeps, and that a chosen device reaches
// the synthesizer's output when playback next starts.
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

#include "AudioManagerController.h"
#include "InterfaceTestShow.h"

#include <mivo_midi/MidiOutput.h>
#include <sfx/DeviceControlWin32.h>

// Links the statically built QML modules, so the dialog's types resolve under the qrc:/qt/qml
// import path added in initTestCase.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using mivo::audio::AudioDevice;
using mivo::audio::DeviceControlWin32;
using mivo::qt::AudioManagerController;

// The folder, player and engine are shared by every test; cleanup stops the player and restores
// the default device and full volume, so each test starts from the same state.
class AudioManagerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<interface_test::TempFolder> temp;
    std::shared_ptr<mivo::Bellwyn2Interface> player;
    std::unique_ptr<QQmlEngine> engine;

    std::unique_ptr<AudioManagerController> Make()
    {
        // The player is shared with the controller, so its device and volume are what the dialog
        // shows on opening.
        auto controller = std::make_unique<AudioManagerController>(engine.get(), player, nullptr);
        if (controller->GetQmlObject() == nullptr) {
            qWarning("the audio dialog was not created");
        }
        return controller;
    }

    static void PressOk(AudioManagerController& controller)
    {
        // Fails the test if the dialog has no invokable okay method.
        QVERIFY(QMetaObject::invokeMethod(controller.GetQmlObject(), "okay"));
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<std::string>("std::string");
        // A fixed device list makes the model "(default)" followed by these two names in order, so
        // index 1 is the USB device and index 2 the HDMI one.
        DeviceControlWin32::SetDeviceLister([] {
            return std::vector<AudioDevice> { { "USB Audio, USB Audio", "plughw:CARD=USB,DEV=0" },
                { "HDA Intel PCH, HDMI 0", "plughw:CARD=PCH,DEV=3" } };
        });
        temp = std::make_unique<interface_test::TempFolder>();
        player = interface_test::MakePlayerWithSources(interface_test::WriteSmallShow(*temp), {});
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void cleanup()
    {
        player->Stop();
        player->SetOutputDeviceUid("");
        player->SetVolume(1.0);
        // Deletes the dialogs that were scheduled for deferred deletion before the next test runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase()
    {
        engine.reset();
        player->Shutdown();
        player.reset();
        // Clears the stub so later code gets the real lister.
        DeviceControlWin32::SetDeviceLister(nullptr);
    }

    void defaultDeviceShowsAsDefault()
    {
        auto controller = Make();
        QObject* window = controller->GetQmlObject();
        QCOMPARE(window->property("outputDeviceIndex").toInt(), 0);
        QCOMPARE(window->property("outputDeviceModel").toStringList(),
            QStringList({ "(default)", "USB Audio, USB Audio", "HDA Intel PCH, HDMI 0" }));
        QSignalSpy updated(controller.get(), &AudioManagerController::audioSettingsUpdated);
        PressOk(*controller);
        QCOMPARE(updated.count(), 1);
        // Index 0, "(default)", yields an empty device uid.
        QCOMPARE(controller->GetSelectedOutputDeviceUid(), QString());
        QCOMPARE(window->property("visible").toBool(), false);
    }

    void currentDeviceIsSelected()
    {
        player->SetOutputDeviceUid("plughw:CARD=PCH,DEV=3");
        auto controller = Make();
        QCOMPARE(controller->GetQmlObject()->property("outputDeviceIndex").toInt(), 2);
    }

    void volumeZeroGivesTheSliderFloor()
    {
        player->SetVolume(0.0);
        auto controller = Make();
        PressOk(*controller);
        // A stored volume of 0 comes back as 1e-4 after OK, the slider floor, not 0.
        QVERIFY2(qAbs(controller->GetSelectedOutputVolume() - 1e-4) < 1e-9,
            qPrintable(QString::number(controller->GetSelectedOutputVolume(), 'g', 12)));
    }

    void fullVolumeRoundTrips()
    {
        player->SetVolume(1.0);
        auto controller = Make();
        PressOk(*controller);
        QVERIFY(qAbs(controller->GetSelectedOutputVolume() - 1.0) < 1e-9);
    }

    void anIndexOutOfRangeIsAnError()
    {
        auto controller = Make();
        QSignalSpy updated(controller.get(), &AudioManagerController::audioSettingsUpdated);
        QSignalSpy failed(controller.get(), &AudioManagerController::error);
        // Index 7 is past the three entries, yet the property keeps it, so OK must report an error
        // instead of updating.
        controller->GetQmlObject()->setProperty("outputDeviceIndex", 7);
        QCOMPARE(controller->GetQmlObject()->property("outputDeviceIndex").toInt(), 7);
        PressOk(*controller);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(failed.count(), 1);
        // The error signal's second argument is the title string.
        QCOMPARE(failed.at(0).at(1).value<std::string>(), std::string("Error Configuring Audio"));
    }

    void aChosenDeviceReachesTheSynthesizer()
    {
        auto controller = Make();
        controller->GetQmlObject()->setProperty("outputDeviceIndex", 1);
        PressOk(*controller);
        QCOMPARE(controller->GetSelectedOutputDeviceUid(), QStringLiteral("plughw:CARD=USB,DEV=0"));
        // What the main window does with it: stop, set, and the next play opens it.
        player->Stop();
        // The uid is passed to the player as UTF-8.
        player->SetOutputDeviceUid(controller->GetSelectedOutputDeviceUid().toUtf8().constData());
        player->Play();
        // Play opened the synthesizer output on the chosen device's uid.
        QCOMPARE(player->GetMidiOutput().GetOptions().audioDevice, std::string("plughw:CARD=USB,DEV=0"));
    }
};

QTEST_MAIN(AudioManagerTest)
#include "tst_audio_manager.moc"
