#pragma once

// The scenario rig: the real main window (MusicalMainController with
// MusicalMain.qml, offscreen) over a real show (the demo show unless a case
// names another), with the product's own player playing to the recording sink
// on a clock the case moves by hand. A case presses the window's buttons by
// object name, moves playback time and reads what the window shows.
//
// How to add a case: write it in a `*_flows.cpp` file of tests/scenario (a new
// file becomes a test program of its own, `scenario_<file stem>`, label
// `scenario`; CMake finds it):
//
//   SCENARIO_FLOW(stopReturnsToTheSongsStart)
//   {
//       scenario::Rig rig;                    // window, player, demo show, song 1
//       QVERIFY(rig.Press("playButton"));     // the button's own `clicked`
//       QVERIFY(rig.AdvanceSeconds(2.5));     // playback time, exact
//       QVERIFY(rig.Press("stopButton"));
//       rig.Settle();                         // the window has taken in the reports
//       QCOMPARE(rig.ShownBarBeat(), rig.BarBeatAt(rig.SongStartTick()));
//   }
//
// A flow is a function body: Qt Test's QVERIFY, QCOMPARE and QTRY_* work in it.
// Run one flow: `build/tests/scenario/scenario_transport flow:stopReturnsToTheSongsStart`.
// Give a flow a name that says what the user sees; keep its setup in the flow
// (RigOptions) and put a helper a second flow needs here rather than in the flow.
//
// Across sessions: a flow that owns the user's data folder (RigOptions::home)
// starts the program on it as often as it likes, the files left as the last
// session left them.
//
//   QTemporaryDir home;
//   scenario::RigOptions options;
//   options.home = home.path().toStdString();
//   const fs::path show = scenario::InstallShow(options);   // no window yet
//   std::filesystem::resize_file(show / "mixersettings", 10); // damaged before the start
//   {
//       scenario::Rig rig(options);           // starts on the damaged file
//       ...
//       rig.Restart();                        // a clean quit, then a new start
//   }
//   // A session that is killed, or a second copy at the same time, runs in a
//   // child process: a stage (OtherCopy.h).
//   scenario::OtherCopy copy("muteTheFirstTrack", options.home);
//   QVERIFY2(copy.WaitReady(), qPrintable(copy.Output()));
//   copy.Kill();                              // kill -9: nothing of a clean quit runs
//   scenario::Rig rig(options);               // reads what the killed copy left
//
// The program as a user starts it (its launcher, which may show only a message
// and end) is scenario::Program (ScenarioProgram.h).

#include <QByteArray>
#include <QLocale>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Interface;
namespace mivo_midi {
class MidiInput;
struct ShowInfo;
struct SongInfo;
} // namespace mivo_midi

class QAbstractItemModel;
class QQmlApplicationEngine;
class QTemporaryDir;

namespace main_window_test {
class RecordingProduct;
}

namespace mivo::qt {
class EditToolController;
class MivoEventController;
class MusicalMainController;
class TimelineController;
} // namespace mivo::qt

