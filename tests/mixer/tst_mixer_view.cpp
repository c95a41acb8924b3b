#include <InterfaceTestShow.h>
#include <QmlWarningCounter.h>

#include "BellwynPlayerFactory.h"
#include "MixerController.h"
#include "MixerPageShows.h"

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_midi/MidiOutput.h>
#include <mivo_midi/RecorderSink.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

namespace {

const QUrl kMixerView("qrc:/qt/qml/com/quillmere/musical_ui/qml/MixerView.qml");

// Every item below `root` for which `match` holds, in tree order.
QList<QQuickItem*> FindItems(QQuickItem* root, const std::function<bool(QQuickItem*)>& match)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : root->childItems()) {
        if (match(child)) {
            found.append(child);
        }
        found.append(FindItems(child, match));
    }
    return found;
}

// The page's row of the track with that name.
QQuickItem* TrackRow(QQuickItem* page, const QString& name)
{
    const QList<QQuickItem*> rows = FindItems(page, [&](QQuickItem* item) {
        return item->property("instrumentControl").isValid() && item->property("name").toString() == name;
    });
    return rows.size() == 1 ? rows.front() : nullptr;
}

QQuickItem* Child(QQuickItem* root, const QString& objectName)
{
    const QList<QQuickItem*> found
        = FindItems(root, [&](QQuickItem* item) { return item->objectName() == objectName; });
    return found.isEmpty() ? nullptr : found.front();
}

void Click(QQuickWindow* window, QQuickItem* item)
{
    QVERIFY(item && item->isVisible());
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Plays the loaded song through and gives the mixer's tracks whose notes were heard.
std::set<int> TracksHeard(BellwynInterface& player)
{
    mivo_midi::RecorderSink* recorder = player.GetMidiOutput().GetRecorder();
    player.Stop();
    player.Seek(player.GetCurrentStartTickIndex());
    player.GetMidiOutput().WaitUntilIdle();
    recorder->Clear();
    interface_test::EndOfSong end;
    player.Play();
    if (!end.Wait()) {
        return { -1 };
    }
    player.GetMidiOutput().WaitUntilIdle();
    // The click is no track of the mixer.
    const auto voices = player.GetTrackNamesByTrackId();
    std::set<int> heard;
    for (const mivo_midi::RecordedEvent& e : recorder->GetEvents()) {
        if (e.IsNoteOn() && voices.count(e.trackId)) {
            heard.insert(e.trackId);
        }
    }
    return heard;
}

} // namespace

