/*
 * Checks the edit tool windows (cut, skip, vamp, repeat, click) end to end against a real player.
 * WriteToolShow writes a two-song show to a temp folder, and EditRoad builds the player, show
 * manager, edit model, timeline controller and edit controller around it offscreen, as the main
 * window does. The helpers drive a tool's QML window as a user would: they choose a bar and a
 * beat, press the spin box buttons, and click OK with the mouse. Each test slot then reads the
 * stored changelog event back from the song log, or plays the song into the recorder and checks
 * what was heard. init builds a fresh show, road and error spy for every test, and cleanup tears
 * them down in reverse order.
 */
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <kit/Path.h>
#include <mivo_bellwyn2/Bellwyn2Interface.h>
#include <mivo_core/CL/CopyMivoEvent.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/SongLog.h>
#include <mivo_core/CL/Vamp.h>
#include <mivo_core/TL/Meter.h>
#include <mivo_core/TL/Tempo.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/mivo_midi/MidiFileWriter.h>
#include <mivo_core/mivo_midi/ShowJsonWriter.h>
#include <mivo_core/mivo_midi/StandardMidiFile.h>
#include <mivo_midi/MidiOutput.h>
#include <mivo_midi/RecorderSink.h>
#include <mivo_player_core/Interface.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BarListModel.h"
#include "ClickToolController.h"
#include "CutToolController.h"
#include "EditController.h"
#include "EditModel.h"
#include "EventListModel.h"
#include "InterfaceTestShow.h"
#include "Permissions.h"
#include "RepeatToolController.h"
#include "ShowManager.h"
#include "SkipToolController.h"
#include "TimelineController.h"
#include "VampToolController.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using mivo::qt::EditToolController;

