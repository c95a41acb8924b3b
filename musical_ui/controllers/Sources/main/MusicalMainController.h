#pragma once

#include "ControllerOwner.h"
#include "EventInfoItem.h"
#include "GuiThreadPoster.h"
#include "HeapTrimmer.h"
#include "HoverRecheck.h"
#include "MarkerInfoItem.h"
// These three declare the meta-types of CL::Osc, CL::OutputPath and
// cmn::MivoEvent*, which the slots below carry.
#include "MivoPlayerOscCallback.h"
#include "OffGuiWork.h"
#include "OutputPathsModel.h"
#include "Permissions.h"
#include "QmlController.h"
#include "TimelineEditController.h"

#include <kit/Types.h>
#include <mivo_core/CL/NetworkPath.h>
#include <mivo_core/CL/Osc.h>
#include <mivo_core/CL/OutputPath.h>
#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/cmn/MIVOVersion.h>
#include <mivo_core/notify/CallbackSubscription.h>
#include <mivo_core/notify/EventObserver.h>
#include <mivo_networking_http/networking/ChangelogInfo.h>
#include <mivo_networking_http/networking/RequestResult.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>
#include <osc_settings.h>

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

class Interface;
class QQmlApplicationEngine;
class QWindow;

namespace cmn {
class MivoEvent;
}

namespace mivo {
class AppSettings;
class MivoPlayerOscCallback;
class PlayerFactory;
class ShowFolderLock;
class ShowManager;
namespace osc {
class OscServer;
}
} // namespace mivo

namespace mivo::qt {

class AboutWindowController;
class AudioManagerController;
class ChangelogManagerController;
class DialogController;
class EditController;
class EditToolController;
class ExportManager;
class InputDialogController;
class MidiManagerController;
class MixerController;
class NoticeKeeper;
class NoticeQueue;
class OscManagerController;
class OutputPathsManagerController;
class ResponsiveMenuController;
class ScoreViewController;
class TimelineController;

// The main window's controller and the owner of everything that belongs to the
// loaded show: the player, the show manager, the settings and the controller of
// every window and view the main window opens. The launcher makes exactly one;
// its constructor shows the window and loads the installed show.
//
// The player reports on its own threads; those reports are copied and handled
// here on the GUI thread, in the order they were sent.
//
// GUI thread only, except OnPlayerEvent and the fade completions.
class MusicalMainController : public QmlController {
    Q_OBJECT
public:
    // The ids this controller registers the player's notifications under.
    enum PlayerEventId : int {
        PlaybackStarted = 0,
        PlaybackStopped = 1,
        PlaybackPaused = 2,
        PlaybackFading = 3,
        StatusFlowControl = 4,
        Key = 5,
        Tempo = 6,
        Meter = 7,
        Transposition = 8,
        TempoScale = 9,
        BarBeat = 10,
        Marker = 11,
        PageNum = 12,
        Playhead = 13,
        SongTitle = 14,
        SongLoaded = 15,
        LearnedMIDICommand = 16,
        MIDICommandCanceled = 17,
        MidiNotification = 18,
        VampOn = 19,
        VampOff = 20,
        StatusVolume = 21,
    };

    // A held-back OSC cue: sent at the next resume when its song still plays.
    struct QueuedOscCue {
        CL::Osc cue;
        uint32_t delay = 0;
        std::string songNumber;
    };

    // Shows the main window and loads the installed show. Failures of the show's
    // player propagate, and mivo::ShowOpenElsewhereError when another copy of the
    // program has the show open (nothing of the show is then opened or written).
    // `showLock`, the claim the caller made on the installed show before it
    // looked at its files, is kept: the show is never unclaimed between the two.
    MusicalMainController(QQmlApplicationEngine* engine, mivo::PlayerFactory* factory,
        std::unique_ptr<mivo::ShowFolderLock> showLock);
    MusicalMainController(QQmlApplicationEngine* engine, mivo::PlayerFactory* factory);
    ~MusicalMainController() override;

    void Init();
    void ConnectSignals();

    QString GetAppDataDirectory();
    QString GetGeneralSettingsPath();
    QString GetOscSettingsPath();

    bool HasEditPermission();
    bool HasUnsavedEdits();
    void SetAdminPermission(bool admin);
    void SetPermissions(Permissions p);
    void UpdateEditPermission();

