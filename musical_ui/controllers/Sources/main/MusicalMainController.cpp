/*
 * Creates the main window from QML, owns the player and every per-show controller, and turns
 * player events and window and menu signals into calls on them. The constructor runs Init once.
 * Init sets up notices, the player event observer and the error callbacks, then calls ReloadShow_,
 * which tears down and rebuilds the show manager, player, timeline, edit, output-path and score
 * controllers in a fixed order. It then makes the about window and the menu, and finally calls
 * ConnectSignals. ConnectSignals uses unique connections, so repeated calls only add links for
 * newly made controllers. Reports from player threads reach the GUI thread through `poster`, and
 * StopReports_ cuts them off before teardown.
 */
#include "MusicalMainController.h"

#include "AboutWindowController.h"
#include "AppSettings.h"
#include "AudioManagerController.h"
#include "BringToFront.h"
#include "ChangelogManagerController.h"
#include "DialogController.h"
#include "DialogTypeText.h"
#include "EditController.h"
#include "EditModel.h"
#include "EventListModel.h"
#include "ExportManager.h"
#include "InputDialogController.h"
#include "InstalledShow.h"
#include "MarkerListModel.h"
#include "MidiManagerController.h"
#include "MivoPlayerOscCallback.h"
#include "MixerController.h"
#include "NoticeKeeper.h"
#include "NoticeQueue.h"
#include "OscManagerController.h"
#include "OutputPathsManagerController.h"
#include "PlayerFactory.h"
#include "ResponsiveMenuController.h"
#include "ScoreViewController.h"
#include "ShowFolderLock.h"
#include "ShowManager.h"
#include "SongListModel.h"
#include "TimelineController.h"
#include "WindowNumbers.h"

#include <OscServer.h>
#include <kit/AtomicFile.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/Directories.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>
#include <mivo_player_core/Interface.h>
#include <mivo_player_core/mivo_audio/VolumeType.h>

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace mivo::qt {

namespace {

// The QML resource that the base class is given as the main window.
const char* const kMainWindowUrl = "qrc:/qt/qml/com/quillmere/musical_ui/qml/MusicalMain.qml";

// Where the export dialog starts: the user's documents folder, or the home
// folder where there is none (a dialog in a missing folder shows another one
// and saves nowhere).
QUrl ExportFolder()
{
    // An empty result or a path that is not an existing folder both fall back to the home folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder
        = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    return QUrl::fromLocalFile(folder);
}

// The parts joined by " - ", leaving out those with nothing in them (a show
// without an account holder).
QString JoinedName(const QStringList& parts)
{
    QStringList given;
    for (const QString& part : parts) {
        // Parts that are only whitespace are dropped, but kept parts are not trimmed: {"A", "B", "
        // "} gives "A - B".
        if (!part.trimmed().isEmpty()) {
            given.append(part);
        }
    }
    return given.join(QStringLiteral(" - "));
}

// Only these two flags go in at creation; the other window properties are set later through
// SetWindowProperty_.
QVariantMap MainWindowInitialProperties(const mivo::PlayerFactory& factory)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("showAlbumArtImage"), factory.showAlbumArtImage);
    properties.insert(QStringLiteral("showFade"), factory.showFade);
    return properties;
}

} // namespace

MusicalMainController::MusicalMainController(QQmlApplicationEngine* engine, mivo::PlayerFactory* factory,
    std::unique_ptr<mivo::ShowFolderLock> showLock)
    : QmlController(engine, QUrl(QString::fromLatin1(kMainWindowUrl)), nullptr, true,
        MainWindowInitialProperties(*factory))
    , factory(factory)
    , showFolderLock(std::move(showLock))
{
    window_numbers::ShareWithSentences();
    try {
        Init();
    } catch (...) {
        // No destructor runs for us: the player made so far may still report.
        StopReports_();
        // Rethrown unchanged, so the caller sees Init's own failure; the members built so far are
        // still destroyed as the exception leaves the constructor.
        throw;
    }
}

MusicalMainController::MusicalMainController(QQmlApplicationEngine* engine, mivo::PlayerFactory* factory)
    : MusicalMainController(engine, factory, nullptr)
{
}