namespace {

// The show, both MIDI files and all tick arithmetic below use this one resolution, so a tick here
// is a tick in the stored events.
constexpr unsigned int kTicksPerQuarter = 480;
// One 4/4 bar of four quarters, 1920 ticks; Tick and the click downbeats depend on it.
constexpr unsigned int kBar = 4 * kTicksPerQuarter;
// Eight bars, 15360 ticks: the end tick of every track and the bound of the note loop.
constexpr unsigned int kSongEnd = 8 * kBar;
// Song 1 starts playing between its second and third beat.
constexpr unsigned int kSongOneStart = 600;
// Song 1's first piano pitch. PitchAt adds one per beat from here, so song 1 covers pitches 40 to
// 71.
constexpr int kFirstPitch = 40;
// Compared with RecordedEvent::trackId in PlaySong to pick out piano note-ons; the piano is the
// second track written, after the empty conductor track.
constexpr unsigned short kPianoTrack = 1;
// Zero-based MIDI channel, so this is channel 10. PlaySong counts every note-on on it as a click,
// whatever track it came from.
constexpr int kClickChannel = 9;

// Converts a 1-based bar and beat into an absolute tick, e.g. Tick(3, 1) = 2 * 1920 = 3840 and
// Tick(2, 2) = 1920 + 480 = 2400; a bar or beat below 1 wraps the unsigned result.
unsigned int Tick(int bar, int beat)
{
    return static_cast<unsigned int>(bar - 1) * kBar + static_cast<unsigned int>(beat - 1) * kTicksPerQuarter;
}

// The pitch of the piano note on that beat (song 1): one more on every beat.
int PitchAt(unsigned int tick)
{
    // Only holds for song 1 and for ticks on a beat: Tick(3, 1) = 3840 gives 3840 / 480 = 8 beats,
    // so pitch 48. Ticks between beats truncate to the beat before.
    return kFirstPitch + static_cast<int>(tick / kTicksPerQuarter);
}

// Songs "1" and "2", 4/4 at 120 beats a minute, 8 bars each: a piano note on
// every beat whose pitch counts the beats (song 1 from 40, song 2 from 80); song
// 1 has a click track ("Click", channel 10) on every beat, song 2 none. Song 1
// starts at tick 600.
std::string WriteToolShow(const interface_test::TempFolder& folder)
{
    namespace fs = std::filesystem;
    // The show goes into a "tools" subfolder of the temp folder, with the MIDI files under its
    // "songs" folder.
    const std::string target = kit::path::Join(folder.Path(), "tools");
    fs::create_directories(kit::path::Join(target, "songs"));
    mivo_midi::ShowInfo show;
    show.showName = "Tool Show";
    show.ticksPerQuarterNote = kTicksPerQuarter;
    std::vector<mivo_midi::SongInfo> songs;
    // Each name is copied into a std::string so the comparisons with "1" and the concatenations
    // below work on strings rather than pointers.
    for (const std::string number : { "1", "2" }) {
        mivo_midi::StandardMidiFile file;
        file.ticksPerQuarter = kTicksPerQuarter;
        // One default tempo and meter entry each; kBar and Tick assume four quarters to the bar.
        file.tempos.push_back(TL::Tempo {});
        file.meters.push_back(TL::Meter {});
        // The conductor track carries no events, only the song's end tick.
        mivo_midi::StandardMidiFile::Track conductor;
        conductor.endTick = kSongEnd;
        mivo_midi::StandardMidiFile::Track piano;
        piano.name = "Piano";
        // A program change at tick 0 on channel 0, before the first note.
        piano.events.push_back(mivo_midi::MidiEvent::ProgramChange(0, 0, 0));
        mivo_midi::StandardMidiFile::Track click;
        click.name = "Click";
        // Song 2's pitches start at 80, so its notes never match any of song 1's 40 to 71.
        int pitch = number == "1" ? kFirstPitch : 80;
        // 15360 / 480 = 32 beats per song. The pitch goes up once per beat, so the n-th note-on on
        // the piano has pitch 40 + n in song 1.
        for (unsigned int tick = 0; tick < kSongEnd; tick += kTicksPerQuarter, ++pitch) {
            piano.events.push_back(mivo_midi::MidiEvent::NoteOn(tick, 0, pitch, 100));
            // Each piano note lasts half a beat, so it ends before the next beat's note-on.
            piano.events.push_back(mivo_midi::MidiEvent::NoteOff(tick + kTicksPerQuarter / 2, 0, pitch));
            // The first beat of every bar gets a different note number from the other three beats.
            const int sound = tick % kBar == 0 ? 76 : 77;
            click.events.push_back(mivo_midi::MidiEvent::NoteOn(tick, kClickChannel, sound, 100));
            // Each click lasts 60 ticks.
            click.events.push_back(mivo_midi::MidiEvent::NoteOff(tick + 60, kClickChannel, sound));
        }
        piano.endTick = kSongEnd;
        click.endTick = kSongEnd;
        // The click track is built for both songs, but only song 1 gets it; song 2's file has just
        // the conductor and piano tracks.
        file.tracks = { conductor, piano };
        if (number == "1") {
            file.tracks.push_back(click);
        }
        mivo_midi::MidiFileWriter::WriteFile(file, kit::path::Join(target, "songs", number + ".mid"));
        mivo_midi::SongInfo info;
        info.number = number;
        info.title = "Song " + number;
        info.midiFile = number + ".mid";
        // Tick 600 lies between beat 2 (480) and beat 3 (960) of bar 1, so song 1's first played
        // note is the one on beat 3.
        info.startTick = number == "1" ? kSongOneStart : 0;
        songs.push_back(info);
    }
    // show.json lists both songs; the returned folder is what EditRoad hands to MakePlayer.
    mivo_midi::ShowJsonWriter::WriteFile(show, songs, kit::path::Join(target, "show.json"));
    return target;
}

// What the recorder heard of one play of the loaded song from its start.
struct Heard {
    // Pitches of note-ons from kPianoTrack only, in the order the recorder heard them.
    std::vector<int> pitches; // piano note-ons in order
    // Note-ons on kClickChannel from any track.
    int clicks = 0; // click note-ons
};

// Plays the loaded song once from its start tick and collects the note-ons. It returns an empty
// Heard when there is no recorder or the end of song never comes, which is why callers check that
// pitches is not empty.
Heard PlaySong(mivo::Bellwyn2Interface& player)
{
    Heard heard;
    mivo_midi::RecorderSink* recorder = player.GetMidiOutput().GetRecorder();
    if (recorder == nullptr) {
        return heard;
    }
    // Stop, seek to the start tick and drain the output before Clear, so that only notes from this
    // play end up in the recording.
    player.Stop();
    player.Seek(player.GetCurrentStartTickIndex());
    player.GetMidiOutput().WaitUntilIdle();
    recorder->Clear();
    interface_test::EndOfSong end;
    player.Play();
    // A wait that fails leaves heard empty rather than returning part of a playback.
    if (!end.Wait()) {
        return heard;
    }
    // Draining the output again lets the last notes reach the recorder before its events are read.
    player.GetMidiOutput().WaitUntilIdle();
    for (const mivo_midi::RecordedEvent& e : recorder->GetEvents()) {
        if (!e.IsNoteOn()) {
            continue;
        }
        // The channel is checked first, so a click never counts as a piano pitch; note-ons on
        // other tracks and channels are dropped.
        if (e.Channel() == kClickChannel) {
            ++heard.clicks;
        } else if (e.trackId == kPianoTrack) {
            heard.pitches.push_back(e.data1);
        }
    }
    return heard;
}

// How often one pitch was heard: 1 in a plain play, 0 after a cut over its beat, 2 after a region
// played twice.
int Occurrences(const std::vector<int>& pitches, int pitch)
{
    return static_cast<int>(std::count(pitches.begin(), pitches.end(), pitch));
}

// The edit road of the main window, offscreen: the edit panel and the timeline
// views with their controllers and the edit controller over a recording player.
class EditRoad {
public:
    // The order is fixed by what each part takes: the timeline controller needs the view, the edit
    // model and the permissions; the edit controller needs the timeline. Song 1 is loaded only
    // once everything is wired.
    explicit EditRoad(const std::string& showFolder)
    {
        player = std::shared_ptr<mivo::Bellwyn2Interface>(
            interface_test::MakePlayer(showFolder, nullptr, mivo_midi::ManualTimeSource::Mode::AutoAdvance));
        showManager = std::make_shared<mivo::ShowManager>(player);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        panel = Create("EditPanel.qml");
        timelineView = Create("TimeLine.qml");
        editModel = std::make_shared<mivo::qt::EditModel>(showManager, false);
        // Set before the controllers are made. They receive this member itself, by address or by
        // reference, so readOnlyChangelogRefusesTheTools can later turn it off on the live road.
        permissions.editAllowed = true;
        timeline = std::make_unique<mivo::qt::TimelineController>(
            timelineView.get(), &engine, player, showManager, editModel, false, &permissions, false);
        editController = std::make_unique<mivo::qt::EditController>(
            &engine, showManager, editModel, player, panel.get(), *timeline, permissions, false);
        LoadSong("1");
    }

    // The controllers and the model go before the show manager shuts down. The QML items and then
    // the engine are destroyed afterwards as members, in reverse declaration order.
    ~EditRoad()
    {
        editController.reset();
        timeline.reset();
        editModel.reset();
        showManager->Shutdown();
    }

    // The player loads first, then the timeline and the edit controller are told. Tests call this
    // while a tool window is open to switch songs under it.
    void LoadSong(const std::string& number)
    {
        player->LoadSong(number);
        timeline->OnSongLoaded(number);
        editController->OnSongLoaded(number);
    }

    // The changelog editor for the current song; tests use it to add events directly and to ask
    // for suggested ids.
    CL::Editor& Editor() { return *showManager->GetEditor(); }

    // The loaded song's stored event of that kind; null when there is none.
    const cmn::MivoEvent* Stored(unsigned char code)
    {
        // Walks the song log in order and returns the first event whose code matches, so a test
        // with one event of a kind always sees that one.
        const CL::SongLog& log = player->GetSongLog();
        for (const cmn::MivoEvent* event : log.GetEvents()) {
            if (event->code() == code) {
                return event;
            }
        }
        return nullptr;
    }

    // Makes a tool as the main window controller does: the refresh after a
    // change follows the tool's valuesUpdated().
    template <typename Tool> std::unique_ptr<Tool> MakeTool()
    {
        // The last constructor argument is null here, as for every tool in this file.
        auto tool = std::make_unique<Tool>(&engine, player, editController.get(), nullptr);
        // Every valuesUpdated on the tool refreshes the edit controller, so Stored and the event
        // list show the change at once. The lambda captures the road, so the road must outlive the
        // tool, as each test's locals do.
        QObject::connect(tool.get(), &EditToolController::valuesUpdated, editController.get(),
            [this] { editController->RefreshAfterEdit({}, false); });
        return tool;
    }