    // Player notifications: OnPlayerEvent runs on the player's threads and only
    // posts; HandlePlayerEvent runs on the GUI thread.
    void OnPlayerEvent(int id, int value, const char* text);
    void HandlePlayerEvent(int id, int value, QString text);
    void SetHighlightContinueButton(bool highlight);
    void HighlightMidiNotice();

    // OSC hookup.
    void StartOscControl();
    void ConnectPlayerOscCallback();
    void PlayQueuedOscEvents();

    // Dialogs and notices.
    void ShowDialog(std::string message, std::string title, int type);
    void ShowRehearsalNotice();
    void ShowPerformanceEssentialsNotice(bool fromMenu);

    // Save, share and versions.
    bool UsingPortal();
    // The highest version among the show folder's "<any>-<major>.<minor>.logdata"
    // names, compared as numbers; false (and 0.0) when there is none.
    bool FindLatestLogVersion(std::uint16_t& major, std::uint16_t& minor);
    // The file name of that version; empty when there is none.
    QString FindLatestLogFile();
    bool SetFileTimeToNow(QString path);
    void GetLatestLogPortal_();
    // Loads the current song again, so the player plays the changelog now in use.
    void ReloadCurrentSong();
    // A Share runs: from its press until what came of it has been said.
    bool IsSharing() const;
    // What the Share under way is doing and where the edits it sends are kept
    // (for the quit prompt); empty when none runs.
    std::string ShareUnderWayText() const;
    // Stops the Share under way and says so; the version it would send stays
    // in the show folder, and Share still offers the edits.
    void CancelShare();
    // The window says the program closes once the Share has gone through
    // (the quit prompt's "Wait for Share").
    void SetClosingAfterShare(bool closing);
    // How long Share waits for the web service with nothing moving (tests
    // shorten it).
    void SetWebServiceTimeout(std::chrono::milliseconds timeout) { webServiceTimeout = timeout; }

    // Read access for the program and its tests.
    std::shared_ptr<Interface> GetPlayer() const { return player; }
    std::shared_ptr<mivo::ShowManager> GetShowManager() const { return showManager; }
    std::shared_ptr<const mivo::networking::ShowPackageInfo> GetShowPackageInfo() const
    {
        return showPackageInfo;
    }
    const std::string& GetShowFolder() const { return showFolder; }
    const std::string& GetDataFolder() const { return dataFolder; }
    const QString& GetShowName() const { return showName; }
    const Permissions& GetPermissions() const { return permissions; }
    const mivo::osc::OscSettings& GetOscSettings() const { return oscSettings; }
    std::shared_ptr<mivo::AppSettings> GetAppSettings() const { return appSettings; }
    const std::list<QueuedOscCue>& GetOscCueQueue() const { return oscCueQueue; }
    // The OSC listener; null while OSC control is off.
    const mivo::osc::OscServer* GetOscServer() const { return oscServer.get(); }
    TimelineController* GetTimelineController() const { return timelineController.get(); }
    EditController* GetEditController() const { return editController.get(); }
    ScoreViewController* GetScoreViewController() const { return scoreViewController.get(); }
    MixerController* GetMixerController() const { return mixerController.get(); }
    ResponsiveMenuController* GetMenuController() const { return menuController.get(); }
    // The message window on screen, or the one shown last; null before the
    // first and while that notice is not a message window (a load notice).
    DialogController* GetDialogController() const;
    // The notice on screen, or the one shown last, of whatever kind; null
    // before the first.
    QmlController* GetNotice() const;
    // The window a prompt or notice opened now belongs in front of: the newest
    // window on screen that blocks the others, else the main window.
    QWindow* GetFrontWindow() const;
    OutputPathsManagerController* GetOutputPathsManagerController() const
    {
        return outputPathsManagerController.get();
    }

signals:
    void PlayStarted();
    void SignalAttaccaUpdate();
    void Stopped();
    void Paused();
    void Fading();
    void FadeComplete(bool gotoNextSong);
    void JumpToBarResult(bool success);
    void AdminPermissionSet(bool admin);
    void Closing();
    void SaveCompleted();
    // A Share has ended and what came of it has been said: `shared` when the
    // web service took the version.
    void ShareEnded(bool shared);
    void MidiLearned(int commandId, int midiStatus, int channel, int note);
    void MidiUnlearned(int commandId);
    void controllerCreated(QString name, QObject* controller);

public slots:
    void ReloadShow_();
    void LoadAndDisplayAlbumArtwork_();