// The mixer page as the main window shows it, driven by the product's mixer
// controller over the demo show's player (recording output).
class MixerViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mivo::test::InstallQmlWarningCounter(); }

    void init()
    {
        folder = std::make_unique<interface_test::TempFolder>();
        const std::string show = interface_test::CopyDemoShow(*folder);
        if (show.empty()) {
            QSKIP("this build has no demo show");
        }
        player = interface_test::MakePlayer(show);
        // A song without edits, so it plays through to its end.
        player->LoadSong("2A");
        QVERIFY(bellwyn().GetMidiOutput().WaitUntilIdle());
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(720, 480);
        view->setSource(kMixerView);
        QCOMPARE(view->status(), QQuickView::Ready);
        view->show();
        view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        mivo::qt::BellwynPlayerFactory product;
        controller = product.createMixerController(view->rootObject(), view->engine(), player, nullptr);
        QVERIFY(controller);
        // The rows are built and their pickers settle.
        QTRY_VERIFY(TrackRow(page(), "Piano/Conductor"));
        QTest::qWait(50);
    }

    void cleanup()
    {
        // Binding loops, type and reference errors of the page's documents.
        QCOMPARE(mivo::test::QmlWarningCount(), 0);
        SaveScreenshot();
        controller.reset();
        view.reset();
        if (player) {
            player->Shutdown();
        }
        player.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        folder.reset();
    }

    void pageShowsTheSectionsAndTracks()
    {
        QCOMPARE(Child(page(), "mixerSection0")->property("title").toString(), QString("Instruments"));
        QCOMPARE(Child(page(), "mixerSection1")->property("title").toString(), QString("Vocal Parts"));
        for (const QString name : { "Piano/Conductor", "Bass", "Drum Kit", "Soprano", "Baritone" }) {
            QVERIFY2(TrackRow(page(), name), qPrintable(name));
        }
        // Vocal parts start muted; each picker shows the program the track plays.
        QVERIFY(TrackRow(page(), "Soprano")->property("isMuted").toBool());
        QVERIFY(!TrackRow(page(), "Piano/Conductor")->property("isMuted").toBool());
        auto* picker = TrackRow(page(), "Bass")->property("instrumentControl").value<QQuickItem*>();
        QCOMPARE(picker->property("displayText").toString(), QString("Electric Bass Finger"));
    }

    void soloOfOneTrackSilencesTheOthers()
    {
        QCOMPARE(TracksHeard(bellwyn()), std::set<int>({ 0, 1, 2 }));
        QQuickItem* bass = TrackRow(page(), "Bass");
        Click(view.get(), Child(bass, "soloButton"));
        QTRY_VERIFY(bass->property("isSolo").toBool());
        QCOMPARE(TracksHeard(bellwyn()), std::set<int>({ 1 }));

        Click(view.get(), Child(bass, "soloButton"));
        QTRY_VERIFY(!bass->property("isSolo").toBool());
        QCOMPARE(TracksHeard(bellwyn()), std::set<int>({ 0, 1, 2 }));
    }

    void instrumentPickSendsOneProgramChange()
    {
        // Once the song has played, the output knows every track's channel.
        TracksHeard(bellwyn());
        mivo_midi::MidiOutput& output = bellwyn().GetMidiOutput();
        QVERIFY(output.WaitUntilIdle());
        output.GetRecorder()->Clear();

        auto* picker
            = TrackRow(page(), "Piano/Conductor")->property("instrumentControl").value<QQuickItem*>();
        auto* box = picker->property("comboControl").value<QQuickItem*>();
        box->forceActiveFocus();
        QTest::keyClick(view.get(), Qt::Key_Space); // opens the list
        QTest::keyClick(view.get(), Qt::Key_Down);
        QTest::keyClick(view.get(), Qt::Key_Return); // takes the row below the current one
        const int chosen = picker->property("currentValue").toInt();
        QVERIFY(chosen != 0);
        QCOMPARE(int(bellwyn().GetTrackProgramId(0)), chosen);

        QVERIFY(output.WaitUntilIdle());
        QList<int> programChanges;
        for (const mivo_midi::RecordedEvent& e : output.GetRecorder()->GetEvents()) {
            if (e.Kind() == 0xC0) {
                programChanges.append(e.trackId * 1000 + e.data1);
            }
        }
        QCOMPARE(programChanges, QList<int>({ chosen }));
    }

    void resetRestoresTheDefaults()
    {
        QQuickItem* piano = TrackRow(page(), "Piano/Conductor");
        Click(view.get(), Child(piano, "muteButton"));
        QTRY_VERIFY(bellwyn().GetTrackIsMuted(0));
        Click(view.get(), Child(TrackRow(page(), "Soprano"), "muteButton"));
        QTRY_VERIFY(!bellwyn().GetTrackIsMuted(3));
        bellwyn().SetTrackVolume(1, 20);

        // Twice in a row: the second rebuild replaces a page that the first one
        // has only just made, while the old rows still wait for deletion.
        Click(view.get(), Child(page(), "resetMixerButton"));
        Click(view.get(), Child(page(), "resetMixerButton"));
        QTRY_VERIFY(TrackRow(page(), "Piano/Conductor"));
        QTest::qWait(50);

        for (const auto& [id, name] : bellwyn().GetTrackNamesByTrackId()) {
            QCOMPARE(int(bellwyn().GetTrackVolume(id)), 90);
            QCOMPARE(bellwyn().GetTrackIsMuted(id), bellwyn().GetTrackIsVocalTrack(id));
        }
        QVERIFY(!TrackRow(page(), "Piano/Conductor")->property("isMuted").toBool());
        QVERIFY(TrackRow(page(), "Soprano")->property("isMuted").toBool());
        QVERIFY(Child(page(), "mixerSection1")->property("isMuted").toBool());

        // The new rows work.
        Click(view.get(), Child(TrackRow(page(), "Drum Kit"), "muteButton"));
        QTRY_VERIFY(bellwyn().GetTrackIsMuted(2));
    }

    // A page of thirty tracks, of which a few fit: the rows out of view are
    // made when scrolled to, and then show and change their track's state.
    void aRowScrolledIntoViewIsMadeWithItsTrackState()
    {
        controller.reset();
        player->Shutdown();
        std::map<unsigned short, std::string> tracks;
        for (unsigned short id = 0; id < 30; ++id) {
            tracks[id] = "Track " + std::to_string(id);
        }
        player = interface_test::MakePlayer(mixer_page_test::WriteShow(*folder, "thirty", tracks));
        player->LoadSong("1");
        QVERIFY(bellwyn().GetMidiOutput().WaitUntilIdle());
        bellwyn().SetTrackVolume(29, 20);
        view->resize(720, 300);
        QTRY_COMPARE(page()->height(), 300.0);
        mivo::qt::BellwynPlayerFactory product;
        controller = product.createMixerController(view->rootObject(), view->engine(), player, nullptr);
        QTRY_VERIFY(TrackRow(page(), "Track 0"));
        QTest::qWait(50);
        QVERIFY(Child(page(), "trackSlot29"));
        QVERIFY(!TrackRow(page(), "Track 29"));

        // Straight to the end: the rows between are passed over.
        QQuickItem* flickable = Child(page(), "mixerFlickable");
        const qreal bottom = flickable->property("contentHeight").toReal() - flickable->height();
        QVERIFY(bottom > 0);
        flickable->setProperty("contentY", bottom);
        QTRY_VERIFY(TrackRow(page(), "Track 29"));
        QVERIFY(!TrackRow(page(), "Track 13"));
        QQuickItem* last = TrackRow(page(), "Track 29");
        QVERIFY(last->property("volumeScaledDb").toDouble()
            < TrackRow(page(), "Track 28")->property("volumeScaledDb").toDouble());
        QVERIFY(!last->property("isSolo").toBool());
        QTest::qWait(50);

        Click(view.get(), Child(last, "soloButton"));
        QTRY_VERIFY(last->property("isSolo").toBool());
        QVERIFY(bellwyn().GetTrackIsMutedByOtherSolo(28));
        QVERIFY(!bellwyn().GetTrackIsMutedByOtherSolo(29));
        // Scrolled back, the rows made stay.
        flickable->setProperty("contentY", 0);
        QTRY_VERIFY(TrackRow(page(), "Track 0"));
        QVERIFY(TrackRow(page(), "Track 29"));
    }

    void controllerGoesBeforeThePage()
    {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(50);
        // The page has let go of the rows; clicking where they were is harmless.
        Click(view.get(), Child(page(), "resetMixerButton"));
        QVERIFY(!TrackRow(page(), "Piano/Conductor"));
    }

private:
    QQuickItem* page() const { return view->rootObject(); }
    BellwynInterface& bellwyn() { return dynamic_cast<BellwynInterface&>(*player); }

    // For a look at the page: MIVO_MIXER_SCREENSHOT names the picture of the
    // first test that runs.
    void SaveScreenshot()
    {
        const QString path = qEnvironmentVariable("MIVO_MIXER_SCREENSHOT");
        if (path.isEmpty() || !view || QFile::exists(path)) {
            return;
        }
        view->grabWindow().save(path);
    }

    std::unique_ptr<interface_test::TempFolder> folder;
    std::shared_ptr<Interface> player;
    std::unique_ptr<QQuickView> view;
    std::unique_ptr<mivo::qt::MixerController> controller;
};

QTEST_MAIN(MixerViewTest)
#include "tst_mixer_view.moc"