namespace scenario {

struct RigOptions {
    // A show folder to install in place of the demo show (copied; the copy is
    // the one the window opens).
    std::filesystem::path show;
    // general_settings.mivo as the user left it (INI text); by default the
    // welcome notice stays away so that it covers no message of the case.
    QByteArray generalSettings = "[Dialogs]\nShowRehearsalNotice=false\n";
    // The product with OSC remote control (this product has none): the window
    // listens for OSC commands on a free port (SendOsc) and sends the
    // changelog's cues.
    bool osc = false;
    // The MIDI input the player lists and opens its sources on (one on a JACK
    // server in the flow's hands: FakeJack); by default the machine has no
    // MIDI sources.
    std::function<std::unique_ptr<mivo_midi::MidiInput>()> midiInput;
    // The folder that stands for the user's XDG_DATA_HOME (its data folder is
    // `home`/bellwyn), the flow's own: it outlives the rig. Empty: a fresh
    // temporary one that goes with the rig. Where it holds a data folder already
    // (an earlier session, another copy, InstallShow) the program starts on it
    // as it is, every file untouched, and the options above are not applied
    // again; otherwise the show is installed there first.
    std::filesystem::path home;
};

// A copy of the demo show in `folder`, its show.json changed by `change` (the
// songs in the show's order): a show for RigOptions::show.
std::filesystem::path DemoShowWith(const std::filesystem::path& folder,
    const std::function<void(mivo_midi::ShowInfo&, std::vector<mivo_midi::SongInfo>&)>& change);

// A copy of the demo show in `folder` whose changelog holds, in song 1, a Cut
// from tick 7680 to 1920 and a Repeat x2 from 13440 to 11520, both ending before
// they start: its load repairs them and says so in a notice of its own.
std::filesystem::path DemoShowToRepair(const std::filesystem::path& folder);

// A copy of the demo show in `folder` whose changelog needs every notice a
// load can give: besides the two repairs of DemoShowToRepair, song 1 holds a
// Click of a resolution the player does not know (changed on load) and a
// Tempo Scale that starts past the song's end (warned of). They come as
// "Tempo Scale Warnings", "Click Edits Changed" and "Change Log Edits Fixed".
std::filesystem::path DemoShowWithEveryLoadNotice(const std::filesystem::path& folder);

// Installs the show of `options` into `options.home` (which must be given) as
// a rig does before its first start, opening no window, and returns the show
// folder: a flow damages files there before the program starts on them.
std::filesystem::path InstallShow(const RigOptions& options);

// A file's bytes as they are on disk (empty when it cannot be read), and a
// file written with these bytes in place of what it held.
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// The desktop's language as the program takes it from the environment (LANG)
// for the length of a flow.
class DesktopLocale {
public:
    explicit DesktopLocale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~DesktopLocale() { QLocale::setDefault(previous); }
    DesktopLocale(const DesktopLocale&) = delete;
    DesktopLocale& operator=(const DesktopLocale&) = delete;

private:
    QLocale previous;
};

// The text a notice window shows: a message window's, or a load notice's
// (a view whose root item holds it).
QString NoticeText(const QObject* notice);

// Every item of the scene below `root` (list delegates are items of the scene
// but not QObject children of their window), `root` first.
QList<QQuickItem*> SceneItems(QQuickItem* root);

// One region, caesura or marker item of the timeline, as the timeline holds it.
struct TimelineItem {
    QString kind; // "region", "caesura", "marker"
    char code = 0; // the changelog event's code
    unsigned start = 0;
    unsigned end = 0;
    // Its controller (ShowView, Dragged_, ...); it goes with the next edit.
    QPointer<mivo::qt::MivoEventController> item;
};

// Whether `text`, laid out as a Text item lays it out (its direction taken
// from the text), reads left to right: each of its characters stands right of
// the ones before it, as a window that reads left to right writes a number, a
// minus sign first, a date's numbers in their order. Not for names, which may
// be of a right-to-left script.
bool ReadsLeftToRight(const QString& text);

// The one visible item of that object name under `scope`, and a press of it,
// as Rig::Find and Rig::Press do: for windows that are not the rig's own.
QQuickItem* FindIn(QObject* scope, const QString& objectName);
bool PressIn(QObject* scope, const QString& objectName);
// Runs an entry of a main window's menu as Rig::Trigger does.
bool TriggerIn(QObject* mainWindow, const char* menuAction);

class Rig {
public:
    explicit Rig(RigOptions options = {});
    // A clean quit: the window and the player go as at the program's end.
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Quits cleanly (as the destructor) and starts the program again on the same
    // data folder, its files as the session left them: a new window, a new
    // player, a new product. What was announced before (Created, MessageTitles)
    // is forgotten.
    void Restart();

    // ---- what the window is built of
    mivo::qt::MusicalMainController& Controller() { return *controller; }
    QObject* Window() const;
    // The player of the loaded show (a reload makes a new one).
    Interface& Player() const;
    std::shared_ptr<Interface> PlayerHandle() const;
    main_window_test::RecordingProduct& Product() { return *product; }
    // <XDG_DATA_HOME>/bellwyn and the installed show's folder in it.
    std::filesystem::path Home() const { return home; }
    std::filesystem::path DataFolder() const;
    std::filesystem::path ShowFolder() const;

    // ---- pressing
    // The one visible item of that object name, in the main window or in a
    // window opened from it (tool windows, dialogs); null when there is none or
    // more than one (a warning says which).
    QQuickItem* Find(const QString& objectName) const;
    QQuickItem* Find(QObject* scope, const QString& objectName) const;
    // Presses the visible, enabled button of that name as a user does: it emits
    // its `clicked` signal, so its own onClicked runs and the window's signal
    // reaches the controller. False when there is no such button or it is
    // disabled (a user could not press it either).
    bool Press(const QString& objectName);
    bool Press(QObject* scope, const QString& objectName);
    // Runs a menu entry ("viewPastLogsAction", "previousBarAction", ...) as its click or
    // its shortcut does; false when there is none or it is disabled.
    bool Trigger(const char* menuAction);
    // Picks the playlist row of that song number as a click on it does.
    bool ChooseSong(const QString& songNumber);
    // Sends one OSC command line ("/mivo/fadeto -6 1": an address and its
    // arguments) to the window's OSC listener, as a show-control desk on this
    // machine does, and returns once the window has handled it. False without a
    // listener (RigOptions::osc) or when the command did not arrive.
    bool SendOsc(const QString& line);
    // The same with the datagram's bytes as a peer wrote them (type tags the
    // command line cannot give).
    bool SendOscDatagram(const QByteArray& datagram);
    // Clicks row `row` of the event list.
    bool ChooseEvent(int row);
    // Opens the "Marker List" tab and clicks its row `row`.
    bool ChooseMarker(int row);
    // Selects [start, end] on the timeline as a drag over it does (the edit
    // buttons then open their tools on it).
    void SelectOnTimeline(unsigned start, unsigned end);
    // Drags a timeline item by `units` (25 ticks each at scale 1) and lets go:
    // its view reports where it landed as its own release does, in whole units.
    bool DragOnTimeline(const TimelineItem& item, double units);