    // Transport, fades and jumps.
    void Play_();
    void PauseToggle_(bool fadeCompleted);
    void PauseToggle_();
    void PauseToggleSlot_();
    void ContinuePlay_();
    void ContinueFlow_();
    void Stop_();
    void NextSong_();
    void PrevSong_();
    void Fade_(int fadeTimeMs);
    void FadeTo_(int fadeTimeMs, double targetVolumerPercent);
    void FadeToStop_(int fadeTimeMs);
    void FadeComplete_(bool gotoNextSong);
    void JumpToBar_(QString barNum);
    void JumpToBarStartRequested();
    void JumpPlayheadByTicks_(int tickDelta);
    void SeekNextBarRequested_();
    void SeekPrevBarRequested_();
    void SeekNextMarkerRequested_();
    void SeekPrevMarkerRequested_();
    void ZoomInRequested_();
    void ZoomOutRequested_();

    // OSC hookup.
    void onEnqueueOscCommand(CL::Osc osc, uint32_t delay);
    void onClearOscQueue();
    void HighlightOscNotice();
    void HighlightOscOutgoingNotice();

    // Windows, dialogs and notices.
    void ShowAudioManager_();
    void ShowChangelogManager_();
    void ShowMidiManager_();
    void ShowOscManager_();
    void ShowOutputPaths_();
    void onError(std::string message, std::string title);
    void onInformation(std::string message, std::string title);
    void performanceEssentialsClicked();

    // Edit tool windows, one of each kind at a time: a new edit, an existing
    // edit, the window closed (see OpenNewTool_, OpenEditTool_, CloseTool_).
    void onCaesuraButton(int startTick) { OpenNewTool_(Tool_::Caesura, startTick, startTick); }
    void onClickButton(int startTick, int endTick);
    void onCutButton(int startTick, int endTick) { OpenNewTool_(Tool_::Cut, startTick, endTick); }
    void onMarkerButton(int startTick) { OpenNewTool_(Tool_::Marker, startTick, startTick); }
    void onOscButton(int startTick) { OpenNewTool_(Tool_::Osc, startTick, startTick); }
    void onRepeatButton(int startTick, int endTick) { OpenNewTool_(Tool_::Repeat, startTick, endTick); }
    void onSkipButton(int startTick, int endTick) { OpenNewTool_(Tool_::Skip, startTick, endTick); }
    void onTempoButton(int startTick, int endTick) { OpenNewTool_(Tool_::Tempo, startTick, endTick); }
    void onTransposeButton(int startTick, int endTick) { OpenNewTool_(Tool_::Transpose, startTick, endTick); }
    void onVampButton(int startTick, int endTick) { OpenNewTool_(Tool_::Vamp, startTick, endTick); }
    void onCaesuraEdit(cmn::MivoEvent* event) { OpenEditTool_(Tool_::Caesura, event); }
    void onClickEdit(cmn::MivoEvent* event) { OpenEditTool_(Tool_::Click, event); }
    void onCutEdit(cmn::MivoEvent* event) { OpenEditTool_(Tool_::Cut, event); }
    void onMarkerEdit(cmn::MivoEvent* event) { OpenEditTool_(Tool_::Marker, event); }
    void onOscEdit(cmn::MivoEvent* event) { OpenEditTool_(Tool_::Osc, event); }
    void onRepeatEdit(cmn::MivoEvent* event) { OpenEditTool_(Tool_::Repeat, event); }
    void onSkipEdit(cmn::MivoEvent* event) { OpenEditTool_(Tool_::Skip, event); }
    void onTempoEdit(cmn::MivoEvent* event) { OpenEditTool_(Tool_::Tempo, event); }
    void onTransposeEdit(cmn::MivoEvent* event) { OpenEditTool_(Tool_::Transpose, event); }
    void onVampEdit(cmn::MivoEvent* event) { OpenEditTool_(Tool_::Vamp, event); }
    void onCaesuraToolClosing() { CloseTool_(Tool_::Caesura); }
    void onClickToolClosing() { CloseTool_(Tool_::Click); }
    void onCutToolClosing() { CloseTool_(Tool_::Cut); }
    void onMarkerToolClosing() { CloseTool_(Tool_::Marker); }
    void onOscToolClosing() { CloseTool_(Tool_::Osc); }
    void onRepeatToolClosing() { CloseTool_(Tool_::Repeat); }
    void onSkipToolClosing() { CloseTool_(Tool_::Skip); }
    void onTempoToolClosing() { CloseTool_(Tool_::Tempo); }
    void onTransposeToolClosing() { CloseTool_(Tool_::Transpose); }
    void onVampToolClosing() { CloseTool_(Tool_::Vamp); }
    void onEditButton(cmn::MivoEvent* event);
    void onEditDoubleClicked();
    void onEditValueUpdated();
    void onMivoEditDragged(
        const cmn::MivoEvent* event, int start, int end, bool adjustLeft, bool adjustRight);
    void onMivoEditSelectedExternally(const cmn::MivoEvent* event);
    void onEventItemChanged(EventInfoItem item);
    void onMarkerItemChanged(MarkerInfoItem item);
    void onSelectAllRequested_();