    // Declared first so that it is destroyed last, after every QML item it created.
    QQmlApplicationEngine engine;
    std::shared_ptr<mivo::Bellwyn2Interface> player;
    std::shared_ptr<mivo::ShowManager> showManager;
    std::shared_ptr<mivo::qt::EditModel> editModel;
    // Held by value in the road; the controllers keep referring to this member.
    mivo::qt::Permissions permissions;
    std::unique_ptr<QQuickItem> panel;
    std::unique_ptr<QQuickItem> timelineView;
    std::unique_ptr<mivo::qt::TimelineController> timeline;
    std::unique_ptr<mivo::qt::EditController> editController;

private:
    // Loads a component from the UI module's qrc folder. On failure it logs the QML error and
    // returns null, which init's QVERIFY on panel and timelineView then catches.
    std::unique_ptr<QQuickItem> Create(const char* file)
    {
        QQmlComponent component(&engine,
            QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/") + QString::fromLatin1(file)));
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
        if (!item) {
            qWarning() << component.errorString();
        }
        return item;
    }
};

// Finds a child of the tool's window by objectName; null when the window has no such child, which
// every caller checks for or relies on never happening.
QObject* Named(const EditToolController& tool, const char* name)
{
    return tool.GetQmlObject()->findChild<QObject*>(QString::fromLatin1(name));
}

// Chooses a bar and beat in the tool's window as a user does: the bar in its
// box (which asks for that bar's beats), then the beat.
bool Choose(EditToolController& tool, bool in, const QString& bar, int beat)
{
    QObject* barInput = Named(tool, in ? "inBarInput" : "outBarInput");
    QObject* beatInput = Named(tool, in ? "inBeatInput" : "outBeatInput");
    QObject* panel = Named(tool, "barAndBeatPanel");
    if (barInput == nullptr || beatInput == nullptr || panel == nullptr) {
        return false;
    }
    mivo::qt::BarListModel* bars = tool.GetBarListModel();
    int row = -1;
    // There is no break, so if two rows carried the same bar label the last one would win.
    for (int r = 0; r < bars->rowCount(); ++r) {
        if (bars->data(bars->index(r), bars->roleNames().key("bar")).toString() == bar) {
            row = r;
        }
    }
    if (row < 0) {
        return false;
    }
    // Setting the bar box alone does not refill the beat box. The panel's update method is called
    // with the row, as the bar box would, so that the beat list matches the chosen bar.
    barInput->setProperty("currentIndex", row);
    QMetaObject::invokeMethod(
        panel, in ? "inBeatInputUpdateRequest" : "outBeatInputUpdateRequest", Q_ARG(QVariant, QVariant(row)));
    // The beat is found by value, not position. In song 1's first bar the list starts at beat 2,
    // so index 0 there is beat 2.
    const QVariantList beats = bars->getBeats(row).toList();
    const qsizetype index = beats.indexOf(QVariant::fromValue(static_cast<std::uint32_t>(beat)));
    if (index < 0) {
        return false;
    }
    beatInput->setProperty("currentIndex", static_cast<int>(index));
    // Succeeds only if the box actually shows the chosen beat, which catches a beat list that was
    // not refreshed.
    return beatInput->property("displayText").toString() == QString::number(beat);
}

bool ChooseRegion(EditToolController& tool, int inBar, int inBeat, int outBar, int outBeat)
{
    // The In is set first; a failed In choice skips the Out.
    return Choose(tool, true, QString::number(inBar), inBeat)
        && Choose(tool, false, QString::number(outBar), outBeat);
}

// A real click on the window's OK button.
bool ClickOk(EditToolController& tool)
{
    // The tool's QML object has to be the window itself.
    auto* window = qobject_cast<QQuickWindow*>(tool.GetQmlObject());
    auto* ok = qobject_cast<QQuickItem*>(Named(tool, "okButton"));
    // A hidden window is a failure, so ClickOk on a closed window is false rather than a no-op.
    if (window == nullptr || ok == nullptr || !window->isVisible()) {
        return false;
    }
    if (!QTest::qWaitForWindowExposed(window)) {
        return false;
    }
    // The click lands in the middle of the OK button, mapped into window coordinates, so the
    // button's own handlers run just as for a user.
    QTest::mouseClick(
        window, Qt::LeftButton, {}, ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
    // True only if OK closed the window. A window kept open by a range message gives false, which
    // anOutBeforeTheInKeepsTheWindowWithAMessage expects.
    return !window->isVisible();
}

// One kind of tool driven through its window: open for a new event or on an
// event, set the count (where the kind has one), OK.
struct Kind {
    // The event code stored for this kind, used with EditRoad::Stored: 'B' cut, 'M' skip, '@'
    // vamp, 'A' repeat, 'L' click.
    unsigned char code;
    // Makes the tool through EditRoad::MakeTool, so its changes refresh the edit controller.
    std::function<std::unique_ptr<EditToolController>(EditRoad&)> make;
    // Opens the window for a new event between two positions.
    std::function<void(EditToolController&, TL::BarsBeats, TL::BarsBeats)> show;
    // Opens the window on an existing event.
    std::function<void(EditToolController&, cmn::MivoEvent*)> edit;
    // Sets the window's count for the n-th OK (0: create, 1 and 2: changes);
    // returns the count the event then holds.
    std::function<int(EditToolController&, int)> setCount;
};

// Adapts MakeTool's typed result to the base-class pointer that Kind holds.
template <typename Tool> std::unique_ptr<EditToolController> Make(EditRoad& road)
{
    return road.MakeTool<Tool>();
}

// Cut and skip have no count; the stored int_value is then expected to be 0.
int NoCount(EditToolController&, int)
{
    return 0;
}

// Sets a spin box count by its buttons from the window's start: the vamp starts
// at "∞" (0) and the repeat at 2.
int PressToCount(EditToolController& tool, int target)
{
    // Starts from whatever the spin box shows: 0 for a fresh vamp, 2 for a fresh repeat, or the
    // event's count when editing.
    QObject* input = Named(tool, "countInput");
    int value = input->property("intValue").toInt();
    while (value != target) {
        QObject* button
            = input->property(value < target ? "incrementButton" : "decrementButton").value<QObject*>();
        // Invoking the button's clicked signal runs the box's step handler, as a press would.
        QMetaObject::invokeMethod(button, "clicked");
        const int next = input->property("intValue").toInt();
        // A click that leaves the value unchanged means a limit was reached; -1 stops the loop
        // instead of spinning for ever.
        if (next == value) {
            return -1;
        }
        value = next;
    }
    return value;
}

int ChooseClick(EditToolController& tool, int n)
{
    QObject* window = tool.GetQmlObject();
    // The offered click counts; an empty list fails with -1.
    const QVariantList choices = window->property("clickCountModel").toList();
    if (choices.isEmpty()) {
        return -1;
    }
    // Picks choice n + 1, held to the last one: with three choices, n = 0, 1, 2 give indexes 1, 2,
    // 2. The count is then read back from the window's intValue.
    const int index = static_cast<int>(std::min<qsizetype>(n + 1, choices.size() - 1));
    window->setProperty("clickCountIndex", index);
    return window->property("intValue").toInt();
}

Kind CutKind()
{
    return { 'B', Make<mivo::qt::CutToolController>,
        [](EditToolController& t, TL::BarsBeats s, TL::BarsBeats e) { t.OpenForNewEvent(s, e, 0); },
        [](EditToolController& t, cmn::MivoEvent* e) { t.OpenForEvent(e, 0); }, NoCount };
}

Kind SkipKind()
{
    return { 'M', Make<mivo::qt::SkipToolController>,
        [](EditToolController& t, TL::BarsBeats s, TL::BarsBeats e) { t.OpenForNewEvent(s, e, 0); },
        [](EditToolController& t, cmn::MivoEvent* e) { t.OpenForEvent(e, 0); }, NoCount };
}

Kind VampKind()
{
    return { '@', Make<mivo::qt::VampToolController>,
        [](EditToolController& t, TL::BarsBeats s, TL::BarsBeats e) { t.OpenForNewEvent(s, e, 0); },
        [](EditToolController& t, cmn::MivoEvent* e) { t.OpenForEvent(e, 0); },
        [](EditToolController& t, int n) { return PressToCount(t, n + 1); } };
}

Kind RepeatKind()
{
    return { 'A', Make<mivo::qt::RepeatToolController>,
        [](EditToolController& t, TL::BarsBeats s, TL::BarsBeats e) { t.OpenForNewEvent(s, e, 0); },
        [](EditToolController& t, cmn::MivoEvent* e) { t.OpenForEvent(e, 0); },
        [](EditToolController& t, int n) { return PressToCount(t, n + 1); } };
}

Kind ClickKind()
{
    return { 'L', Make<mivo::qt::ClickToolController>,
        [](EditToolController& t, TL::BarsBeats s, TL::BarsBeats e) { t.OpenForNewEvent(s, e, 0); },
        [](EditToolController& t, cmn::MivoEvent* e) { t.OpenForEvent(e, 0); }, ChooseClick };
}

// Any name that matches no other kind falls through to the click kind.
Kind KindByName(const QString& name)
{
    if (name == "cut") {
        return CutKind();
    }
    if (name == "skip") {
        return SkipKind();
    }
    if (name == "vamp") {
        return VampKind();
    }
    if (name == "repeat") {
        return RepeatKind();
    }
    return ClickKind();
}

} // namespace

class EditToolsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A new temp folder and show per test, so no event from one test is seen in the next.
        folder = std::make_unique<interface_test::TempFolder>();
        road = std::make_unique<EditRoad>(WriteToolShow(*folder));
        QVERIFY(road->panel);
        QVERIFY(road->timelineView);
        // Records the edit controller's error signal. Its second argument is the title the tests
        // compare with "Edit Failed".
        errors = std::make_unique<QSignalSpy>(road->editController.get(), &mivo::qt::QmlController::error);
    }