MusicalMainController::~MusicalMainController()
{
    // Reports stop first, so no player callback or posted call reaches the members torn down
    // below.
    StopReports_();
    if (playerOscCallback) {
        // The OSC callback lets go of the player before the player is stopped, the same order
        // ReloadShow_ uses.
        playerOscCallback->ResetInterface();
    }
    if (player) {
        try {
            // A failed stop is only logged: an exception leaving a destructor would end the
            // program.
            if (!player->IsStopped()) {
                player->Stop();
            }
        } catch (const std::exception& e) {
            qWarning() << "Stopping the player failed:" << e.what();
        }
    }
    // These go explicitly while the player and show manager are still held; member destruction
    // only starts after this body.
    timelineController.reset();
    for (auto& tool : editTools) {
        tool.reset();
    }
    for (const auto* prompt : { switchPrompt.get(), replacePrompt.get() }) {
        if (prompt != nullptr && prompt->GetQmlObject() != nullptr) {
            // The prompts' window objects are deleted here by hand, before the prompt controllers
            // themselves go with the members.
            delete prompt->GetQmlObject();
        }
    }
    // The rest goes in reverse order of declaration; the window object with the base.
}

void MusicalMainController::StopReports_()
{
    // This waits for a notification that a player thread is delivering right now.
    eventObserver.SetCallbackFunc(nullptr, nullptr);
    // Removes the dispatcher callbacks added in Init, so no new error report starts.
    engineErrors.Clear();
    // After this, a Post from a callback that was already running returns false instead of queuing
    // a call to this object.
    poster->Detach();
}