    // Save, share and changelog versions.
    void onSaveButton();
    void onSaveAndUploadButton();
    void onSaveAndUploadPortalButton();
    void GetLatestLogClicked_();
    void ExportChangelogRequested_(QUrl path);
    void ChangelogLocalSelected_(int row);
    void ChangelogServerSelected_(int row);
    void ChangelogManagerClosing_();

    // Settings and output windows.
    void onAudioSettingsUpdated();
    void onOscSettingsUpdated_(mivo::osc::OscSettings newSettings, CL::NetworkPathVectorT& newNetworks);
    // The user's OSC settings, read once at the start; without a file OSC
    // control runs wherever the product has it.
    void ReadOscSettings_();
    void onAddOutputhPath(CL::OutputPath path);
    void onRemoveOutputhPath(CL::OutputPath path);
    void onAttaccaStageChanged(std::string songNum, UInt8 state);

private slots:
    // The answers of the prompt a version switch with unsaved edits asks.
    void SwitchAfterSave_();
    void SwitchWithoutSaving_();
    void SwitchCalledOff_();
    // The export's question whether to replace a file is answered, or gone.
    void DropReplacePrompt_();
    // The window's Cancel of the Share under way.
    void CancelShareClicked_();

private:
    // Reads the installed show (installing the demo show when none is) into
    // showPackageInfo.
    void LoadShowPackageInfo_();
    // Whether the loaded show's changelog may be edited (not when it is read-only
    // or cannot be read).
    bool ChangelogEditable_() const;
    // The welcome notice, once the main window has drawn its first frame.
    void ShowRehearsalNoticeAfterFirstFrame_();
    // Sets a property of the main window object; nothing without one.
    void SetWindowProperty_(const char* name, const QVariant& value);
    QObject* WindowObjectProperty_(const char* name) const;
    // A song was loaded: the timeline, the edit panel and the mixer follow.
    void OnSongLoaded_(const std::string& songNumber);
    void SongLoadedInEditors_(const std::string& songNumber);
    void SetPassedMarkerTick_(int tick);
    void SetPlayheadTick_(int tick);
    // A notice for the user that leaves the window usable (GUI thread): shown
    // once per text, after the message that is on screen, if any.
    void ShowNotice_(const QString& text, const std::string& title, int type);
    // An engine's sentence as the user reads it: capital first, full stop last.
    static QString SentenceCase_(const QString& text);
    // At show load: names the songs that play silent because every track starts muted.
    void TellSongsThatStartMuted_();
    // At show load: names the changelog files passed over because they do not
    // read, and the version that opened instead.
    void TellUnreadChangelogs_();
    // At show load: names the files of edits a refused save kept, and how to
    // go on with them.
    void TellKeptEdits_();
    // A fade's completion, from whichever thread ends the fade.
    std::function<void()> FadeCompletion_(bool gotoNextSong, bool stop);
    // Nothing of the player's threads reaches us after this; a report under way
    // is waited for.
    void StopReports_();

