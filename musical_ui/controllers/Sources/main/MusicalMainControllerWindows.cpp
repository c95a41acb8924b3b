// The main window's secondary windows, its message windows and the welcome
// notices. Every opener builds a fresh controller from the current state; the
// one it replaces goes, and its window with it. Message windows wait their turn
// (NoticeQueue).
#include "MusicalMainController.h"

#include "AppSettings.h"
#include "AudioManagerController.h"
#include "ChangelogManagerController.h"
#include "DialogController.h"
#include "DialogTypeText.h"
#include "MidiManagerController.h"
#include "NoticeKeeper.h"
#include "NoticeQueue.h"
#include "OscManagerController.h"
#include "OutputPathsManagerController.h"
#include "PlayerFactory.h"

#include <mivo_player_core/Interface.h>

#include <QWindow>

#include <memory>
#include <string>

namespace mivo::qt {

namespace {

const char* const kRehearsalNoticeText = "Bell|wyn is for REHEARSAL PURPOSES ONLY. "
                                         "Edits made in Bell|wyn will transfer automatically to Cor|vane.";

// Link targets of the performance notice; the maker's pages.
const char* const kPerformanceEssentialsUrl = "https://support.quillmere.example/performance-essentials";
const char* const kSupportCenterUrl = "https://support.quillmere.example/";

// Builds an HTML anchor with a fixed light-blue colour so the link stays readable in the notice.
// The url and text are pasted in as they are, so callers pass only fixed text.
std::string Link(const char* url, const char* text)
{
    return std::string("<a href=\"") + url + "\" style=\"color:#7fbfff\">" + text + "</a>";
}

// Rich text for the performance notice: HTML line breaks and two anchors. It is built only when
// the notice factory runs, that is, when the notice's turn in the queue comes.
std::string PerformanceEssentialsText()
{
    return std::string("Cor|vane is for PERFORMANCE PURPOSES ONLY.<br><br>") + "Follow these "
        + Link(kPerformanceEssentialsUrl, "performance essentials steps") + ":<br><br>"
        + "1. Download the latest version of Cor|vane.<br>"
        + "2. Test your show in Cor|vane at least two weeks before opening night.<br>"
        + "3. Make sure to click \"Share\" to back up your edits.<br>"
        + "4. Use a hard-wired audio output.<br>" + "5. Restart your computer before every performance.<br>"
        + "6. Disconnect from the internet/Wi-Fi during performances.<br><br>"
        + "For more information, check out the " + Link(kSupportCenterUrl, "MIVO Support Center") + ".";
}

} // namespace

// Each call replaces any open audio manager with a new one built on the current player. Its errors
// join the message queue through onError, and settings changes come back through
// onAudioSettingsUpdated.
void MusicalMainController::ShowAudioManager_()
{
    // The old window goes before the new one reads the player.
    audioManagerController.reset();
    audioManagerController = std::make_unique<AudioManagerController>(GetEngine(), player, GetQmlObject());
    // Emitted before the window is made visible, so a listener has the controller before its
    // window appears.
    emit controllerCreated(QStringLiteral("AudioManager"), audioManagerController.get());
    connect(
        audioManagerController.get(), &AudioManagerController::error, this, &MusicalMainController::onError);
    connect(audioManagerController.get(), &AudioManagerController::audioSettingsUpdated, this,
        &MusicalMainController::onAudioSettingsUpdated);
    audioManagerController->SetVisible(true);
}

// Held as a shared_ptr, unlike the other managers, so the Closing handler below can keep a
// weak_ptr and compare it with the current controller.
void MusicalMainController::ShowChangelogManager_()
{
    changelogManagerController.reset();
    changelogManagerController = std::make_shared<ChangelogManagerController>(
        GetEngine(), showPackageInfo, factory->shortName, GetQmlObject());
    emit controllerCreated(QStringLiteral("ChangelogManager"), changelogManagerController.get());
    connect(changelogManagerController.get(), &ChangelogManagerController::ChangelogLocalSelected, this,
        &MusicalMainController::ChangelogLocalSelected_);
    connect(changelogManagerController.get(), &ChangelogManagerController::ChangelogServerSelected, this,
        &MusicalMainController::ChangelogServerSelected_);
    // The window also says it closes while its controller is being destroyed
    // (replaced, or going with us): only a living controller that is still ours
    // is let go.
    std::weak_ptr<ChangelogManagerController> opened = changelogManagerController;
    connect(changelogManagerController.get(), &ChangelogManagerController::Closing, this, [this, opened]() {
        const std::shared_ptr<ChangelogManagerController> alive = opened.lock();
        if (alive && alive == changelogManagerController) {
            ChangelogManagerClosing_();
        }
    });
    // With no show loaded there is no player, and the manager opens with no changelog marked as in
    // use.
    if (player) {
        changelogManagerController->SetChangelogInUse(player->GetChangelogFilename());
    }
    changelogManagerController->SetVisible(true);
    changelogManagerController->Show();
}

// Settings are reloaded first so the new manager starts from the stored values. Without
// appSettings it is built with the null pointer.
void MusicalMainController::ShowMidiManager_()
{
    if (appSettings) {
        appSettings->Load();
    }
    midiManagerController.reset();
    midiManagerController
        = std::make_unique<MidiManagerController>(GetEngine(), showManager, appSettings, GetQmlObject());
    emit controllerCreated(QStringLiteral("MidiManager"), midiManagerController.get());
    // The learn and unlearn signals are forwarded to the new controller. Qt drops these
    // connections when the reset above destroys the old controller.
    connect(this, &MusicalMainController::MidiLearned, midiManagerController.get(),
        &MidiManagerController::MidiLearned);
    connect(this, &MusicalMainController::MidiUnlearned, midiManagerController.get(),
        &MidiManagerController::MidiUnlearned);
    midiManagerController->SetVisible(true);
}

// Same replace-and-open pattern as the audio manager, built on the current OSC settings and
// player. Changes come back through onOscSettingsUpdated_.
void MusicalMainController::ShowOscManager_()
{
    oscManagerController.reset();
    oscManagerController
        = std::make_unique<OscManagerController>(GetEngine(), oscSettings, player, GetQmlObject());
    emit controllerCreated(QStringLiteral("OscManager"), oscManagerController.get());
    connect(oscManagerController.get(), &OscManagerController::oscSettingsUpdated, this,
        &MusicalMainController::onOscSettingsUpdated_);
    oscManagerController->SetVisible(true);
}

// Unlike the other openers, this one builds nothing: it reuses the existing controller and does
// nothing when there is none.
void MusicalMainController::ShowOutputPaths_()
{
    if (outputPathsManagerController) {
        outputPathsManagerController->SetVisible(true);
    }
}

// The dialog is not built here. The queue calls the factory when the message's turn comes, passing
// the window to stand in front of and whether it blocks. Message, title and type are captured by
// value.
void MusicalMainController::ShowDialog(std::string message, std::string title, int type)
{
    // After the message on screen, if any: that one is not destroyed unread.
    notices->Add(
        [this, message, title, type](QObject* front, bool blocking) {
            return std::make_unique<DialogController>(message, title, type, front, GetEngine(), blocking);
        },
        true);
}

void MusicalMainController::onError(std::string message, std::string title)
{
    // Errors and information messages differ only in the dialog type passed to ShowDialog.
    ShowDialog(message, title, kDialogError);
}

void MusicalMainController::onInformation(std::string message, std::string title)
{
    ShowDialog(message, title, kDialogInformation);
}

// Null when no notice is showing or when the one showing is not a DialogController.
DialogController* MusicalMainController::GetDialogController() const
{
    return qobject_cast<DialogController*>(GetNotice());
}

QmlController* MusicalMainController::GetNotice() const
{
    // Null before the notice queue exists.
    return notices ? notices->Current() : nullptr;
}

QWindow* MusicalMainController::GetFrontWindow() const
{
    // With no notice keeper the main window is the front window. The cast gives null when its QML
    // object is not a QWindow.
    return noticeKeeper ? noticeKeeper->Front() : qobject_cast<QWindow*>(GetQmlObject());
}

void MusicalMainController::ShowRehearsalNotice()
{
    // Products whose factory does not ask for the rehearsal notice get nothing queued.
    if (!factory->showRehearsalNotice) {
        return;
    }
    // A message the show load opened (say "Upgrade to Edit") is read first.
    notices->Add(
        [this](QObject* front, bool blocking) {
            return std::make_unique<DialogController>(kRehearsalNoticeText,
                "Welcome to " + factory->displayName.toStdString(), kDialogInformation, front, GetEngine(),
                appSettings, true, "ShowRehearsalNotice", false, false, false, "Acknowledge", blocking);
        },
        true);
}

void MusicalMainController::ShowPerformanceEssentialsNotice(bool fromMenu)
{
    if (!factory->showPerformanceEssentials) {
        return;
    }
    // Built lazily like the rehearsal notice. Not from the menu, it gets the same settings key,
    // "ShowRehearsalNotice", and the two fromMenu-dependent flags on. From the menu, it gets an
    // empty key and those flags off.
    notices->Add(
        [this, fromMenu](QObject* front, bool blocking) {
            return std::make_unique<DialogController>(PerformanceEssentialsText(),
                "Welcome to " + factory->displayName.toStdString(), kDialogInformation, front, GetEngine(),
                appSettings, false, fromMenu ? std::string() : std::string("ShowRehearsalNotice"), !fromMenu,
                true, !fromMenu, "I have completed the performance essentials steps.", blocking);
        },
        true);
}

void MusicalMainController::performanceEssentialsClicked()
{
    // Menu requests pass fromMenu as true, so the notice still depends on the product switch but
    // not on the stored key.
    ShowPerformanceEssentialsNotice(true);
}

} // namespace mivo::qt