    void cleanup()
    {
        // The spy goes first because it watches the controller that road owns; the folder goes
        // last, after the player has let go of its files.
        errors.reset();
        road.reset();
        folder.reset();
    }

    // In at bar 1 beat 2 lies before the song's start (600): the cut starts at
    // the start, and playback jumps from there to the Out position.
    void cutThroughItsWindowLandsRaisedAndIsHeard()
    {
        // MakeTool wires valuesUpdated to the refresh; ConnectSignals is called before the window
        // is used, as in the other tests that click OK.
        auto tool = road->MakeTool<mivo::qt::CutToolController>();
        tool->ConnectSignals();
        QSignalSpy closing(tool.get(), &EditToolController::toolClosing);
        // The window opens on bars 2 to 4, but the region chosen below replaces that.
        tool->OpenForNewEvent(
            road->player->GetBarBeatByTick(Tick(2, 1)), road->player->GetBarBeatByTick(Tick(4, 1)), 0);
        QVERIFY(tool->GetQmlObject()->property("visible").toBool());
        const QString suggested = tool->GetQmlObject()->property("eventId").toString();
        QVERIFY(!suggested.isEmpty());

        // In at bar 1 beat 2 is tick 480, before the start at 600; Out at bar 3 beat 1 is tick
        // 3840.
        QVERIFY(ChooseRegion(*tool, 1, 2, 3, 1));
        QVERIFY(ClickOk(*tool));
        QCOMPARE(closing.count(), 1);
        QCOMPARE(errors->count(), 0);

        const cmn::MivoEvent* cut = road->Stored('B');
        QVERIFY(cut);
        // The In was moved up to the song's start, 600, not stored as 480.
        QCOMPARE(cut->start(), kSongOneStart);
        QCOMPARE(cut->end(), Tick(3, 1));
        QCOMPARE(
            QString::fromStdString(cut->EventId()), tool->GetQmlObject()->property("eventId").toString());
        // The new cut is the only row in the event list, which shows that the refresh after OK
        // ran.
        QCOMPARE(road->editController->GetEventListModel()->rowCount(), 1);

        std::vector<int> expected;
        // After the cut, playback from 600 jumps to 3840, so the heard pitches are those on beats
        // 3840 to 14880: 48 up to 71, 24 notes.
        for (unsigned int tick = Tick(3, 1); tick < kSongEnd; tick += kTicksPerQuarter) {
            expected.push_back(PitchAt(tick));
        }
        QCOMPARE(PlaySong(*road->player).pitches, expected);
    }