    // The kinds of edit tool; MusicalMainControllerTools.cpp holds what tells them apart.
    enum class Tool_ : std::size_t {
        Caesura,
        Click,
        Cut,
        Marker,
        Osc,
        Repeat,
        Skip,
        Tempo,
        Transpose,
        Vamp,
        Count
    };
    // A new tool of a kind replaces the one open; announced with controllerCreated.
    EditToolController& MakeTool_(Tool_ kind);
    // Opens the kind's tool for a new edit at the ticks (a point tool: the first).
    void OpenNewTool_(Tool_ kind, int startTick, int endTick);
    void OpenEditTool_(Tool_ kind, cmn::MivoEvent* event);
    // After the window opened: its signals, its closing and its changes.
    void ConnectTool_(Tool_ kind, EditToolController& tool);
    void CloseTool_(Tool_ kind);
    TL::BarsBeats BarBeat_(int tick);
    // Plays another changelog file of the show: the song is loaded again and the
    // song list reads its attacca states again, also when the load throws.
    void UseChangelog_(const std::string& fileName);
    // The same for the edits a refused save kept in that file: they are
    // unsaved edits on the version in use.
    void UseKeptEdits_(const std::string& fileName);
    // The end a region tool opens with: the given one, or, when the window gave
    // no range (the playhead twice), the next bar line after the start.
    int RegionEnd_(int startTick, int endTick);
    // Lets the changelog versions window go once the signal that asked for it has returned.
    void ReleaseChangelogManager_();
    // The version every new one, saved or shared, is numbered after: the
    // highest of the show folder's, the one in use and the highest this
    // session has sent to the web service. The file `leftOut` of the show
    // folder does not count.
    cmn::MIVOVersion VersionToFollow_(const std::string& leftOut = {});
    // Saves the edits as the minor version after VersionToFollow_. Throws what
    // the save throws. With `fetched`, a version just downloaded that is to
    // take their place: numbered as before it came, below it, where a number
    // is left there, so that it stays the version the next start opens.
    void SaveNextVersion_(const std::string& fetched = {});
    // The edit bar's buttons show the save state as it now is; when the
    // returned holder goes, as it then is.
    void ShowSaveState_();
    std::shared_ptr<void> ShowSaveStateOnReturn_();
    // Share (MusicalMainControllerShare.cpp): the edits are kept in the show
    // folder at the press, the service lists its versions, the edits are
    // written as the major version above all and that file is sent.
    struct ShareRun_;
    void ShareAsNextMajor_(const mivo::networking::RequestResult<mivo::networking::ChangelogInfoList>& logs);
    void WriteSharedVersion_(ShareRun_& run);
    void ShareAnswered_(const mivo::networking::RequestResult<mivo::networking::ChangelogInfo>& uploaded);
    // A Share whose version was sent and not taken: its edits are saved once
    // more as the minor version after it (unless a save already stands above
    // it), as edits not shared are, so that a later start offers Share for
    // them too (a major version reads as shared).
    void KeepUnshared_(ShareRun_& run);
    // The Share failed: says why, where the edits are kept and that Share
    // still offers them.
    void ShareFailed_(const std::string& why, const std::string& titleWhenKept);
    // Lets the Share go, says `text`, and runs a save that waited for it.
    void EndShare_(bool shared, const std::string& text, const std::string& title, int type);
    static std::string KeptVersionText_(const ShareRun_& run);
    // While the Share has no version number yet, a save waits for it (true,
    // and the window says so): a save then would be numbered below the
    // shared version.
    bool SaveWaitsForShare_();
    // A Share runs whose version number is not known yet.
    bool ShareAwaitsNumber_() const;
    // The window's line on the Share under way.
    void ShowShareState_();
    // At the start: asks the web service for its versions, and offers Share
    // for the major version in use where they lack it.
    void CheckVersionInUseShared_();
    // Plays a version downloaded from the server's list, then tidies the local
    // versions up and closes the versions window.
    void UseServerLog_(const std::string& fileName);
    // Runs `load`, which puts another changelog version in place of the one in
    // use, once the user has said what becomes of unsaved edits (as quitting
    // asks): saved first, dropped, or the switch called off. `fetched` names
    // the version just downloaded that `load` puts in place (SaveNextVersion_).
    void SwitchChangelog_(std::function<void()> load, std::string fetched = {});
    std::function<void()> TakePendingSwitch_();
    void DropSwitchPrompt_();
    // Writes the report of the edits to `path`, replacing what is there.
    void ExportChangelog_(const QUrl& path);