void MusicalMainController::Init()
{
    // Before the show loads: what its load says waits its turn like any message.
    noticeKeeper = std::make_unique<NoticeKeeper>(qobject_cast<QWindow*>(GetQmlObject()));
    // The queue shows notices through the keeper, and each notice controller it makes is announced
    // as a "Dialog".
    notices = std::make_unique<NoticeQueue>(*noticeKeeper);
    connect(notices.get(), &NoticeQueue::made, this,
        [this](QmlController* notice) { emit controllerCreated(QStringLiteral("Dialog"), notice); });

    // A lambda with no captures converts to a plain function pointer; `this` travels as the
    // context and is cast back on each report.
    eventObserver.SetCallbackFunc(
        [](int id, int value, const char* text, void* context) {
            static_cast<MusicalMainController*>(context)->OnPlayerEvent(id, value, text);
        },
        this);
    eventObserver.RegisterPageNum(PageNum);
    eventObserver.RegisterPlayhead(Playhead);
    eventObserver.RegisterPlaybackStarted(PlaybackStarted);
    eventObserver.RegisterPlaybackStopped(PlaybackStopped);
    eventObserver.RegisterPlaybackPaused(PlaybackPaused);
    eventObserver.RegisterPlaybackFading(PlaybackFading);
    eventObserver.RegisterKey(Key);
    eventObserver.RegisterTempo(Tempo);
    eventObserver.RegisterMeter(Meter);
    eventObserver.RegisterTransposition(Transposition);
    eventObserver.RegisterTempoScale(TempoScale);
    eventObserver.RegisterVampOn(VampOn);
    eventObserver.RegisterVampOff(VampOff);
    eventObserver.RegisterBarBeat(BarBeat);
    eventObserver.RegisterSongTitle(SongTitle);
    eventObserver.RegisterSongLoaded(SongLoaded);
    eventObserver.RegisterStatusFlowControl(StatusFlowControl);
    eventObserver.RegisterMidiNotification(MidiNotification);
    eventObserver.RegisterLearnedMIDICommand(LearnedMIDICommand);
    eventObserver.RegisterMIDICommandCanceled(MIDICommandCanceled);
    eventObserver.RegisterStatusVolume(StatusVolume);
    eventObserver.RegisterMarker(Marker);
    // Before the show loads: what goes wrong as its player starts is shown too.
    for (const auto& [name, title] : { std::pair { notify::names::engineError, "Playback Problem" },
             std::pair { notify::names::midiInputError, "MIDI Input Problem" },
             std::pair { notify::names::mixerSettingsNotRead, "Mixer Settings Not Read" },
             std::pair { notify::names::mixerSettingsNotSaved, "Mixer Settings Not Saved" } }) {
        // Only the MIDI input error remembers its text, so a later midiSourceClosed can take it
        // out of shownNotices.
        const bool midiInput = std::string_view(name) == notify::names::midiInputError;
        // The title is captured as its own std::string, so the callback keeps no pointer into the
        // loop's pairs.
        engineErrors.Add(name, [this, title = std::string(title), midiInput](void* payload) {
            if (payload == nullptr) {
                return;
            }
            // The payload is read and copied on the reporting thread, before posting, so it need
            // not outlive this call.
            const QString text
                = SentenceCase_(QString::fromStdString(*static_cast<const std::string*>(payload)));
            // The notice itself is shown on the GUI thread; once the poster is detached, nothing
            // is queued.
            poster->Post([this, text, title, midiInput]() {
                if (midiInput) {
                    lastMidiInputNotice = text;
                }
                ShowNotice_(text, title, kDialogError);
            });
        });
    }
    // A source closes by itself once per open, after its notice: a source
    // opened again and lost again is news, said again.
    engineErrors.Add(notify::names::midiSourceClosed,
        [this](void*) { poster->Post([this]() { shownNotices.remove(lastMidiInputNotice); }); });

    SetWindowProperty_("showMixer", factory->showMixer);
    SetWindowProperty_("showScore", factory->showScore);
    hoverRecheck = std::make_unique<HoverRecheck>(
        qobject_cast<QQuickWindow*>(GetQmlObject()), std::chrono::milliseconds(200));

    // Before the show loads: the load starts OSC control, once, with the user's
    // settings; without a settings file it runs wherever the product has it.
    ReadOscSettings_();
    // ReloadShow_ ends by calling ConnectSignals, which returns at once here because signalsReady
    // is still false; the real connections come after the menu exists.
    ReloadShow_();
    // The program's window, which the user just asked for, comes in front of
    // what they work in (a window manager may keep a window that maps late
    // behind the one in use).
    BringToFront(qobject_cast<QWindow*>(GetQmlObject()));

    SetWindowProperty_("cornerLogoSource", factory->cornerLogoSource);

    auto* engine = GetEngine();
    const QString acknowledgementsPath = QStringLiteral(":/qt/qml/com/quillmere/") + factory->shortName
        + QStringLiteral("2_ui/resources/text/acknowledgements.txt");
    aboutWindowController = std::make_unique<AboutWindowController>(WindowObjectProperty_("aboutWindow"),
        engine, factory->GetVersionString(), factory->logoSource, acknowledgementsPath,
        factory->GetVersionIdentifier());
    emit controllerCreated(QStringLiteral("AboutWindow"), aboutWindowController.get());

    menuController
        = std::make_unique<ResponsiveMenuController>(factory->showAudioManager, factory->displayName,
            WindowObjectProperty_("menu"), engine, factory->oscEnabled, factory->showPerformanceEssentials);
    emit controllerCreated(QStringLiteral("ResponsiveMenu"), menuController.get());

    // Set only after the menu and the show's controllers exist, so the first real ConnectSignals
    // run can link all of them.
    signalsReady.exchange(true);
    ConnectSignals();

    // ReloadShow_ already set the permission, but before the window and menu were connected; this
    // sends it again to them. editorsBuiltForAdmin already matches, so nothing is rebuilt.
    SetPermissions(permissions);
    SetWindowProperty_("oscEnable", factory->oscEnabled);
    ConnectPlayerOscCallback();

    try {
        const QString settingsPath = GetGeneralSettingsPath();
        appSettings = mivo::AppSettings::Open(settingsPath);
        ShowNotice_(appSettings->ReadProblem(), "General Settings Not Read", kDialogWarning);
        // The saved output device and volume are applied only when the file exists and Load
        // succeeds; otherwise the player keeps its own.
        if (QFile::exists(settingsPath) && appSettings->Load()) {
            if (player) {
                player->SetOutputDeviceUid(appSettings->GetDefaultOutputDeviceString().toUtf8().constData());
                player->SetVolume(appSettings->GetDefaultVolume(), mivo_audio::VolumeType::Master);
            }
        }
    } catch (const std::exception& e) {
        // Any std::exception from the settings is shown as an error, and Init carries on.
        onError(e.what(), "Error Setting Audio");
    }

    if (factory->showRehearsalNotice) {
        ShowRehearsalNoticeAfterFirstFrame_();
    }
    ShowPerformanceEssentialsNotice(false);
}

