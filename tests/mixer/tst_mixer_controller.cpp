/*
 * Drives the mixer controller end to end. Each test writes a show or copies the demo show, builds
 * a player from it, and then builds MixerControllerBW on a FakeMixerView. The controller reads the
 * player when it is made: levels set later are not in the rows, and with no player no model is
 * published. Requests enter through the view's signals, the controller's request methods, or
 * setData on the track and section models. Results are read back from the player through
 * bellwyn(), from the models, from an AppSettings file, or from the controller's error signal.
 * ReportedState waits for tempo and transposition reports that may arrive on another thread.
 */
#include "MixerPageShows.h"

#include <InterfaceTestShow.h>

#include "AppSettings.h"
#include "MixerController.h"
#include "MixerModel.h"
#include "MixerTracksModel.h"
#include "StringValueListModel.h"
#include "mixer_controller_bw.h"

#include <mivo_core/notify/EventObserver.h>
#include <mivo_midi/MidiOutput.h>
#include <mivo_midi/RecorderSink.h>
#include <mivo_player_core/mivo_audio/VolumeType.h>

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

using mivo::qt::MixerControllerBW;
using mivo::qt::MixerModel;
using mivo::qt::MixerTracksModel;

// Lets the error signal's std::string arguments be held by QSignalSpy and read back with
// value<std::string>(); initTestCase registers the type at run time as well.
Q_DECLARE_METATYPE(std::string)

namespace {

// Stands in for the main window's mixer page: the signals the controller
// connects by name; the controller's properties land as dynamic properties.
class FakeMixerView : public QObject {
    Q_OBJECT
signals:
    void clickVolumeSet(double valueDB);
    void tempoScaleSet(double value);
    void transposeSet(double value);
    void resetMixerClicked();
};

// Reads the model the controller published on the view as a dynamic property; an unset property
// gives a null pointer, as when the controller has no player.
MixerModel* ModelOf(const QObject& view)
{
    return view.property("mixerModel").value<MixerModel*>();
}

// Sections come out Instruments first, then Vocal Parts, so section 0 is Instruments whenever the
// show has any instrument tracks.
MixerTracksModel* TracksOf(const QObject& view, int section)
{
    return ModelOf(view)->GetSections().at(section)->GetTracksModel();
}

QVariant RoleOf(const MixerTracksModel& tracks, int row, MixerTracksModel::Role role)
{
    return tracks.data(tracks.index(row), role);
}

// The row of the track with that id in its section's model; -1 when none.
int RowOfTrack(const MixerTracksModel& tracks, int trackId)
{
    // Looks up by id rather than assuming row order, since the tests do not rely on the order
    // tracks are placed in a section.
    for (int row = 0; row < tracks.rowCount(); ++row) {
        if (tracks.GetItems()[static_cast<std::size_t>(row)]->trackId == trackId) {
            return row;
        }
    }
    return -1;
}

int ClickVolumeOf(Interface& player)
{
    // The player keeps the click as a gain; scaling by 127 and rounding gives the 0 to 127 level
    // the tests compare, e.g. a gain near 0.417 gives 53.
    return static_cast<int>(std::lround(player.GetVolume(mivo_audio::VolumeType::Click) * 127.0));
}

// The last tempo scale text and transposition the player reported to the GUI.
class ReportedState {
public:
    ReportedState()
    {
        // The callback may run on another thread, so each update happens under the mutex and wakes
        // every waiter. A null text is kept as an empty string, and any id other than kScale is
        // taken as the transposition, which holds because only these two ids are registered.
        observer_.SetCallbackFunc(
            [this](int id, int value, const char* text, void*) {
                std::lock_guard lock(mutex_);
                if (id == kScale) {
                    scale_ = text ? text : "";
                } else {
                    transposition_ = value;
                }
                changed_.notify_all();
            },
            nullptr);
        observer_.RegisterTempoScale(kScale);
        observer_.RegisterTransposition(kTransposition);
    }
    bool WaitForScale(const std::string& scale)
    {
        std::unique_lock lock(mutex_);
        // The predicate form returns at once if the report came before the wait began, and returns
        // false after 20 seconds without a match.
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return scale_ == scale; });
    }
    bool WaitForTransposition(int transposition)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(
            lock, std::chrono::seconds(20), [&] { return transposition_ == transposition; });
    }

private:
    enum { kScale = 1, kTransposition = 2 };
    notify::EventObserver observer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string scale_;
    // Starts at the lowest int so no real transposition can match before the first report arrives.
    int transposition_ = std::numeric_limits<int>::min();
};

} // namespace