    std::atomic<bool> signalsReady { false };
    mivo::PlayerFactory* factory = nullptr;
    // Released after the player, whose mixer writes its settings as it goes.
    std::unique_ptr<mivo::ShowFolderLock> showFolderLock;
    // The show folder whose missing claim the window has said.
    std::string unclaimedToldOf;
    // Before everything that shows notices: the message windows wait their turn
    // in the queue and stand in front of the window in front.
    std::unique_ptr<NoticeKeeper> noticeKeeper;
    std::unique_ptr<NoticeQueue> notices;
    std::shared_ptr<Interface> player;
    std::shared_ptr<mivo::ShowManager> showManager;
    std::unique_ptr<ExportManager> exportManager;
    std::unique_ptr<mivo::osc::OscServer> oscServer;
    std::shared_ptr<ChangelogManagerController> changelogManagerController;
    // The prompt a version switch with unsaved edits asks (its window is ours to
    // delete), and the switch that waits for the answer.
    std::unique_ptr<InputDialogController> switchPrompt;
    std::function<void()> pendingSwitch;
    std::string pendingSwitchFetched;
    // The question whether an export replaces a file of its name (its window is
    // ours to delete).
    std::unique_ptr<InputDialogController> replacePrompt;
    std::shared_ptr<const mivo::networking::ShowPackageInfo> showPackageInfo;
    std::shared_ptr<OutputPathsManagerController> outputPathsManagerController;
    std::unique_ptr<AboutWindowController> aboutWindowController;
    std::unique_ptr<AudioManagerController> audioManagerController;
    // By Tool_.
    std::array<ControllerOwner<EditToolController>, static_cast<std::size_t>(Tool_::Count)> editTools;
    ControllerOwner<EditController> editController;
    std::unique_ptr<MidiManagerController> midiManagerController;
    std::unique_ptr<MixerController> mixerController;
    std::unique_ptr<OscManagerController> oscManagerController;
    std::unique_ptr<ResponsiveMenuController> menuController;
    std::unique_ptr<ScoreViewController> scoreViewController;
    ControllerOwner<TimelineController> timelineController;
    std::string showFolder;
    std::string dataFolder;
    notify::EventObserver eventObserver;
    Permissions permissions;
    mivo::osc::OscSettings oscSettings;
    // The OSC settings file could not be read at the start: no change of this
    // run is written over it.
    bool oscSettingsUnread = false;
    std::shared_ptr<mivo::MivoPlayerOscCallback> playerOscCallback;
    std::shared_ptr<mivo::AppSettings> appSettings;
    QString showName;
    std::list<QueuedOscCue> oscCueQueue;
    // The fade completions post through it: the player may end a fade after we are gone.
    std::shared_ptr<GuiThreadPoster> poster = std::make_shared<GuiThreadPoster>(this);
    // The notices' texts said this session.
    QSet<QString> shownNotices;
    // The last MIDI input problem said, which a source's loss says.
    QString lastMidiInputNotice;
    // The edit permission the timeline's items and the edit lists were built for;
    // empty while there are none.
    std::optional<bool> editorsBuiltForAdmin;
    // Hands back what the views of the songs before freed.
    HeapTrimmer heapTrimmer;
    // The window's hover follows items that moved under a resting pointer a few
    // times a second rather than at each frame of a playing song.
    std::unique_ptr<HoverRecheck> hoverRecheck;
    // The requests to the web service; each answers on the GUI thread while it
    // lives, and goes (its piece stopped and waited for) before what its answer
    // uses.
    OffGuiWork shareWork;
    OffGuiWork latestLogWork;
    OffGuiWork sharedCheckWork;
    std::chrono::milliseconds webServiceTimeout { 30000 };
    bool closingAfterShare = false;
    // The Share under way; null while none runs.
    std::shared_ptr<ShareRun_> share;
    // The highest version this session has sent to the web service, which may
    // hold it though no answer said so.
    std::optional<cmn::MIVOVersion> sentVersion;
    // Last: the engine's errors stop reaching us before anything they use goes.
    notify::CallbackSubscription engineErrors { notify::callbackDispatcher, this };
};

} // namespace mivo::qt