void MusicalMainController::ShowRehearsalNoticeAfterFirstFrame_()
{
    // The welcome is a window of its own: made and drawn before the main window's
    // first frame, it would hold that frame back. Queued, as the frame may be
    // swapped on the render thread.
    auto* window = qobject_cast<QQuickWindow*>(GetQmlObject());
    // A hidden window draws no frame to wait for, so the notice is shown at once.
    if (window == nullptr || !window->isVisible()) {
        ShowRehearsalNotice();
        return;
    }
    // A single-shot connection breaks after the first frame, so later frames never reopen the
    // notice.
    connect(window, &QQuickWindow::frameSwapped, this, &MusicalMainController::ShowRehearsalNotice,
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void MusicalMainController::ReloadShow_()
{
    // OSC and export go first, and the old show manager is shut down before anything it uses is
    // released.
    oscManagerController.reset();
    oscServer.reset();
    exportManager.reset();
    if (showManager) {
        showManager->Shutdown();
    }

    SetWindowProperty_("visible", true);

    dataFolder = GetAppDataDirectory().toStdString();
    mivo::MakeDirectoryIfNeeded(dataFolder);

    LoadShowPackageInfo_();
    // Only the last component of the package's folder is kept and placed under the data folder:
    // folder "a/b/Show" with data folder "/d" gives "/d/Show".
    const std::string folderName = std::filesystem::path(showPackageInfo->showFolder).filename().string();
    showFolder = (std::filesystem::path(dataFolder) / folderName).string();
    showName = QString::fromStdString(showPackageInfo->showName);
    // One copy of the program at a time works on a show.
    if (!showFolderLock || !showFolderLock->Claims(showFolder)) {
        // The old claim is released before the new lock is made, so a reload of another show never
        // holds two folders at once.
        showFolderLock.reset();
        showFolderLock = std::make_unique<mivo::ShowFolderLock>(showFolder, showName, factory->displayName);
    }
    // A show opened without its claim (read-only media) is said once, in the
    // window: another window could open it as well.
    if (const std::string& why = showFolderLock->WhyUnclaimed();
        !why.empty() && unclaimedToldOf != showFolder) {
        // Remembers the folder just warned about, so reloading that same show does not repeat the
        // warning.
        unclaimedToldOf = showFolder;
        ShowNotice_(QString::fromStdString(why), "Show Not Claimed", kDialogWarning);
    }
    // What saves killed midway left where no later save of the same file may
    // ever come (a new major version, a mixer not changed again).
    for (const std::filesystem::path& folder : { std::filesystem::path(showFolder),
             std::filesystem::path(showFolder) / "songs", std::filesystem::path(dataFolder) }) {
        kit::RemoveStaleTemporaryFilesIn(folder.string());
    }
    const QString holder = QString::fromStdString(showPackageInfo->accountHolder);

    SetWindowProperty_("exportFolder", ExportFolder());
    SetWindowProperty_("exportBaseName",
        JoinedName({ QStringLiteral("Export"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
            showName, holder }));

    // Controllers that use the show manager and player are released before them.
    mixerController.reset();
    outputPathsManagerController.reset();
    if (editController) {
        // Disconnects every connection from this object to the edit controller, so none of this
        // object's signals reach it while it is destroyed.
        QObject::disconnect(this, nullptr, editController.qobject(), nullptr);
    }
    editController.reset();
    timelineController.reset();
    // Cleared until the new editors exist, so a SetAdminPermission in between treats them as not
    // built for either permission.
    editorsBuiltForAdmin.reset();
    showManager.reset();

    if (playerOscCallback) {
        playerOscCallback->ResetInterface();
    }
    scoreViewController.reset();
    playerOscCallback.reset();

    // The show manager has shut the player down already; once is enough.
    if (player) {
        // The show manager's Shutdown may already have shut the player down; the check avoids a
        // second shutdown.
        if (!player->IsShutDown()) {
            player->Shutdown();
        }
        player.reset();
    }

    // The user's oscEnabled stays: StartOscControl listens only when the product
    // has OSC as well.
    if (factory->oscEnabled) {
        playerOscCallback = std::make_shared<mivo::MivoPlayerOscCallback>(
            static_cast<unsigned short>(oscSettings.oscListenPort));
        ConnectPlayerOscCallback();
    }

    // The shared pointer takes ownership of the raw pointer the factory returns.
    player = std::shared_ptr<Interface>(
        factory->createInterface(QString::fromStdString(showFolder), playerOscCallback));

    showManager = std::make_shared<mivo::ShowManager>(player, notices.get());
    if (factory->oscEnabled && playerOscCallback) {
        playerOscCallback->SetInterface(player);
    }

    // The editors below are made for the permission this changelog gives, so
    // UpdateEditPermission finds them made for it: they are filled once, when the
    // first song's load is announced, and the player is not made to read again
    // the changelog it has just read.
    permissions.editAllowed = ChangelogEditable_();

    auto* engine = GetEngine();
    QObject* timelineView = WindowObjectProperty_("timelineControl");
    auto editModel = std::make_shared<EditModel>(showManager, factory->oscEnabled);

    timelineController.reset(new TimelineController(timelineView, engine, player, showManager, editModel,
        factory->showAudioRegions, &permissions, factory->oscEnabled));
    emit controllerCreated(QStringLiteral("Timeline"), timelineController.get());
    connect(timelineController.get(), &TimelineController::EditSelectedSignal, this,
        &MusicalMainController::onMivoEditSelectedExternally);
    connect(timelineController.get(), &TimelineController::EditDoubleClickedSignal, this,
        &MusicalMainController::onEditDoubleClicked);
    connect(timelineController.get(), &TimelineController::EditDraggedSignal, this,
        &MusicalMainController::onMivoEditDragged);
    connect(timelineController.get(), &TimelineController::timelineClicked, this,
        &MusicalMainController::onClearOscQueue);

    // Both were built just now, for the permission as it stands.
    editorsBuiltForAdmin = permissions.editAllowed;
    editController.reset(new EditController(qobject_cast<QQmlApplicationEngine*>(engine), showManager,
        editModel, player, qobject_cast<QQuickItem*>(WindowObjectProperty_("editPanelControl")),
        *timelineController, permissions, factory->oscEnabled));
    emit controllerCreated(QStringLiteral("Edit"), editController.get());
    // The edit controller's models are handed to QML as QObject pointers, so the window's lists
    // bind to them directly.
    SetWindowProperty_(
        "markerListModel", QVariant::fromValue<QObject*>(editController->GetMarkerListModel()));
    SetWindowProperty_("songListModel", QVariant::fromValue<QObject*>(editController->GetSongListModel()));
    SetWindowProperty_("eventListModel", QVariant::fromValue<QObject*>(editController->GetEventListModel()));
    connect(editController.get(), &EditController::EventItemChangedSignal, this,
        &MusicalMainController::onEventItemChanged);
    connect(editController.get(), &EditController::MarkerItemChangedSignal, this,
        &MusicalMainController::onMarkerItemChanged);
    connect(editController.get(), &EditController::information, this, &MusicalMainController::onInformation);
    connect(editController.get(), &EditController::error, this, &MusicalMainController::onError);
    connect(
        editController.get(), &EditController::EditButtonSignal, this, &MusicalMainController::onEditButton);

    outputPathsManagerController
        = std::make_shared<OutputPathsManagerController>(player->GetOutputPathMap(), engine, GetQmlObject());
    emit controllerCreated(QStringLiteral("OutputPathsManager"), outputPathsManagerController.get());
    connect(outputPathsManagerController.get(), &OutputPathsManagerController::AddOutputPathSignal, this,
        &MusicalMainController::onAddOutputhPath);
    connect(outputPathsManagerController.get(), &OutputPathsManagerController::RemoveOutputPathSignal, this,
        &MusicalMainController::onRemoveOutputhPath);
    // A device file that cannot be written ("Output Paths Not Saved") is the user's to know.
    connect(outputPathsManagerController.get(), &OutputPathsManagerController::error, this,
        &MusicalMainController::onError);
    // Hidden only when its QML object was created.
    if (outputPathsManagerController->GetQmlObject() != nullptr) {
        outputPathsManagerController->SetVisible(false);
    }
    // An empty problem string means the device file was usable, and no notice is shown.
    if (const std::string& problem = outputPathsManagerController->DeviceFileProblem(); !problem.empty()) {
        ShowNotice_(QString::fromStdString(problem), "Output Path Devices Not Used", kDialogWarning);
    }

    // Show texts are plain text here: the window title is never rich text.
    SetWindowProperty_("title", JoinedName({ factory->displayName, showName, holder }));

    // If this finds the changelog read-only, it lowers the permission, rebuilds the editors made
    // for editing and shows the upgrade message; a matching result rebuilds nothing.
    UpdateEditPermission();
    StartOscControl();
    LoadAndDisplayAlbumArtwork_();

    scoreViewController
        = std::make_unique<ScoreViewController>(WindowObjectProperty_("scoreControl"), player, engine);
    emit controllerCreated(QStringLiteral("ScoreView"), scoreViewController.get());
    // A package that cannot be read is said when its reading ends, as a notice: it
    // waits for a message on screen, and holds nothing back when met at every start.
    connect(scoreViewController.get(), &ScoreViewController::error, this,
        [this](const std::string& message, const std::string& title) {
            ShowNotice_(QString::fromStdString(message), title, kDialogError);
        });
    // Loaded after the error connection, so a package that fails while loading is reported.
    scoreViewController->LoadImages();

    // On the first load this returns at once, because signalsReady is still false; on later
    // reloads it links the new controllers.
    ConnectSignals();
    TellUnreadChangelogs_();
    TellKeptEdits_();
    TellSongsThatStartMuted_();
    CheckVersionInUseShared_();
}

void MusicalMainController::LoadShowPackageInfo_()
{
    // Held as const and shared, and replaced whole on each reload.
    showPackageInfo = std::make_shared<const mivo::networking::ShowPackageInfo>(
        mivo::InstalledShow::Locate(std::filesystem::path(dataFolder)));
}

void MusicalMainController::ConnectSignals()
{
    // Before Init sets the flag, no connection is made.
    if (!signalsReady.load()) {
        return;
    }
    QObject* window = GetQmlObject();
    if (window == nullptr) {
        return;
    }
    // Unique connections make repeated calls harmless: a link that already exists is not added
    // twice, and links to destroyed controllers are gone with them.
    const auto unique = Qt::UniqueConnection;
    // The window's signals are QML signals: connected by their signatures.
    connect(window, SIGNAL(play()), this, SLOT(Play_()), unique);
    connect(window, SIGNAL(stop()), this, SLOT(Stop_()), unique);
    connect(window, SIGNAL(pause()), this, SLOT(PauseToggle_()), unique);
    connect(window, SIGNAL(fade(int)), this, SLOT(Fade_(int)), unique);
    connect(window, SIGNAL(continueFlow()), this, SLOT(ContinueFlow_()), unique);
    connect(window, SIGNAL(nextSong()), this, SLOT(NextSong_()), unique);
    connect(window, SIGNAL(prevSong()), this, SLOT(PrevSong_()), unique);
    connect(window, SIGNAL(jumpToBar(QString)), this, SLOT(JumpToBar_(QString)), unique);
    if (menuController) {
        auto* menu = menuController.get();
        connect(menu, &ResponsiveMenuController::midiCommandsClicked, this,
            &MusicalMainController::ShowMidiManager_, unique);
        connect(menu, &ResponsiveMenuController::audioManagerClicked, this,
            &MusicalMainController::ShowAudioManager_, unique);
        connect(menu, &ResponsiveMenuController::getLatestChangelogClicked, this,
            &MusicalMainController::GetLatestLogClicked_, unique);
        // The OSC manager entry is linked only when the product has OSC.
        if (factory->oscEnabled) {
            connect(menu, &ResponsiveMenuController::oscManagerClicked, this,
                &MusicalMainController::ShowOscManager_, unique);
        }
    }
    if (editController) {
        connect(this, SIGNAL(SignalAttaccaUpdate()), editController.qobject(), SLOT(TriggerAttaccaUpdate()),
            unique);
    }
    connect(window, SIGNAL(changelogManagerOpened()), this, SLOT(ShowChangelogManager_()), unique);
    connect(window, SIGNAL(outputPathsOpened()), this, SLOT(ShowOutputPaths_()), unique);
    connect(
        window, SIGNAL(exportChangelogClicked(QUrl)), this, SLOT(ExportChangelogRequested_(QUrl)), unique);
    // Signal-to-signal links pass this object's playback states on to the QML window's own
    // signals.
    connect(this, SIGNAL(PlayStarted()), window, SIGNAL(playStarted()), unique);
    connect(this, SIGNAL(Stopped()), window, SIGNAL(stopped()), unique);
    connect(this, SIGNAL(Paused()), window, SIGNAL(paused()), unique);
    connect(this, SIGNAL(Fading()), window, SIGNAL(fading()), unique);
    connect(this, SIGNAL(JumpToBarResult(bool)), window, SIGNAL(jumpToBarResult(bool)), unique);
    // The fade completions emit this on the GUI thread (see Fade_).
    connect(this, &MusicalMainController::FadeComplete, this, &MusicalMainController::FadeComplete_, unique);
    if (editController) {
        connect(editController.qobject(), SIGNAL(AttaccaStateChanged(std::string, UInt8)), this,
            SLOT(onAttaccaStageChanged(std::string, UInt8)), unique);
    }
    connect(window, SIGNAL(caesuraButtonPressed(int)), this, SLOT(onCaesuraButton(int)), unique);
    connect(window, SIGNAL(markerButtonPressed(int)), this, SLOT(onMarkerButton(int)), unique);
    connect(window, SIGNAL(skipButtonPressed(int, int)), this, SLOT(onSkipButton(int, int)), unique);
    connect(window, SIGNAL(vampButtonPressed(int, int)), this, SLOT(onVampButton(int, int)), unique);
    connect(window, SIGNAL(cutButtonPressed(int, int)), this, SLOT(onCutButton(int, int)), unique);
    connect(
        window, SIGNAL(transposeButtonPressed(int, int)), this, SLOT(onTransposeButton(int, int)), unique);
    connect(window, SIGNAL(tempoButtonPressed(int, int)), this, SLOT(onTempoButton(int, int)), unique);
    connect(window, SIGNAL(repeatButtonPressed(int, int)), this, SLOT(onRepeatButton(int, int)), unique);
    connect(window, SIGNAL(clickButtonPressed(int, int)), this, SLOT(onClickButton(int, int)), unique);
    if (factory->oscEnabled) {
        connect(window, SIGNAL(oscButtonPressed(int)), this, SLOT(onOscButton(int)), unique);
    }
    // The bar is found by object name, and its Save and Share clicks come here as well as to the
    // bar's own controller.
    if (QObject* editBar = window->findChild<QObject*>(QStringLiteral("editBar"))) {
        connect(editBar, SIGNAL(saveButton()), this, SLOT(onSaveButton()), unique);
        connect(editBar, SIGNAL(shareButton()), this, SLOT(onSaveAndUploadButton()), unique);
    }
    connect(window, SIGNAL(cancelShareButton()), this, SLOT(CancelShareClicked_()), unique);
    // Checked first, so a window without this signal causes no failed connect and no warning.
    if (window->metaObject()->indexOfSignal("closing(QQuickCloseEvent*)") >= 0) {
        connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SIGNAL(Closing()), unique);
    }
    connect(this, SIGNAL(AdminPermissionSet(bool)), window, SIGNAL(setAdminPermission(bool)), unique);
    if (menuController) {
        connect(this, &MusicalMainController::AdminPermissionSet, menuController.get(),
            &ResponsiveMenuController::SetAdminPermission, unique);
    }
    if (editController) {
        connect(this, SIGNAL(AdminPermissionSet(bool)), editController.qobject(),
            SIGNAL(AdminPermissionSet(bool)), unique);
        if (menuController) {
            connect(editController.qobject(), SIGNAL(UpdateUndoRedoState(bool, bool, bool, bool)),
                menuController.get(), SLOT(UpdateUndoRedoState(bool, bool, bool, bool)), unique);
        }
    }

    // All remaining links involve the menu.
    if (!menuController) {
        return;
    }
    auto* menu = menuController.get();
    if (editController) {
        QObject* edit = editController.qobject();
        connect(menu, SIGNAL(UndoRequested()), edit, SLOT(UndoRequested()), unique);
        connect(menu, SIGNAL(RedoRequested()), edit, SLOT(RedoRequested()), unique);
        connect(menu, SIGNAL(DeleteRequested()), edit, SLOT(DeleteRequested()), unique);
    }
    using M = MusicalMainController;
    using R = ResponsiveMenuController;
    connect(menu, &R::StopRequested, this, &M::Stop_, unique);
    connect(menu, &R::PlayPauseRequested, this, &M::PauseToggleSlot_, unique);
    connect(menu, &R::ContinuePlayRequested, this, &M::ContinuePlay_, unique);
    connect(menu, &R::JumpToBarStartRequested, this, &M::JumpToBarStartRequested, unique);
    // Each seek request has two connections; Qt calls direct connections in the order they were
    // made, so the seek runs before the OSC queue is cleared.
    connect(menu, &R::JumpToBarStartRequested, this, &M::onClearOscQueue, unique);
    connect(menu, &R::SeekNextMarkerRequested, this, &M::SeekNextMarkerRequested_, unique);
    connect(menu, &R::SeekNextMarkerRequested, this, &M::onClearOscQueue, unique);
    connect(menu, &R::SeekPrevMarkerRequested, this, &M::SeekPrevMarkerRequested_, unique);
    connect(menu, &R::SeekPrevMarkerRequested, this, &M::onClearOscQueue, unique);
    connect(menu, &R::SeekNextBarRequested, this, &M::SeekNextBarRequested_, unique);
    connect(menu, &R::SeekNextBarRequested, this, &M::onClearOscQueue, unique);
    connect(menu, &R::SeekPrevBarRequested, this, &M::SeekPrevBarRequested_, unique);
    connect(menu, &R::SeekPrevBarRequested, this, &M::onClearOscQueue, unique);
    connect(menu, &R::ZoomInRequested, this, &M::ZoomInRequested_, unique);
    connect(menu, &R::ZoomOutRequested, this, &M::ZoomOutRequested_, unique);
    connect(menu, &R::ViewPastLogsRequested, this, &M::ShowChangelogManager_, unique);
    connect(menu, &R::ExportChangelogClicked, this, &M::ExportChangelogRequested_, unique);
    connect(menu, &R::saveRequested, this, &M::onSaveButton, unique);
    connect(menu, &R::shareRequested, this, &M::onSaveAndUploadButton, unique);
    connect(menu, &R::selectAllRequested, this, &M::onSelectAllRequested_, unique);
    connect(menu, &R::performanceEssentialsClicked, this, &M::performanceEssentialsClicked, unique);
}

QString MusicalMainController::GetAppDataDirectory()
{
    return factory->GetDataDirectory();
}

QString MusicalMainController::GetGeneralSettingsPath()
{
    // Both settings files live in the app data folder returned by the factory.
    return QDir(GetAppDataDirectory()).filePath(QStringLiteral("general_settings.mivo"));
}

QString MusicalMainController::GetOscSettingsPath()
{
    return QDir(GetAppDataDirectory()).filePath(QStringLiteral("osc_settings.mivo"));
}

bool MusicalMainController::HasEditPermission()
{
    return permissions.editAllowed;
}

bool MusicalMainController::HasUnsavedEdits()
{
    // False when there is no edit controller or no edit model.
    return editController && editController->GetEditModel() && editController->GetEditModel()->needsSave;
}

void MusicalMainController::SetAdminPermission(bool admin)
{
    permissions.editAllowed = admin;
    // The timeline and the lists are rebuilt only when they were built for the
    // other permission: a rebuild of a large show's song takes a good part of a
    // second, and the start sets the same permission twice.
    const bool rebuild = editorsBuiltForAdmin != admin;
    if (timelineController) {
        timelineController->SetPermissions(permissions);
        if (rebuild) {
            timelineController->ClearItems();
        }
    }
    if (editController) {
        emit editController->AdminPermissionSet(admin);
        if (rebuild) {
            editController->RefreshAfterEdit({}, true);
        }
    }
    // Recorded only when some editor exists to have been built.
    if (timelineController || editController) {
        editorsBuiltForAdmin = admin;
    }
    emit AdminPermissionSet(admin);
}

void MusicalMainController::SetPermissions(Permissions p)
{
    // Only editAllowed is taken from `p`; the timeline then gets the whole stored `permissions`.
    SetAdminPermission(p.editAllowed);
    if (timelineController) {
        timelineController->SetPermissions(permissions);
    }
}

bool MusicalMainController::ChangelogEditable_() const
{
    try {
        CL::Editor* editor = player ? player->GetChangeLogEditor() : nullptr;
        // A missing player or editor, a read-only changelog, or a thrown exception all give false.
        return editor != nullptr && !editor->ChangelogIsReadOnly();
    } catch (const std::exception&) {
        return false;
    }
}

void MusicalMainController::UpdateEditPermission()
{
    // Unlike ChangelogEditable_, a read-only changelog here also shows the upgrade message, while
    // an exception removes the permission without a message.
    bool readOnly = false;
    try {
        CL::Editor* editor = player ? player->GetChangeLogEditor() : nullptr;
        readOnly = editor == nullptr || editor->ChangelogIsReadOnly();
    } catch (const std::exception&) {
        SetAdminPermission(false);
        return;
    }
    if (readOnly) {
        SetAdminPermission(false);
        onError(
            "This show's data requires a newer version of the app. You can continue to play music, but you "
            "cannot edit until you upgrade to the latest version of the application.",
            "Upgrade to Edit");
        return;
    }
    SetAdminPermission(true);
}

void MusicalMainController::LoadAndDisplayAlbumArtwork_()
{
    if (!factory->showAlbumArtImage) {
        return;
    }
    // decodeName turns the stored folder bytes into a QString path.
    const QString path
        = QFile::decodeName(QByteArray::fromStdString(showFolder)) + QStringLiteral("/AlbumArtwork.jpg");
    if (QFileInfo::exists(path)) {
        SetWindowProperty_("albumArtImageUrl", QUrl::fromLocalFile(path));
        return;
    }
    qDebug() << "Artwork file not found at:" << path;
    SetWindowProperty_("albumArtImageUrl", QUrl());
    // Missing artwork also hides the image area, not just the image.
    SetWindowProperty_("showAlbumArtImage", false);
}

void MusicalMainController::SetWindowProperty_(const char* name, const QVariant& value)
{
    // Without a window this does nothing.
    if (QObject* window = GetQmlObject()) {
        window->setProperty(name, value);
    }
}

void MusicalMainController::SongLoadedInEditors_(const std::string& songNumber)
{
    // The timeline hears of the loaded song before the edit lists.
    if (timelineController) {
        timelineController->OnSongLoaded(songNumber);
    }
    if (editController) {
        editController->OnSongLoaded(songNumber);
    }
}

void MusicalMainController::SetPassedMarkerTick_(int tick)
{
    if (editController) {
        editController->SetPassedMarkerTick(tick);
    }
}

void MusicalMainController::SetPlayheadTick_(int tick)
{
    if (timelineController) {
        timelineController->SetPlayheadTick(tick);
    }
}

QObject* MusicalMainController::WindowObjectProperty_(const char* name) const
{
    QObject* window = GetQmlObject();
    // Null when there is no window, or when the property is missing or does not hold a QObject.
    return window == nullptr ? nullptr : window->property(name).value<QObject*>();
}

} // namespace mivo::qt