// The product's mixer controller against the product's player on shows of our
// own and on the demo show (recording output).
class MixerControllerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<std::string>(); }

    void init()
    {
        // Every test gets its own show folder, view and settings directory, so files written by
        // one test never reach the next.
        folder = std::make_unique<interface_test::TempFolder>();
        view = std::make_unique<FakeMixerView>();
        settingsDir = std::make_unique<QTemporaryDir>();
        QVERIFY(settingsDir->isValid());
    }

    void cleanup()
    {
        // The controller goes first and the player is shut down before release; the view and the
        // show folder go last.
        controller.reset();
        if (player) {
            player->Shutdown();
        }
        player.reset();
        view.reset();
        // Models the controller replaced are freed with deleteLater, as
        // resetRestoresTheDefaultsAndRebuilds shows; flushing deferred deletes here frees them
        // before the next test builds its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        folder.reset();
    }

    void tracksAreGroupedIntoInstrumentsAndVocalParts_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sections");
        // Section order does not follow track order: in "both" the vocal Tenor is track 1 and
        // Drums is track 2, yet Instruments comes first.
        QTest::newRow("all vocal") << QStringList { "Soprano", "Alto" } << QStringList { "Vocal Parts" };
        QTest::newRow("none vocal") << QStringList { "Piano", "Bass" } << QStringList { "Instruments" };
        QTest::newRow("both") << QStringList { "Tenor", "Drums" }
                              << QStringList { "Instruments", "Vocal Parts" };
    }

    void tracksAreGroupedIntoInstrumentsAndVocalParts()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sections);
        std::map<unsigned short, std::string> tracks;
        for (int i = 0; i < names.size(); ++i) {
            // Track ids start at 1 in list order.
            tracks[static_cast<unsigned short>(i + 1)] = names[i].toStdString();
        }
        Start(mixer_page_test::WriteShow(*folder, "grouping", tracks));

        MixerModel* model = ModelOf(*view);
        QVERIFY(model);
        QCOMPARE(model->rowCount(), sections.size());
        for (int row = 0; row < sections.size(); ++row) {
            const QModelIndex index = model->index(row);
            QCOMPARE(model->data(index, MixerModel::NameRole).toString(), sections[row]);
            // Only the vocal section carries a tooltip; the instrument section gives an empty
            // string.
            QCOMPARE(model->data(index, MixerModel::TooltipRole).toString(),
                sections[row] == "Vocal Parts" ? QString("Virtual instrument representation of vocal parts")
                                               : QString());
        }
        // Vocal parts start muted, so their section does too.
        const int vocalRow = sections.indexOf("Vocal Parts");
        if (vocalRow >= 0) {
            QVERIFY(model->data(model->index(vocalRow), MixerModel::IsMutedRole).toBool());
        }
    }

    // A track without a name shows as "Track" and its id.
    void unnamedTracksShowTheirNumber()
    {
        // Track 3's name is a single space, which counts as no name just like the empty one.
        Start(mixer_page_test::WriteShow(*folder, "unnamed", { { 1, "" }, { 2, "Piano" }, { 3, " " } }));
        QStringList names;
        for (int section = 0; section < ModelOf(*view)->rowCount(); ++section) {
            MixerTracksModel* tracks = TracksOf(*view, section);
            for (int row = 0; row < tracks->rowCount(); ++row) {
                names.append(RoleOf(*tracks, row, MixerTracksModel::NameRole).toString());
            }
        }
        // Sorted so the check depends neither on which section each track landed in nor on row
        // order.
        names.sort();
        QCOMPARE(names, (QStringList { "Piano", "Track 1", "Track 3" }));
    }

    void trackNineOffersTheDrumKits()
    {
        Start(mixer_page_test::WriteShow(*folder, "drums", { { 1, "Piano" }, { 9, "Drum Kit" } }));
        // Both tracks are instruments, so both sit in section 0; each is found by id rather than
        // by row.
        MixerTracksModel* tracks = TracksOf(*view, 0);
        QCOMPARE(tracks->rowCount(), 2);
        const auto* piano = RoleOf(*tracks, RowOfTrack(*tracks, 1), MixerTracksModel::InstrumentModelRole)
                                .value<StringValueListModel*>();
        const auto* drums = RoleOf(*tracks, RowOfTrack(*tracks, 9), MixerTracksModel::InstrumentModelRole)
                                .value<StringValueListModel*>();
        QVERIFY(piano && drums);
        // The drum track's list of 11 kits replaces the 128 choices the piano track gets.
        QCOMPARE(piano->rowCount(), 128);
        QCOMPARE(drums->rowCount(), 11);
        QCOMPARE(drums->data(drums->index(0), StringValueListModel::DisplayNameRole).toString(),
            QString("808/909 Drums"));
    }

    void playerLevelsBecomeSliderPositions_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("pan");
        QTest::addColumn<double>("slider");
        QTest::addColumn<double>("panPosition");
        QTest::newRow("silent, full left") << 0 << 0 << 0.0 << -1.0;
        QTest::newRow("full, full right") << 127 << 127 << 1.0 << 1.0;
        // Level 53 is gain 53/127 ≈ 0.417, and ln(0.417)/0.0575 ≈ −15.2 dB, so the slider sits at
        // exp(−15.2/25) ≈ 0.544. Pan maps 0 to 127 linearly onto −1 to 1, so 64 gives 64/127·2−1 ≈
        // 0.008.
        QTest::newRow("-15 dB") << 53 << 64 << std::exp(std::log(53.0 / 127) / 0.0575 / 25)
                                << 64.0 / 127 * 2 - 1;
    }

    void playerLevelsBecomeSliderPositions()
    {
        QFETCH(int, volume);
        QFETCH(int, pan);
        QFETCH(double, slider);
        QFETCH(double, panPosition);
        const std::string show = mixer_page_test::WriteShow(*folder, "levels", { { 1, "Piano" } });
        player = interface_test::MakePlayer(show);
        // Levels go on the player before the controller exists, so the rows show what the
        // controller read at construction.
        bellwyn().SetTrackVolume(1, static_cast<std::uint8_t>(volume));
        bellwyn().SetTrackPan(1, static_cast<std::uint8_t>(pan));
        controller = std::make_unique<MixerControllerBW>(view.get(), nullptr, player, nullptr);

        MixerTracksModel* tracks = TracksOf(*view, 0);
        // The rows keep single precision.
        QVERIFY(
            std::abs(RoleOf(*tracks, 0, MixerTracksModel::VolumeScaledDbRole).toDouble() - slider) < 1e-6);
        QVERIFY(std::abs(RoleOf(*tracks, 0, MixerTracksModel::PanRole).toDouble() - panPosition) < 1e-6);
    }

    void requestsBecomePlayerLevels_data()
    {
        QTest::addColumn<double>("linearVolume");
        QTest::addColumn<double>("panPosition");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("pan");
        // The expected levels match 127·exp(dB·0.0575) with the fraction dropped: −15 dB gives
        // 127·0.422 ≈ 53.6, expected as 53. Pan maps −1 to 1 onto 0 to 127 the same way, so centre
        // 0 gives 63.5, expected as 63.
        QTest::newRow("0 dB, full left") << 1.0 << -1.0 << 127 << 0;
        QTest::newRow("-15 dB, full right") << std::pow(10.0, -15.0 / 20) << 1.0 << 53 << 127;
        QTest::newRow("silence, centre") << 0.0 << 0.0 << 0 << 63;
        // Values out of range are clamped: gain 2.0 gives full level 127 and pan −3 gives 0.
        QTest::newRow("above full, beyond left") << 2.0 << -3.0 << 127 << 0;
    }

    void requestsBecomePlayerLevels()
    {
        QFETCH(double, linearVolume);
        QFETCH(double, panPosition);
        QFETCH(int, volume);
        QFETCH(int, pan);
        Start(mixer_page_test::WriteShow(*folder, "requests", { { 1, "Piano" } }));
        // Calls the controller directly with the player's track id, bypassing the models.
        controller->volumeTrackRequested(1, linearVolume);
        controller->panTrackRequested(1, panPosition);
        QCOMPARE(int(bellwyn().GetTrackVolume(1)), volume);
        QCOMPARE(int(bellwyn().GetTrackPan(1)), pan);
    }

    void valuesThatAreNotFiniteChangeNothing()
    {
        Start(mixer_page_test::WriteShow(*folder, "nan", { { 1, "Piano" } }));
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        controller->volumeTrackRequested(1, nan);
        controller->volumeTrackRequested(1, inf);
        controller->panTrackRequested(1, nan);
        controller->onClickVolumeSet_(nan);
        // 90 and 64 are the levels reset restores, so nothing was changed, and the click stayed at
        // the full level it started with.
        QCOMPARE(int(bellwyn().GetTrackVolume(1)), 90);
        QCOMPARE(int(bellwyn().GetTrackPan(1)), 64);
        QCOMPARE(ClickVolumeOf(*player), 127);

        // The rows refuse them too, so the page never shows them.
        MixerTracksModel* tracks = TracksOf(*view, 0);
        // The spy shows that setData refuses the value before any request signal is emitted.
        QSignalSpy volumeRequests(tracks, &MixerTracksModel::volumeTrackRequested);
        QVERIFY(!tracks->setData(tracks->index(0), nan, MixerTracksModel::VolumeScaledDbRole));
        QVERIFY(!tracks->setData(tracks->index(0), inf, MixerTracksModel::PanRole));
        QCOMPARE(volumeRequests.count(), 0);
    }

    void clickSliderSetsTheClickAndTheSettings_data()
    {
        QTest::addColumn<double>("dB");
        QTest::addColumn<int>("clickVolume");
        QTest::addColumn<double>("stored");
        QTest::newRow("0 dB") << 0.0 << 127 << 1.0;
        // −15 dB on the click slider gives level 53, as on a track, while the settings keep the
        // linear gain 10^(−15/20) ≈ 0.178.
        QTest::newRow("-15 dB") << -15.0 << 53 << std::pow(10.0, -15.0 / 20);
    }

    void clickSliderSetsTheClickAndTheSettings()
    {
        QFETCH(double, dB);
        QFETCH(int, clickVolume);
        QFETCH(double, stored);
        // The file first holds 0.5, so the test sees the slider overwrite a stored value.
        std::shared_ptr<mivo::AppSettings> settings = MakeSettings(0.5);
        Start(mixer_page_test::WriteShow(*folder, "click", { { 1, "Piano" } }), settings);
        emit view->clickVolumeSet(dB);
        QCOMPARE(ClickVolumeOf(*player), clickVolume);
        QVERIFY(qFuzzyCompare(settings->GetClickVolumeLinear(), stored));
        // Saved: a fresh read of the file finds it.
        std::shared_ptr<mivo::AppSettings> reread = MakeSettings(std::nullopt);
        QVERIFY(qFuzzyCompare(reread->GetClickVolumeLinear(), stored));
    }

    // A settings file that cannot be written: the click still changes, and the
    // user hears that it was not kept.
    void aClickVolumeThatCannotBeSavedIsReported()
    {
        const QString path = settingsDir->filePath("general_settings.mivo");
        // A directory at the settings file's path makes the INI write fail.
        QVERIFY(QDir().mkdir(path));
        auto settings
            = std::make_shared<mivo::AppSettings>(std::make_unique<QSettings>(path, QSettings::IniFormat));
        Start(mixer_page_test::WriteShow(*folder, "click", { { 1, "Piano" } }), settings);
        QSignalSpy errors(controller.get(), &MixerControllerBW::error);
        emit view->clickVolumeSet(-15.0);
        // The player takes the new level even though saving it failed.
        QCOMPARE(ClickVolumeOf(*player), 53);
        QCOMPARE(errors.count(), 1);
        // Error arguments are (message, title): index 1 holds the title and index 0 the message,
        // which names the path.
        QCOMPARE(QString::fromStdString(errors[0][1].value<std::string>()),
            QStringLiteral("Click Volume Not Saved"));
        QVERIFY(QString::fromStdString(errors[0][0].value<std::string>()).contains(path));
    }

    void storedClickVolumeIsApplied_data()
    {
        QTest::addColumn<double>("linear");
        QTest::addColumn<int>("clickVolume");
        QTest::addColumn<double>("slider");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // half is 20·log10(0.5) ≈ −6.02 dB, so the click level is 127·exp(−0.346) ≈ 89.8, cut to
        // 89, and the slider is exp(−6.02/25) ≈ 0.786.
        const double half = 20 * std::log10(0.5);
        QTest::newRow("half gain") << 0.5 << int(127 * std::exp(half * 0.0575)) << std::exp(half / 25);
        QTest::newRow("full") << 1.0 << 127 << 1.0;
        // A stored gain that is not a number, above 1, zero or negative is replaced by full level:
        // click 127 and slider 1.0.
        QTest::newRow("not a number") << nan << 127 << 1.0;
        QTest::newRow("above full") << 5.0 << 127 << 1.0;
        QTest::newRow("zero") << 0.0 << 127 << 1.0;
        QTest::newRow("negative") << -1.0 << 127 << 1.0;
    }

    void storedClickVolumeIsApplied()
    {
        QFETCH(double, linear);
        QFETCH(int, clickVolume);
        QFETCH(double, slider);
        std::shared_ptr<mivo::AppSettings> settings = MakeSettings(std::nullopt);
        // Set on the AppSettings object before the controller is made; the controller applies it
        // at construction.
        settings->SetClickVolumeLinear(linear);
        Start(mixer_page_test::WriteShow(*folder, "stored", { { 1, "Piano" } }), settings);
        QCOMPARE(ClickVolumeOf(*player), clickVolume);
        // The controller hands the click slider's position to the view as a dynamic property.
        QVERIFY(qFuzzyCompare(view->property("clickVolumeControlValueScaledDb").toDouble(), slider));
    }

    void withoutSettingsTheClickPlaysAtFullLevel()
    {
        const std::string show = mixer_page_test::WriteShow(*folder, "nosettings", { { 1, "Piano" } });
        player = interface_test::MakePlayer(show);
        // The click is lowered first, so the test shows the controller raising it to full level
        // when no settings are given.
        player->SetVolume(0.1, mivo_audio::VolumeType::Click);
        controller = std::make_unique<MixerControllerBW>(view.get(), nullptr, player, nullptr);
        QCOMPARE(ClickVolumeOf(*player), 127);
        // Without settings, the slider property is never set on the view.
        QVERIFY(!view->property("clickVolumeControlValueScaledDb").isValid());
    }

    void soloOfTwoTracksThenReleaseOfBoth()
    {
        StartOnDemoShow();
        MixerTracksModel* instruments = TracksOf(*view, 0);
        QCOMPARE(instruments->rowCount(), 3);
        const int a = instruments->GetItems()[0]->trackId;
        const int b = instruments->GetItems()[1]->trackId;
        // Lists every track the player reports as muted because another track is soloed.
        const auto mutedBySolo = [&] {
            QList<int> ids;
            for (const auto& [id, name] : bellwyn().GetTrackNamesByTrackId()) {
                if (bellwyn().GetTrackIsMutedByOtherSolo(id)) {
                    ids.append(id);
                }
            }
            return ids;
        };
        // The demo show's five track ids, 0 to 4.
        const QList<int> all = { 0, 1, 2, 3, 4 };
        const auto allBut = [&](QList<int> kept) {
            QList<int> ids;
            for (int id : all) {
                if (!kept.contains(id)) {
                    ids.append(id);
                }
            }
            return ids;
        };

        // Each solo adds its track to the set left audible, and releasing one removes it; once no
        // solo is left, no track is muted by solo.
        QVERIFY(instruments->setData(instruments->index(0), true, MixerTracksModel::IsSoloRole));
        QCOMPARE(mutedBySolo(), allBut({ a }));
        QVERIFY(instruments->setData(instruments->index(1), true, MixerTracksModel::IsSoloRole));
        QCOMPARE(mutedBySolo(), allBut({ a, b }));
        QVERIFY(instruments->setData(instruments->index(0), false, MixerTracksModel::IsSoloRole));
        QCOMPARE(mutedBySolo(), allBut({ b }));
        QVERIFY(instruments->setData(instruments->index(1), false, MixerTracksModel::IsSoloRole));
        QCOMPARE(mutedBySolo(), QList<int>());
    }

    void soloOfEveryTrackSolosTheSection()
    {
        StartOnDemoShow();
        MixerModel* model = ModelOf(*view);
        MixerTracksModel* instruments = TracksOf(*view, 0);
        QSignalSpy sectionChanges(model, &QAbstractItemModel::dataChanged);
        for (int row = 0; row < instruments->rowCount(); ++row) {
            // The section's solo flag stays off until the last instrument is soloed, and the
            // section model reports one change for each track solo.
            QVERIFY(!model->data(model->index(0), MixerModel::IsSoloRole).toBool());
            QVERIFY(instruments->setData(instruments->index(row), true, MixerTracksModel::IsSoloRole));
        }
        QVERIFY(model->data(model->index(0), MixerModel::IsSoloRole).toBool());
        QCOMPARE(sectionChanges.count(), instruments->rowCount());
    }

    void sectionSoloAlreadyAppliedSendsNothing()
    {
        StartOnDemoShow();
        MixerModel* model = ModelOf(*view);
        MixerTracksModel* instruments = TracksOf(*view, 0);
        mivo_midi::MidiOutput& output = bellwyn().GetMidiOutput();
        mivo_midi::RecorderSink* recorder = output.GetRecorder();
        QVERIFY(recorder);

        // Once the song has played, the output knows every track's channel.
        interface_test::PlaySongToEnd(dynamic_cast<mivo::Bellwyn2Interface&>(*player), {});
        // Waits until every MIDI message from the song has gone out, so clearing the recorder
        // leaves nothing stale.
        QVERIFY(output.WaitUntilIdle());
        recorder->Clear();
        QVERIFY(model->setData(model->index(0), true, MixerModel::IsSoloRole));
        QVERIFY(output.WaitUntilIdle());
        // The first section solo must produce MIDI and mark every instrument row as soloed.
        QVERIFY2(recorder->GetCount() > 0, "the first section solo is heard");
        for (int row = 0; row < instruments->rowCount(); ++row) {
            QVERIFY(RoleOf(*instruments, row, MixerTracksModel::IsSoloRole).toBool());
        }

        recorder->Clear();
        // Repeats the same section solo while it is already in effect; the player must send
        // nothing for it.
        controller->soloSectionRequested_(0, true);
        QVERIFY(output.WaitUntilIdle());
        QCOMPARE(recorder->GetCount(), std::size_t(0));
    }

    void sectionMuteMutesEveryTrackOfTheSection()
    {
        StartOnDemoShow();
        MixerModel* model = ModelOf(*view);
        MixerTracksModel* instruments = TracksOf(*view, 0);
        QSignalSpy rowChanges(instruments, &QAbstractItemModel::dataChanged);
        // Writing the section's mute sets every one of its tracks, with one dataChanged per track
        // row, and the player reports each track as muted.
        QVERIFY(model->setData(model->index(0), true, MixerModel::IsMutedRole));
        QCOMPARE(rowChanges.count(), instruments->rowCount());
        for (const auto& item : instruments->GetItems()) {
            QVERIFY(item->isMuted);
            QVERIFY(bellwyn().GetTrackIsMuted(static_cast<unsigned short>(item->trackId)));
        }
    }

    void sectionRequestForAMissingSectionIsAnError_data()
    {
        QTest::addColumn<bool>("solo");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const QString muteMessage = "A section mute request was issued for a section that does not exist.";
        const QString soloMessage = "A section solo request was issued for a section that does not exist.";
        // The demo show has two sections, so 2 is one past the end and −1 lies below the first.
        QTest::newRow("mute, past the end") << false << 2 << "Error Muting Section" << muteMessage;
        QTest::newRow("mute, negative") << false << -1 << "Error Muting Section" << muteMessage;
        QTest::newRow("solo, past the end") << true << 2 << "Error Soloing Section" << soloMessage;
    }

    void sectionRequestForAMissingSectionIsAnError()
    {
        QFETCH(bool, solo);
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QString, message);
        StartOnDemoShow();
        QSignalSpy errors(controller.get(), &MixerControllerBW::error);
        if (solo) {
            controller->soloSectionRequested_(index, true);
        } else {
            controller->muteSectionRequested_(index, true);
        }
        QCOMPARE(errors.count(), 1);
        QCOMPARE(QString::fromStdString(errors[0][0].value<std::string>()), message);
        QCOMPARE(QString::fromStdString(errors[0][1].value<std::string>()), title);
        // The refused request leaves track 0 neither muted nor soloed.
        QVERIFY(!bellwyn().GetTrackIsMuted(0));
        QVERIFY(!bellwyn().GetTrackIsSoloed(0));
    }

    // An error met while nothing listens yet (a controller being made) waits
    // for the first listener, and is told once.
    void anErrorMetBeforeAnyoneListensReachesTheFirstListener()
    {
        class FailingAsMade : public mivo::qt::MixerController {
        public:
            explicit FailingAsMade(QObject* view)
                : MixerController(view, nullptr)
            {
                // Reported from inside the constructor, before any spy or slot can be connected.
                ReportError_("The mixer page could not be filled.", "Mixer Error");
            }
        } failing(view.get());
        QCoreApplication::processEvents();
        QSignalSpy errors(&failing, &mivo::qt::MixerController::error);
        // QTRY_COMPARE runs the event loop until the held error reaches the spy connected just
        // before it.
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(QString::fromStdString(errors[0][0].value<std::string>()),
            QStringLiteral("The mixer page could not be filled."));
        QCOMPARE(QString::fromStdString(errors[0][1].value<std::string>()), QStringLiteral("Mixer Error"));
        // A new listener and another pass of the event loop get nothing, so the error was
        // delivered once.
        QSignalSpy later(&failing, &mivo::qt::MixerController::error);
        QCoreApplication::processEvents();
        QCOMPARE(later.count(), 0);
        QCOMPARE(errors.count(), 1);
    }

    // A change reaches the show's settings file about a second later, the
    // changes made meanwhile with it; a song's new page saves what the page
    // before it left unsaved.
    void changesAreWrittenToTheShowsFileShortlyAfter()
    {
        Start(mixer_page_test::WriteShow(*folder, "saved", { { 1, "Piano" }, { 2, "Bass" } }));
        const std::filesystem::path file = bellwyn().GetMixerSettingsFile();
        // The show starts with no mixer settings file.
        QVERIFY(!std::filesystem::exists(file));
        controller->muteTrackRequested(1, true);
        controller->volumeTrackRequested(2, 0.5);
        // Right after the two requests nothing is written yet; both changes later arrive in one
        // write.
        QVERIFY(!std::filesystem::exists(file));
        // The 5 second limit leaves room around the delay of about a second.
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(file), 5000);
        QVERIFY(!bellwyn().GetMixerHasUnsavedChanges());

        std::filesystem::remove(file);
        // The pan change is made and the controller replaced at once, before the delay runs out.
        controller->panTrackRequested(1, 1.0);
        controller = std::make_unique<MixerControllerBW>(view.get(), nullptr, player, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(file), 5000);
        QVERIFY(!bellwyn().GetMixerHasUnsavedChanges());
    }

    // A settings file that cannot be written is reported once, naming it, until
    // a save succeeds again.
    void aSettingsFileThatCannotBeWrittenIsReportedOnce()
    {
        Start(mixer_page_test::WriteShow(*folder, "blocked", { { 1, "Piano" } }));
        const std::string file = bellwyn().GetMixerSettingsFile();
        // A folder in the file's place.
        std::filesystem::remove(file);
        // A non-empty directory stands where the file belongs, so the save fails.
        QVERIFY(std::filesystem::create_directories(std::filesystem::path(file) / "in the way"));
        QSignalSpy errors(controller.get(), &MixerControllerBW::error);
        controller->muteTrackRequested(1, true);
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
        QCOMPARE(QString::fromStdString(errors[0][1].value<std::string>()),
            QStringLiteral("Mixer Settings Not Saved"));
        const QString text = QString::fromStdString(errors[0][0].value<std::string>());
        QVERIFY2(text.contains(QString::fromStdString(file)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Unable to write to mixer settings file.")), qPrintable(text));

        // A second failing save within 1.5 seconds adds no error, and the changes remain unsaved.
        controller->muteTrackRequested(1, false);
        QTest::qWait(1500);
        QCOMPARE(errors.count(), 1);
        QVERIFY(bellwyn().GetMixerHasUnsavedChanges());

        // With the blocker gone, the next save succeeds and clears the unsaved flag, still without
        // another error.
        std::filesystem::remove_all(file);
        controller->muteTrackRequested(1, true);
        QTRY_VERIFY_WITH_TIMEOUT(!bellwyn().GetMixerHasUnsavedChanges(), 5000);
        QCOMPARE(errors.count(), 1);
    }

    void tempoScaleAndTransposition()
    {
        StartOnDemoShow();
        ReportedState reported;
        // A scale of 10 from the view comes back from the player as the text "1.10".
        emit view->tempoScaleSet(10);
        QVERIFY(reported.WaitForScale("1.10"));
        emit view->transposeSet(-2.0);
        QVERIFY(reported.WaitForTransposition(-2));
    }

    void resetRestoresTheDefaultsAndRebuilds()
    {
        StartOnDemoShow();
        MixerModel* before = ModelOf(*view);
        MixerTracksModel* instruments = TracksOf(*view, 0);
        // Changes one volume, one solo and one vocal mute, so reset has each kind of setting to
        // undo.
        QVERIFY(instruments->setData(instruments->index(0), 0.2, MixerTracksModel::VolumeScaledDbRole));
        QVERIFY(instruments->setData(instruments->index(1), true, MixerTracksModel::IsSoloRole));
        MixerTracksModel* vocals = TracksOf(*view, 1);
        QVERIFY(vocals->setData(vocals->index(0), false, MixerTracksModel::IsMutedRole));

        QPointer<MixerModel> old(before);
        // Reset publishes a new model, while the old one is only scheduled for deletion and lives
        // until deferred deletes run.
        emit view->resetMixerClicked();
        MixerModel* after = ModelOf(*view);
        QVERIFY(after && after != before);
        QVERIFY2(old, "the old model lives until the event loop runs");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);

        // Every track returns to level 90, pan 64 and no solo, and is muted exactly when it is a
        // vocal track.
        for (const auto& [id, name] : bellwyn().GetTrackNamesByTrackId()) {
            QCOMPARE(int(bellwyn().GetTrackVolume(id)), 90);
            QCOMPARE(int(bellwyn().GetTrackPan(id)), 64);
            QVERIFY(!bellwyn().GetTrackIsSoloed(id));
            QVERIFY(!bellwyn().GetTrackIsMutedByOtherSolo(id));
            QCOMPARE(bellwyn().GetTrackIsMuted(id), bellwyn().GetTrackIsVocalTrack(id));
        }
        MixerTracksModel* newVocals = TracksOf(*view, 1);
        for (int row = 0; row < newVocals->rowCount(); ++row) {
            QVERIFY(RoleOf(*newVocals, row, MixerTracksModel::IsMutedRole).toBool());
        }
        // The vocal section row reads as muted again because all its tracks are.
        QVERIFY(ModelOf(*view)->data(ModelOf(*view)->index(1), MixerModel::IsMutedRole).toBool());
    }

    void withoutTheProductsPlayerThePageStaysEmpty()
    {
        // With no player, the controller publishes no model and ignores reset and track requests
        // without reporting errors.
        controller = std::make_unique<MixerControllerBW>(view.get(), nullptr, nullptr, nullptr);
        QVERIFY(!view->property("mixerModel").isValid());
        QSignalSpy errors(controller.get(), &MixerControllerBW::error);
        emit view->resetMixerClicked();
        controller->volumeTrackRequested(1, 1.0);
        QCOMPARE(errors.count(), 0);
    }

private:
    // dynamic_cast on a reference throws std::bad_cast if player is some other Interface.
    BellwynInterface& bellwyn() { return dynamic_cast<BellwynInterface&>(*player); }

    void Start(const std::string& showFolder, std::shared_ptr<mivo::AppSettings> settings = nullptr,
        const std::string& song = "")
    {
        QVERIFY(!showFolder.empty());
        player = interface_test::MakePlayer(showFolder);
        if (!song.empty()) {
            // Loads the song and waits for its MIDI to go out, so the controller reads the player
            // after the song is in place.
            player->LoadSong(song);
            QVERIFY(bellwyn().GetMidiOutput().WaitUntilIdle());
            QCOMPARE(player->GetCurrentSongNumber(), song);
        }
        // The settings move into the controller; with nullptr the click goes to full level.
        controller = std::make_unique<MixerControllerBW>(view.get(), nullptr, player, std::move(settings));
        QVERIFY(ModelOf(*view));
    }

    // Tracks 0 "Piano/Conductor", 1 "Bass", 2 "Drum Kit" (instruments) and 3 "Soprano",
    // 4 "Baritone" (vocal parts, muted at first).
    void StartOnDemoShow()
    {
        const std::string show = interface_test::CopyDemoShow(*folder);
        if (show.empty()) {
            QSKIP("this build has no demo show");
        }
        // A song without edits, so it plays through to its end.
        Start(show, nullptr, "2A");
        // The demo show gives two sections: Instruments and Vocal Parts.
        QCOMPARE(ModelOf(*view)->rowCount(), 2);
    }

    std::shared_ptr<mivo::AppSettings> MakeSettings(std::optional<double> clickVolumeLinear)
    {
        const QString path = settingsDir->filePath("general_settings.mivo");
        // With a value, the key is written through a separate QSettings, which writes to disk when
        // it goes out of scope, before AppSettings loads the file.
        if (clickVolumeLinear) {
            QSettings raw(path, QSettings::IniFormat);
            raw.setValue("clickVolumeLinear", *clickVolumeLinear);
        }
        auto settings
            = std::make_shared<mivo::AppSettings>(std::make_unique<QSettings>(path, QSettings::IniFormat));
        settings->Load();
        return settings;
    }

    std::unique_ptr<interface_test::TempFolder> folder;
    std::unique_ptr<QTemporaryDir> settingsDir;
    std::unique_ptr<FakeMixerView> view;
    // Held as the Interface base; bellwyn() casts it for the player's own calls.
    std::shared_ptr<Interface> player;
    std::unique_ptr<MixerControllerBW> controller;
};

// Runs with only a QCoreApplication; the models and signals need no GUI.
QTEST_GUILESS_MAIN(MixerControllerTest)
#include "tst_mixer_controller.moc"