    void createChangeTwiceAndUndo_data()
    {
        QTest::addColumn<QString>("kind");
        // Editor actions per change: start and end, and the count where there is one.
        QTest::addColumn<int>("actionsPerChange");
        QTest::newRow("cut") << "cut" << 1;
        QTest::newRow("skip") << "skip" << 1;
        QTest::newRow("vamp") << "vamp" << 2;
        QTest::newRow("repeat") << "repeat" << 2;
        QTest::newRow("click") << "click" << 2;
    }

    // Each change opens a tool on the copy of the event taken before the first
    // change, as a stale selection would: the editor finds the stored event by
    // its id, so the second change lands too.
    void createChangeTwiceAndUndo()
    {
        QFETCH(QString, kind);
        QFETCH(int, actionsPerChange);
        // One test body runs for every kind, through the Kind callbacks.
        const Kind k = KindByName(kind);

        auto creator = k.make(*road);
        k.show(
            *creator, road->player->GetBarBeatByTick(Tick(2, 1)), road->player->GetBarBeatByTick(Tick(3, 1)));
        creator->ConnectSignals();
        QVERIFY(ChooseRegion(*creator, 2, 1, 3, 1));
        // Must be set before OK; -1 means the count could not be reached and fails the test.
        const int createdCount = k.setCount(*creator, 0);
        QVERIFY(createdCount >= 0);
        QVERIFY(ClickOk(*creator));
        QCOMPARE(errors->count(), 0);
        const cmn::MivoEvent* stored = road->Stored(k.code);
        QVERIFY(stored);
        QCOMPARE(stored->start(), Tick(2, 1));
        QCOMPARE(stored->end(), Tick(3, 1));
        QCOMPARE(stored->int_value(), createdCount);
        // A copy taken now, before any change. Both changes open their window on this copy, as a
        // stale selection would, so its id is what finds the stored event.
        const std::shared_ptr<cmn::MivoEvent> before = CL::CopyMivoEvent(*stored);

        // Out at bar 4 and then bar 5, so the second change is told apart from the first.
        const int outBars[] = { 4, 5 };
        for (int change = 1; change <= 2; ++change) {
            auto editor = k.make(*road);
            k.edit(*editor, before.get());
            editor->ConnectSignals();
            QSignalSpy updated(editor.get(), &EditToolController::valuesUpdated);
            // Opened on an event, the window is in edit mode and keeps the event's id rather than
            // suggesting a new one.
            QVERIFY(editor->GetQmlObject()->property("isEdit").toBool());
            QCOMPARE(editor->GetQmlObject()->property("eventId").toString(),
                QString::fromStdString(before->EventId()));
            // The In moves to bar 2 beat 2, tick 2400, in both changes.
            QVERIFY(ChooseRegion(*editor, 2, 2, outBars[change - 1], 1));
            const int count = k.setCount(*editor, change);
            QVERIFY(count >= 0);
            QVERIFY(ClickOk(*editor));
            // Exactly one valuesUpdated per OK, so exactly one refresh.
            QCOMPARE(updated.count(), 1);
            QCOMPARE(errors->count(), 0);
            stored = road->Stored(k.code);
            QVERIFY(stored);
            // The id stays the same, so the change updated the event in place rather than adding
            // another.
            QCOMPARE(stored->EventId(), before->EventId());
            QCOMPARE(stored->start(), Tick(2, 2));
            QCOMPARE(stored->end(), Tick(outBars[change - 1], 1));
            QCOMPARE(stored->int_value(), count);
        }

        // Vamp, repeat and click take four undos here, cut and skip two; afterwards the event is
        // back to the created region and count.
        for (int i = 0; i < 2 * actionsPerChange; ++i) {
            road->editController->UndoRequested();
        }
        QCOMPARE(errors->count(), 0);
        stored = road->Stored(k.code);
        QVERIFY(stored);
        QCOMPARE(stored->start(), Tick(2, 1));
        QCOMPARE(stored->end(), Tick(3, 1));
        QCOMPARE(stored->int_value(), createdCount);
    }

