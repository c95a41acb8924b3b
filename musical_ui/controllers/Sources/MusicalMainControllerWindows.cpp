// The main window's secondary windows, dialogs, notices, OSC hookup, edit tools,
// save and share, and the settings windows' results. Only what the show load,
// the notifications and the transport need works here yet; the rest answers
// without effect.
#include "MusicalMainController.h"

#include "DialogController.h"
#include "MivoPlayerOscCallback.h"
#include "OutputPathsManagerController.h"
#include "PlayerFactory.h"

#include <mivo_player_core/Interface.h>

#include <QMetaObject>

namespace mivo::qt {

// --- OSC hookup ---

void MusicalMainController::StartOscControl()
{
    if (!factory->oscEnabled) {
        return;
    }
}

void MusicalMainController::ConnectPlayerOscCallback()
{
    if (!playerOscCallback) {
        return;
    }
    // Qt::UniqueConnection makes a repeated call harmless: the slot is never connected twice, so a
    // command is not enqueued twice.
    connect(playerOscCallback.get(), &MivoPlayerOscCallback::enqueueOscCommand, this,
        &MusicalMainController::onEnqueueOscCommand, Qt::UniqueConnection);
}

// Drains the queue front to back. Each cue fires only if it was queued for the current song, or
// was queued with no song while the first song is current; every other popped cue is dropped, not
// kept. Example: with song "2" current, a cue queued under "1" is discarded. The loop stops early,
// leaving the rest queued, if the callback or the player is gone.
void MusicalMainController::PlayQueuedOscEvents()
{
    while (!oscCueQueue.empty() && playerOscCallback && player) {
        QueuedOscCue entry = oscCueQueue.front();
        oscCueQueue.pop_front();
        const auto songs = player->GetSongNamesBySongNumber();
        // "First" here is the first key in the container that GetSongNamesBySongNumber returns;
        // with no songs it is an empty string.
        const std::string firstSong = songs.empty() ? std::string() : songs.begin()->first;
        const std::string current = player->GetCurrentSongNumber();
        if (entry.songNumber == current || (entry.songNumber.empty() && current == firstSong)) {
            playerOscCallback->ExecuteEvent(entry.cue, entry.delay);
        }
    }
}

// While playing, a command runs at once with its own delay. Otherwise it waits in oscCueQueue,
// tagged with the current song number (empty when there is no player), until PlayQueuedOscEvents
// picks it up.
void MusicalMainController::onEnqueueOscCommand(CL::Osc osc, uint32_t delay)
{
    if (player && player->GetIsPlaying() && playerOscCallback) {
        playerOscCallback->ExecuteEvent(osc, delay);
        return;
    }
    // The queued entry is stored with a delay of 0.
    oscCueQueue.push_back({ osc, 0, player ? player->GetCurrentSongNumber() : std::string() });
}

void MusicalMainController::onClearOscQueue()
{
    // Pending cues are dropped without running.
    oscCueQueue.clear();
}

void MusicalMainController::HighlightOscNotice()
{
    // The banner is found by a property of the window; when it is absent, nothing happens and no
    // notice is highlighted.
    if (QObject* banner = WindowObjectProperty_("statusBannerControl")) {
        QMetaObject::invokeMethod(banner, "highlightOscNotice");
    }
}

void MusicalMainController::HighlightOscOutgoingNotice()
{
    if (QObject* banner = WindowObjectProperty_("statusBannerControl")) {
        QMetaObject::invokeMethod(banner, "highlightOscOutgoingNotice");
    }
}

// --- Windows, dialogs and notices ---

void MusicalMainController::ShowDialog(std::string message, std::string title, int type)
{
    // One message window at a time: the new one replaces the old.
    dialogController.reset();
    // The old dialog is destroyed by the reset above before the new one is built, so two never
    // exist at once.
    dialogController = std::make_unique<DialogController>(message, title, type, GetQmlObject(), GetEngine());
    // Listeners get a raw pointer; dialogController keeps ownership, and the pointer stays valid
    // only until the next dialog replaces it.
    emit controllerCreated(QStringLiteral("Dialog"), dialogController.get());
}

void MusicalMainController::onError(std::string message, std::string title)
{
    // Errors use dialog type 0 and information messages use type 2; ShowDialog passes the type on
    // to DialogController unchanged.
    ShowDialog(std::move(message), std::move(title), 0);
}

void MusicalMainController::onInformation(std::string message, std::string title)
{
    ShowDialog(std::move(message), std::move(title), 2);
}

void MusicalMainController::ShowRehearsalNotice()
{
    // A dialog the show load opened (say "Upgrade to Edit") is not replaced by the
    // welcome: the welcome comes again at the next start, that message would not.
    if (dialogController && dialogController->GetQmlObject() != nullptr) {
        return;
    }
    dialogController.reset();
    // The title joins "Welcome to " with the factory's display name. The finished controller goes
    // into the same dialogController slot, so ShowDialog and this notice replace each other.
    dialogController.reset(DialogController::Create("Bell|wyn is for REHEARSAL PURPOSES ONLY. Edits made in "
                                                    "Bell|wyn will transfer automatically to Cor|vane.",
        "Welcome to " + factory->displayName.toStdString(), 2, GetQmlObject(), GetEngine(), appSettings, true,
        "ShowRehearsalNotice"));
    emit controllerCreated(QStringLiteral("Dialog"), dialogController.get());
}

void MusicalMainController::ShowPerformanceEssentialsNotice(bool /*fromMenu*/)
{
    if (!factory->showPerformanceEssentials) {
        return;
    }
}

void MusicalMainController::performanceEssentialsClicked()
{
    // The argument is true here, but ShowPerformanceEssentialsNotice does not use it.
    ShowPerformanceEssentialsNotice(true);
}

void MusicalMainController::ShowAudioManager_() { }
void MusicalMainController::ShowChangelogManager_() { }
void MusicalMainController::ShowMidiManager_() { }
void MusicalMainController::ShowOscManager_() { }

void MusicalMainController::ShowOutputPaths_()
{
    // This only reveals a window that already exists; when outputPathsManagerController is null,
    // nothing is created or shown.
    if (outputPathsManagerController) {
        outputPathsManagerController->SetVisible(true);
    }
}

// --- Edit tool windows ---

void MusicalMainController::onCaesuraButton(int) { }
void MusicalMainController::onClickButton(int, int) { }
void MusicalMainController::onCutButton(int, int) { }
void MusicalMainController::onMarkerButton(int) { }
void MusicalMainController::onOscButton(int) { }
void MusicalMainController::onRepeatButton(int, int) { }
void MusicalMainController::onSkipButton(int, int) { }
void MusicalMainController::onTempoButton(int, int) { }
void MusicalMainController::onTransposeButton(int, int) { }
void MusicalMainController::onVampButton(int, int) { }
void MusicalMainController::onCaesuraEdit(cmn::MivoEvent*) { }
void MusicalMainController::onClickEdit(cmn::MivoEvent*) { }
void MusicalMainController::onCutEdit(cmn::MivoEvent*) { }
void MusicalMainController::onMarkerEdit(cmn::MivoEvent*) { }
void MusicalMainController::onOscEdit(cmn::MivoEvent*) { }
void MusicalMainController::onRepeatEdit(cmn::MivoEvent*) { }
void MusicalMainController::onSkipEdit(cmn::MivoEvent*) { }
void MusicalMainController::onTempoEdit(cmn::MivoEvent*) { }
void MusicalMainController::onTransposeEdit(cmn::MivoEvent*) { }
void MusicalMainController::onVampEdit(cmn::MivoEvent*) { }
void MusicalMainController::onCaesuraToolClosing() { }
void MusicalMainController::onClickToolClosing() { }
void MusicalMainController::onCutToolClosing() { }
void MusicalMainController::onMarkerToolClosing() { }
void MusicalMainController::onOscToolClosing() { }
void MusicalMainController::onRepeatToolClosing() { }
void MusicalMainController::onSkipToolClosing() { }
void MusicalMainController::onTempoToolClosing() { }
void MusicalMainController::onTransposeToolClosing() { }
void MusicalMainController::onVampToolClosing() { }
void MusicalMainController::onEditButton(cmn::MivoEvent*) { }
void MusicalMainController::onEditDoubleClicked() { }
void MusicalMainController::onEditValueUpdated() { }
void MusicalMainController::onMivoEditDragged(const cmn::MivoEvent*, int, int, bool, bool) { }
void MusicalMainController::onMivoEditSelectedExternally(const cmn::MivoEvent*) { }
void MusicalMainController::onEventItemChanged(EventInfoItem) { }
void MusicalMainController::onMarkerItemChanged(MarkerInfoItem) { }
void MusicalMainController::onSelectAllRequested_() { }

// --- Save, share and changelog versions ---

bool MusicalMainController::UsingPortal()
{
    return false;
}

void MusicalMainController::onSaveButton() { }
void MusicalMainController::onSaveAndUploadButton() { }
void MusicalMainController::onSaveAndUploadPortalButton() { }
void MusicalMainController::GetLatestLogClicked_() { }
void MusicalMainController::ExportChangelogRequested_(QUrl) { }
void MusicalMainController::ChangelogLocalSelected_(int) { }
void MusicalMainController::ChangelogServerSelected_(int) { }
void MusicalMainController::ChangelogManagerClosing_() { }

// --- Settings and output windows ---

void MusicalMainController::onAudioSettingsUpdated() { }
void MusicalMainController::onOscSettingsUpdated_(mivo::osc::OscSettings, CL::NetworkPathVectorT&) { }
void MusicalMainController::onAddOutputhPath(CL::OutputPath) { }
void MusicalMainController::onRemoveOutputhPath(CL::OutputPath) { }
void MusicalMainController::onAttaccaStageChanged(std::string, UInt8) { }

} // namespace mivo::qt