    // The mixer page's row of the track shown under that name (it shows
    // "isMuted", "isSolo", "volumeScaledDb", "pan"), scrolled into view when the
    // page has not made it yet; null when the page has no such track.
    QQuickItem* MixerTrack(const QString& trackName) const;
    // Presses a button of that row ("muteButton", "soloButton") as Press does.
    bool PressOnMixerTrack(const QString& trackName, const QString& buttonName);

    // ---- the keyboard
    // Makes the main window the active one, as a click on it does: the
    // keyboard's keys and the window's shortcuts go to it. False when it did
    // not become active.
    bool ActivateWindow();
    // Presses and releases a key on the active main window as the keyboard does:
    // the window's shortcuts first, unless the focused control takes the key.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // What the keyboard sends while a key stays held down: `repeats` times a
    // release and a press, both marked as repeats (as X11 gives them), each to
    // the window that is active by then, through the window system as a real
    // key goes (a window that another one blocks gets none).
    void RepeatKey(Qt::Key key, int repeats);
    // The item that has the keyboard's focus in the main window; null for none.
    QQuickItem* FocusedItem() const;

    // ---- time
    // Moves playback time on by `seconds` (in steps of at most a tenth of a
    // second, as the output thread would live them) and lets the window take in
    // the reports. False when the output thread got stuck.
    bool AdvanceSeconds(double seconds);
    // Returns once the window has handled every report the player sent so far
    // and the position the player last reached is shown.
    void Settle();

    // ---- what the window shows
    // A property of the main window (the banner's are aliased there: "measure",
    // "beat", "songTitle", "key", "tempo", "meter", "transpose", "tempoScale",
    // "flowControlLabel", ...).
    QVariant Shown(const char* property) const;
    // The banner's bar and beat as "bar|beat" without the leading zeros
    // ("0007", "03" reads "7|3").
    QString ShownBarBeat() const;
    // The tick under the timeline's playhead (it stands on whole timeline units
    // of 25 ticks, at or below the position it shows).
    unsigned PlayheadTick() const;
    QObject* PlayControl() const;
    // The timeline's items of the current song, in the timeline's order.
    std::vector<TimelineItem> TimelineItems() const;
    mivo::qt::TimelineController* Timeline() const;
    // The rows of a list (the window's "songListModel", "eventListModel",
    // "markerListModel"), each row's value of `role` as text.
    QStringList ListColumn(const char* modelProperty, const QByteArray& role) const;
    // The song sections of the PDF report of the edits, as plain text (the
    // report the menu's export writes is printed from the same text).
    QString ReportSongsText() const;
    // The titles of the message windows opened since the rig was made (or last
    // restarted), oldest first, and their texts as they show them.
    QStringList MessageTitles() const;
    QStringList MessageTexts() const;
    // The text of the last message window of that title (also one the show's
    // load opened, before the rig listened), as plain text; empty when there
    // was none.
    QString MessageText(const QString& title) const;
    // The notice window on screen now (a message window or a load notice);
    // null when none is.
    QObject* ShownMessage() const;

    // ---- the player's side
    unsigned PlayerTick() const;
    unsigned SongStartTick() const;
    unsigned SongEndTick() const;
    // "bar|beat" of a tick of the current song, as the banner would write it.
    QString BarBeatAt(unsigned tick) const;
    // The tick of beat `beat` of the bar labelled `bar` in the current song.
    unsigned TickOf(const QString& bar, int beat) const;

    // ---- tools and other windows
    // The controller last announced under that name ("CutTool", "Mixer", ...).
    QObject* Created(const QString& name) const;
    mivo::qt::EditToolController* Tool(const QString& name) const;

private:
    // Start and clean quit of one session over `home`.
    void Start_();
    void Quit_();

    RigOptions options;
    std::unique_ptr<QTemporaryDir> workDir;
    std::filesystem::path home;
    std::unique_ptr<main_window_test::RecordingProduct> product;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<mivo::qt::MusicalMainController> controller;
    // The controllers the window announced (controllerCreated), oldest first; a
    // gone one stays listed with a null pointer.
    struct Announced {
        QString name;
        QPointer<QObject> controller;
    };
    std::vector<Announced> created;
    // Title and text of each message window, as it opened.
    std::vector<std::pair<QString, QString>> messages;
};

} // namespace scenario