    void createdEditIsHeard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("cut") << "cut";
        QTest::newRow("vamp") << "vamp";
        QTest::newRow("repeat") << "repeat";
        QTest::newRow("click") << "click";
    }

    // Bars 3 and 4 as the region; what the song sounds like then.
    void createdEditIsHeard()
    {
        QFETCH(QString, kind);
        const Kind k = KindByName(kind);
        // The song as written, before any edit, as the reference for what changes.
        const Heard plain = PlaySong(*road->player);
        QVERIFY(!plain.pitches.empty());
        // Pitch 48, on bar 3 beat 1; it is heard once in the plain play.
        const int inRegion = PitchAt(Tick(3, 1));
        QCOMPARE(Occurrences(plain.pitches, inRegion), 1);

        auto tool = k.make(*road);
        // The region is bars 3 and 4: 3840 to 7680, eight beats.
        k.show(*tool, road->player->GetBarBeatByTick(Tick(3, 1)), road->player->GetBarBeatByTick(Tick(5, 1)));
        tool->ConnectSignals();
        QVERIFY(ChooseRegion(*tool, 3, 1, 5, 1));
        if (kind == "click") {
            // The finest resolution offered: more clicks than the score's quarters.
            QObject* window = tool->GetQmlObject();
            const QVariantList choices = window->property("clickCountModel").toList();
            QVERIFY(!choices.isEmpty());
            // Finds the largest offered count by value, wherever it sits in the list.
            int finest = 0;
            for (int i = 0; i < choices.size(); ++i) {
                if (choices[i].toInt() > choices[finest].toInt()) {
                    finest = i;
                }
            }
            window->setProperty("clickCountIndex", finest);
            // More than 4 clicks in the region's count, more than the four quarters of a bar.
            QVERIFY(window->property("intValue").toInt() > 4);
        } else if (kind != "cut") {
            // A count of 2 plays the region twice.
            QCOMPARE(k.setCount(*tool, 1), 2);
        }
        QVERIFY(ClickOk(*tool));
        QCOMPARE(errors->count(), 0);
        QVERIFY(road->Stored(k.code));

        const Heard heard = PlaySong(*road->player);
        QVERIFY(!heard.pitches.empty());
        // The region ends at bar 5, before the song's end, so every kind still ends on the song's
        // last note.
        QCOMPARE(heard.pitches.back(), plain.pitches.back());
        if (kind == "cut") {
            QCOMPARE(Occurrences(heard.pitches, inRegion), 0);
            // Cutting the eight beats of bars 3 and 4 removes their eight notes.
            QCOMPARE(heard.pitches.size(), plain.pitches.size() - 8);
        } else if (kind == "click") {
            // A click edit leaves the piano untouched and only adds clicks.
            QCOMPARE(heard.pitches, plain.pitches);
            QVERIFY2(heard.clicks > plain.clicks,
                qPrintable(QStringLiteral("%1 clicks, %2 before").arg(heard.clicks).arg(plain.clicks)));
        } else {
            // A count of 2 plays the region twice: pitch 48 twice and eight notes more.
            QCOMPARE(Occurrences(heard.pitches, inRegion), 2);
            QCOMPARE(heard.pitches.size(), plain.pitches.size() + 8);
        }
    }

    void clickToolSaysWhenTheSongHasNoClickTrack_data()
    {
        QTest::addColumn<QString>("song");
        QTest::addColumn<bool>("noted");
        QTest::newRow("with a click track") << "1" << false;
        // Song 2 was written without a click track, so only it should show the note.
        QTest::newRow("without one") << "2" << true;
    }

    // A song without a click track does not click: the window says so before
    // OK, for a new click edit and for one already made, and OK makes the edit
    // all the same (changelogs hold such edits).
    void clickToolSaysWhenTheSongHasNoClickTrack()
    {
        QFETCH(QString, song);
        QFETCH(bool, noted);
        // Loaded before the tool is made, so the window opens on the chosen song.
        road->LoadSong(song.toStdString());
        // An empty string stands for a note that is missing or hidden, so "no note" compares equal
        // to an empty expected text.
        auto shownNote = [](EditToolController& tool) {
            QObject* note = Named(tool, "toolNote");
            return note != nullptr && note->property("visible").toBool() ? note->property("text").toString()
                                                                         : QString();
        };
        const QString expected = noted
            ? QStringLiteral("Note: This song has no click track, so the click will not sound.")
            : QString();

        auto tool = road->MakeTool<mivo::qt::ClickToolController>();
        tool->ConnectSignals();
        tool->OpenForNewEvent(
            road->player->GetBarBeatByTick(Tick(2, 1)), road->player->GetBarBeatByTick(Tick(4, 1)), 0);
        QCOMPARE(shownNote(*tool), expected);
        // OK still creates the click edit in song 2, even though it will not sound there.
        QVERIFY(ClickOk(*tool));
        QCOMPARE(errors->count(), 0);
        const cmn::MivoEvent* stored = road->Stored('L');
        QVERIFY(stored);
        QCOMPARE(stored->start(), Tick(2, 1));
        QCOMPARE(stored->end(), Tick(4, 1));

        auto editor = road->MakeTool<mivo::qt::ClickToolController>();
        editor->ConnectSignals();
        // OpenForEvent takes a non-const pointer, while Stored hands back a const one.
        editor->OpenForEvent(const_cast<cmn::MivoEvent*>(stored), 0);
        QCOMPARE(shownNote(*editor), expected);
    }

    // Another song was loaded while the window was open: OK writes nothing
    // into either song and says why.
    void toolRefusesWhenTheSongChanged()
    {
        auto tool = road->MakeTool<mivo::qt::VampToolController>();
        tool->ConnectSignals();
        tool->OpenForNewEvent(
            road->player->GetBarBeatByTick(Tick(2, 1)), road->player->GetBarBeatByTick(Tick(3, 1)), 0);
        // The window still belongs to song 1 when song 2 is loaded under it.
        road->LoadSong("2");
        // OK closes the window even though the edit is refused; the refusal shows only as an
        // error.
        QVERIFY(ClickOk(*tool));
        QCOMPARE(errors->count(), 1);
        QCOMPARE(errors->at(0).at(1).value<std::string>(), std::string("Edit Failed"));
        // Nothing went into song 2, and reloading song 1 shows nothing there either.
        QVERIFY(road->Stored('@') == nullptr);
        road->LoadSong("1");
        QVERIFY(road->Stored('@') == nullptr);

        // The same for a change of an event of song 1.
        auto added = road->MakeTool<mivo::qt::VampToolController>();
        // Calls the creation slot directly, without the window: bar labels as strings, beat
        // numbers, and a count of 2.
        added->onValueCreationRequest(QStringLiteral("2"), 1, QStringLiteral("3"), 1, 2);
        const cmn::MivoEvent* vamp = road->Stored('@');
        QVERIFY(vamp);
        auto editor = road->MakeTool<mivo::qt::VampToolController>();
        editor->ConnectSignals();
        QSignalSpy updated(editor.get(), &EditToolController::valuesUpdated);
        editor->OpenForEvent(const_cast<cmn::MivoEvent*>(vamp), 0);
        road->LoadSong("2");
        // A change to bar 4 with a count of 7, requested after song 2 was loaded under the open
        // editor.
        editor->onValueChangeRequest(QStringLiteral("2"), 1, QStringLiteral("4"), 1, 7);
        QCOMPARE(errors->count(), 2);
        QCOMPARE(updated.count(), 0);
        QVERIFY(road->Stored('@') == nullptr);
        road->LoadSong("1");
        // Back in song 1, the vamp still has its count of 2 and its Out at bar 3.
        QCOMPARE(road->Stored('@')->int_value(), 2);
        QCOMPARE(road->Stored('@')->end(), Tick(3, 1));
    }

    // The changelog editor refuses: the user hears "Edit Failed", nothing is
    // thrown out of the slot, and the event is as it was.
    void failedEditIsReported()
    {
        auto tool = road->MakeTool<mivo::qt::RepeatToolController>();
        tool->onValueCreationRequest(QStringLiteral("2"), 1, QStringLiteral("3"), 1, 2);
        const cmn::MivoEvent* repeat = road->Stored('A');
        QVERIFY(repeat);
        QCOMPARE(errors->count(), 0);

        auto editor = road->MakeTool<mivo::qt::RepeatToolController>();
        editor->OpenForEvent(const_cast<cmn::MivoEvent*>(repeat), 0);
        // A count of -4 for an unchanged region. The test only needs at least one error, and
        // checks the last.
        editor->onValueChangeRequest(QStringLiteral("2"), 1, QStringLiteral("3"), 1, -4);
        QVERIFY(errors->count() >= 1);
        QCOMPARE(errors->last().at(1).value<std::string>(), std::string("Edit Failed"));
        // The refused change left the stored count at 2.
        QCOMPARE(road->Stored('A')->int_value(), 2);
    }

    // An Out before the In (or on it), new or changed: the window stays open
    // with what was chosen and says why; nothing reaches the changelog, and no
    // "Edit Failed" comes on top. Put right, OK makes the edit.
    void anOutBeforeTheInKeepsTheWindowWithAMessage()
    {
        auto cut = road->MakeTool<mivo::qt::CutToolController>();
        cut->ConnectSignals();
        cut->OpenForNewEvent(
            road->player->GetBarBeatByTick(Tick(2, 1)), road->player->GetBarBeatByTick(Tick(3, 1)), 0);
        QObject* panel = Named(*cut, "barAndBeatPanel");
        QVERIFY(panel != nullptr);
        // First an Out before the In (bar 2 beat 1 against bar 3 beat 2), then an Out on the In
        // itself; both must be refused.
        for (const auto& [outBar, outBeat] : { std::pair { 2, 1 }, std::pair { 3, 2 } }) {
            QVERIFY(ChooseRegion(*cut, 3, 2, outBar, outBeat));
            // OK must leave the window open, so ClickOk returns false.
            QVERIFY(!ClickOk(*cut));
            QVERIFY(cut->GetQmlObject()->property("visible").toBool());
            QVERIFY2(panel->property("rangeMessage")
                         .toString()
                         .startsWith(QStringLiteral("The Out position must come after the In position")),
                qPrintable(panel->property("rangeMessage").toString()));
            // The panel's range message is the only report; no error signal and no stored event.
            QCOMPARE(errors->count(), 0);
            QVERIFY(road->Stored('B') == nullptr);
        }
        // Setting the Out to bar 4 clears the message, and the next OK goes through.
        QVERIFY(ChooseRegion(*cut, 3, 2, 4, 1));
        QVERIFY(panel->property("rangeMessage").toString().isEmpty());
        QVERIFY(ClickOk(*cut));
        QVERIFY(road->Stored('B') != nullptr);

        // A change turned back to front leaves the event as it was.
        auto editor = road->MakeTool<mivo::qt::CutToolController>();
        editor->ConnectSignals();
        editor->OpenForEvent(const_cast<cmn::MivoEvent*>(road->Stored('B')), 0);
        // The stored cut runs from 3,2 to 4,1; the editor turns it back to front, from 4,1 to 2,1.
        QVERIFY(ChooseRegion(*editor, 4, 1, 2, 1));
        QVERIFY(!ClickOk(*editor));
        QVERIFY(!Named(*editor, "barAndBeatPanel")->property("rangeMessage").toString().isEmpty());
        QCOMPARE(errors->count(), 0);
        // The refused change left the event at 2400 to 5760, as it was.
        QCOMPARE(road->Stored('B')->start(), Tick(3, 2));
        QCOMPARE(road->Stored('B')->end(), Tick(4, 1));
    }

    // Without the edit permission neither a new event nor a change gets through
    // a tool, and each refusal is reported.
    void readOnlyChangelogRefusesTheTools()
    {
        auto added = road->MakeTool<mivo::qt::RepeatToolController>();
        // The repeat is created while edits are still allowed, so there is an event to change
        // later.
        added->onValueCreationRequest(QStringLiteral("2"), 1, QStringLiteral("3"), 1, 2);
        const cmn::MivoEvent* repeat = road->Stored('A');
        QVERIFY(repeat);
        // Changes the same member the controllers read, so the refusals below follow from this
        // line alone.
        road->permissions.editAllowed = false;

        auto creator = road->MakeTool<mivo::qt::CutToolController>();
        // A cut creation request with no count; it must raise one error and store nothing.
        creator->onCreationRequest(QStringLiteral("2"), 1, QStringLiteral("3"), 1);
        QCOMPARE(errors->count(), 1);
        QVERIFY(road->Stored('B') == nullptr);

        auto editor = road->MakeTool<mivo::qt::RepeatToolController>();
        QSignalSpy updated(editor.get(), &EditToolController::valuesUpdated);
        editor->OpenForEvent(const_cast<cmn::MivoEvent*>(repeat), 0);
        editor->onValueChangeRequest(QStringLiteral("2"), 1, QStringLiteral("5"), 1, 7);
        // The change may raise more than one error, but every error recorded in this test must say
        // "Edit Failed".
        QVERIFY(errors->count() >= 2);
        for (const QList<QVariant>& e : *errors) {
            QCOMPARE(e.at(1).value<std::string>(), std::string("Edit Failed"));
        }
        QCOMPARE(updated.count(), 0);
        QCOMPARE(road->Stored('A')->end(), Tick(3, 1));
        QCOMPARE(road->Stored('A')->int_value(), 2);
    }

    // A count above the window's limit read from a changelog is held to it as a
    // typed one is, also when the user changes only the region.
    void vampCountFromTheChangelogIsHeldToTheLimit()
    {
        // Added through the editor directly, with a count of 600, which the window would not let a
        // user type.
        road->Editor().AddEvent(CL::Vamp(Tick(2, 1), Tick(3, 1), "VAMP-BIG", 600));
        // Refreshes by hand, since no tool's valuesUpdated was involved.
        road->editController->RefreshAfterEdit({}, false);
        const cmn::MivoEvent* vamp = road->Stored('@');
        QVERIFY(vamp);
        auto editor = road->MakeTool<mivo::qt::VampToolController>();
        editor->OpenForEvent(const_cast<cmn::MivoEvent*>(vamp), 0);
        editor->ConnectSignals();
        // The window shows the count held to 500 as soon as it opens.
        QCOMPARE(editor->GetQmlObject()->property("value").toString(), QStringLiteral("500"));
        QVERIFY(ChooseRegion(*editor, 2, 1, 4, 1));
        // Only the region was changed, yet OK stores the held count, 500, rather than the 600 that
        // was read.
        QVERIFY(ClickOk(*editor));
        QCOMPARE(errors->count(), 0);
        QCOMPARE(road->Stored('@')->end(), Tick(4, 1));
        QCOMPARE(road->Stored('@')->int_value(), 500);
    }

    // Create mode suggests an id for every In position; edit mode keeps the
    // event's own.
    void eventIdIsSuggestedOnlyForNewEvents()
    {
        auto tool = road->MakeTool<mivo::qt::CutToolController>();
        tool->ConnectSignals();
        tool->OpenForNewEvent(
            road->player->GetBarBeatByTick(Tick(2, 1)), road->player->GetBarBeatByTick(Tick(3, 1)), 0);
        // The suggestion for a new cut is the editor's suggestion for the In tick, 1920 here.
        QCOMPARE(tool->GetQmlObject()->property("eventId").toString(),
            QString::fromStdString(road->Editor().GetSuggestedEventIdAtTick(Tick(2, 1), 'B')));
        // Choosing bar 5 as the In updates the suggestion to that of tick 7680.
        QVERIFY(Choose(*tool, true, QStringLiteral("5"), 1));
        QCOMPARE(tool->GetQmlObject()->property("eventId").toString(),
            QString::fromStdString(road->Editor().GetSuggestedEventIdAtTick(Tick(5, 1), 'B')));

        // Creates a cut from bar 2 to bar 3 directly, so there is an event to open the editor on.
        tool->onCreationRequest(QStringLiteral("2"), 1, QStringLiteral("3"), 1);
        const cmn::MivoEvent* cut = road->Stored('B');
        QVERIFY(cut);
        auto editor = road->MakeTool<mivo::qt::CutToolController>();
        editor->OpenForEvent(const_cast<cmn::MivoEvent*>(cut), 0);
        editor->ConnectSignals();
        // Moving an existing event's In keeps its own id; no new suggestion replaces it.
        QVERIFY(Choose(*editor, true, QStringLiteral("6"), 1));
        QCOMPARE(
            editor->GetQmlObject()->property("eventId").toString(), QString::fromStdString(cut->EventId()));
    }

    void positionsFillTheInputs_data()
    {
        QTest::addColumn<uint>("start");
        QTest::addColumn<uint>("end");
        QTest::addColumn<QStringList>("shown"); // in bar, in beat, out bar, out beat
        // The start lies in the first listed bar, which begins with the beat that
        // holds the song's start (beat 2): beats are found by value there.
        QTest::newRow("before the start") << 0u << Tick(4, 3) << QStringList { "1", "2", "4", "3" };
        // Tick(1, 3) = 960, the third beat of bar 1.
        QTest::newRow("in the first bar") << Tick(1, 3) << Tick(4, 3) << QStringList { "1", "3", "4", "3" };
        QTest::newRow("later bars") << Tick(2, 4) << Tick(5, 2) << QStringList { "2", "4", "5", "2" };
        // An Out before the In: the Out beat box lists the In bar's beats.
        QTest::newRow("out before in") << Tick(4, 3) << Tick(2, 1) << QStringList { "4", "3", "2", "3" };
    }

    void positionsFillTheInputs()
    {
        QFETCH(uint, start);
        QFETCH(uint, end);
        QFETCH(QStringList, shown);
        auto tool = road->MakeTool<mivo::qt::SkipToolController>();
        // No ConnectSignals and no OK: only the inputs filled in on opening are checked.
        tool->OpenForNewEvent(road->player->GetBarBeatByTick(start), road->player->GetBarBeatByTick(end), 0);
        const char* names[] = { "inBarInput", "inBeatInput", "outBarInput", "outBeatInput" };
        for (int i = 0; i < 4; ++i) {
            // Compares each box's displayText in the order in bar, in beat, out bar, out beat.
            QCOMPARE(Named(*tool, names[i])->property("displayText").toString(), shown[i]);
        }
    }

    // Without an edit controller nothing is forwarded.
    void noEditControllerForwardsNothing()
    {
        // Built on the stack with a null edit controller and without MakeTool, so nothing
        // refreshes either.
        mivo::qt::CutToolController tool(&road->engine, road->player, nullptr, nullptr);
        // Both forwards return false with no controller; a vamp event is used although the tool is
        // a cut tool.
        QVERIFY(!tool.AddEvent(CL::Vamp(Tick(2, 1), Tick(3, 1), "V", 1)));
        QVERIFY(!tool.EditEventIntValue(CL::Vamp(Tick(2, 1), Tick(3, 1), "V", 1), 3));
        // No vamp reached the song log.
        QVERIFY(road->Stored('@') == nullptr);
    }

    // The lowest shift below the song's start beat: a minimum under that beat's
    // tick gives 0 instead of a wrapped huge value.
    void shiftMinimumClampsAtZero_data()
    {
        QTest::addColumn<uint>("minimum");
        QTest::addColumn<uint>("shift");
        // The start beat is beat 2 at tick 480 (song 1 starts at 600). A minimum of 300 lies below
        // that beat, and the floor is 0 rather than a wrapped value near four billion.
        QTest::newRow("below the start beat") << 300u << 0u;
        QTest::newRow("at the start beat") << 480u << 0u;
        // 700 - 480 = 220 ticks above the start beat.
        QTest::newRow("above it") << 700u << 220u;
    }

    void shiftMinimumClampsAtZero()
    {
        QFETCH(uint, minimum);
        QFETCH(uint, shift);
        // A local subclass that inherits the constructors and makes the protected SetInShiftMin
        // callable from the test.
        struct ShiftTool : mivo::qt::CutToolController {
            using CutToolController::CutToolController;
            using CutToolController::SetInShiftMin;
        };
        ShiftTool tool(&road->engine, road->player, road->editController.get(), nullptr);
        tool.SetInShiftMin(minimum);
        // The result is read from the window's inShiftMin property, the value the QML side sees.
        QCOMPARE(tool.GetQmlObject()->property("inShiftMin").toUInt(), shift);
    }

private:
    // Owns the show on disk; it must outlive the road whose player reads it.
    std::unique_ptr<interface_test::TempFolder> folder;
    std::unique_ptr<EditRoad> road;
    // Recreated in init for each road, so each test's counts start at 0.
    std::unique_ptr<QSignalSpy> errors;
};

// The moc include below supplies the Q_OBJECT code of the test class defined in this source file.
QTEST_MAIN(EditToolsTest)
#include "tst_edit_tools.moc"
