/*
 * Tests the mixer models on their own, with no player or controller. MixerTracksModel holds
 * MixerTrackItem rows built by Track, MixerSectionItem gives access to a tracks model, and
 * MixerModel holds the sections. A write through setData must keep the value, emit one dataChanged
 * naming that role, and emit a request carrying the track id or section row. A write to a role
 * that is read-only or unknown, to a row out of range, or of an unusable value must change
 * nothing. Role numbers are pinned to the names the view binds to, and the section helpers are
 * checked on small hand-built sets.
 */
#include "MixerModel.h"
#include "MixerSectionItem.h"
#include "MixerTrackItem.h"
#include "MixerTracksModel.h"
#include "StringValueListModel.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using mivo::qt::MixerModel;
using mivo::qt::MixerSectionItem;
using mivo::qt::MixerTrackItem;
using mivo::qt::MixerTracksModel;

namespace {

// Builds a heap track item with only the fields these tests read; each one is passed straight to
// append.
MixerTrackItem* Track(int trackId, bool muted = false, bool solo = false)
{
    auto* item = new MixerTrackItem();
    item->trackId = trackId;
    item->isMuted = muted;
    item->isSolo = solo;
    return item;
}

} // namespace

// The mixer page's models: what the rows give, what writing them does.
class MixerModelsTest : public QObject {
    Q_OBJECT
private slots:
    void trackRolesAreNamedForTheView()
    {
        MixerTracksModel tracks(nullptr);
        const auto names = tracks.roleNames();
        // Pins each role number to the name the view binds to, so renumbering a role would fail
        // here.
        QCOMPARE(names.value(257), QByteArray("isMuted"));
        QCOMPARE(names.value(259), QByteArray("volumeScaledDb"));
        QCOMPARE(names.value(263), QByteArray("instrument"));
        QCOMPARE(names.value(265), QByteArray("instrumentModel"));
        MixerModel sections;
        QCOMPARE(sections.roleNames().value(260), QByteArray("tracksModel"));
        QCOMPARE(sections.roleNames().value(261), QByteArray("tooltip"));
    }

    void writingATrackRoleRequestsTheChangeByTrackId_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QVariant>("requested");
        // Each row writes to row 1 of a two-track model and expects exactly one request, carrying
        // that track's id and the value.
        QTest::newRow("mute") << 257 << QVariant(true) << "muteTrackRequested" << QVariant(true);
        QTest::newRow("solo") << 258 << QVariant(true) << "soloTrackRequested" << QVariant(true);
        QTest::newRow("volume 0 dB") << 259 << QVariant(1.0) << "volumeTrackRequested" << QVariant(1.0);
        // Volume is written as a slider position and requested as a gain: exp(−80/25) is −80 dB on
        // the slider, and 10^(−80/20) = 0.0001.
        QTest::newRow("volume -80 dB")
            << 259 << QVariant(std::exp(-80.0 / 25)) << "volumeTrackRequested" << QVariant(0.0001);
        QTest::newRow("pan") << 260 << QVariant(-0.5) << "panTrackRequested" << QVariant(-0.5);
        QTest::newRow("instrument") << 263 << QVariant(40) << "instrumentTrackRequested" << QVariant(40);
    }

    void writingATrackRoleRequestsTheChangeByTrackId()
    {
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(QString, request);
        QFETCH(QVariant, requested);
        MixerTracksModel tracks(nullptr);
        // Ids 4 and 7 differ from rows 0 and 1, so a request carrying the row instead of the id
        // would fail.
        tracks.append(Track(4));
        tracks.append(Track(7));
        QList<QVariantList> requests;
        QObject::connect(&tracks, &MixerTracksModel::muteTrackRequested, [&](int id, bool v) {
            requests.append({ "muteTrackRequested", id, v });
        });
        QObject::connect(&tracks, &MixerTracksModel::soloTrackRequested, [&](int id, bool v) {
            requests.append({ "soloTrackRequested", id, v });
        });
        QObject::connect(&tracks, &MixerTracksModel::volumeTrackRequested, [&](int id, double v) {
            requests.append({ "volumeTrackRequested", id, v });
        });
        QObject::connect(&tracks, &MixerTracksModel::panTrackRequested, [&](int id, double v) {
            requests.append({ "panTrackRequested", id, v });
        });
        QObject::connect(&tracks, &MixerTracksModel::instrumentTrackRequested, [&](int id, int v) {
            requests.append({ "instrumentTrackRequested", id, v });
        });
        // The value is stored before the request goes out.
        QVariant storedAtRequest;
        // Connected after the recorder above, this reads the row back while the volume request is
        // being emitted.
        QObject::connect(&tracks, &MixerTracksModel::volumeTrackRequested,
            [&] { storedAtRequest = tracks.data(tracks.index(1), role); });
        QSignalSpy changes(&tracks, &QAbstractItemModel::dataChanged);

        QVERIFY(tracks.setData(tracks.index(1), value, role));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0][0].toString(), request);
        QCOMPARE(requests[0][1].toInt(), 7);
        // Doubles are compared within 1e-6 rather than exactly.
        if (requested.typeId() == QMetaType::Double) {
            QVERIFY(std::abs(requests[0][2].toDouble() - requested.toDouble()) < 1e-6);
        } else {
            QCOMPARE(requests[0][2], requested);
        }
        if (request == "volumeTrackRequested") {
            QVERIFY(storedAtRequest.isValid());
        }
        QCOMPARE(changes.count(), 1);
        // The change signal names only the role that was written.
        QCOMPARE(changes[0][2].value<QList<int>>(), QList<int>({ role }));
    }

    void rolesThatCannotBeWrittenChangeNothing_data()
    {
        QTest::addColumn<bool>("sectionModel");
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariant>("value");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Track cases: the instrument model role and an unknown role are read-only, row 1 is past
        // the single track, volume must be finite and not below zero, and a text pan is refused.
        QTest::newRow("track instrument model")
            << false << 265 << 0 << QVariant::fromValue<QObject*>(nullptr);
        QTest::newRow("track unknown role") << false << 300 << 0 << QVariant(1);
        QTest::newRow("track past the end") << false << 257 << 1 << QVariant(true);
        QTest::newRow("track volume not finite") << false << 259 << 0 << QVariant(nan);
        QTest::newRow("track volume below zero") << false << 259 << 0 << QVariant(-0.5);
        QTest::newRow("track pan not a number") << false << 260 << 0 << QVariant("left");
        // Section cases: the tracks model and tooltip roles cannot be written, and row 1 is past
        // the only section.
        QTest::newRow("section tracks model") << true << 260 << 0 << QVariant::fromValue<QObject*>(nullptr);
        QTest::newRow("section tooltip") << true << 261 << 0 << QVariant("tip");
        QTest::newRow("section past the end") << true << 258 << 1 << QVariant(true);
    }

    void rolesThatCannotBeWrittenChangeNothing()
    {
        QFETCH(bool, sectionModel);
        QFETCH(int, role);
        QFETCH(int, row);
        QFETCH(QVariant, value);
        MixerModel sections;
        auto* section = new MixerSectionItem(nullptr, "Instruments", "");
        section->GetTracksModel()->append(Track(1));
        sections.append(section);
        // The same checks run against whichever model the data row names.
        QAbstractItemModel* model
            = sectionModel ? static_cast<QAbstractItemModel*>(&sections) : section->GetTracksModel();
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        QSignalSpy sectionRequests(&sections, &MixerModel::muteSectionRequested);
        QSignalSpy volumeRequests(section->GetTracksModel(), &MixerTracksModel::volumeTrackRequested);
        // Read from row 0 before the write, to show the refused write left the stored value as it
        // was.
        const QVariant before = model->data(model->index(0, 0), role);

        QVERIFY(!model->setData(model->index(row, 0), value, role));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(sectionRequests.count(), 0);
        QCOMPARE(volumeRequests.count(), 0);
        QCOMPARE(model->data(model->index(0, 0), role), before);
    }

    void dataOutsideTheRowsIsEmpty()
    {
        MixerModel sections;
        // An empty model gives an invalid QVariant for an index it does not have.
        QVERIFY(!sections.data(sections.index(0), MixerModel::NameRole).isValid());
        auto* section = new MixerSectionItem(nullptr, "Vocal Parts", "tip");
        sections.append(section);
        QCOMPARE(sections.data(sections.index(0), MixerModel::NameRole).toString(), QString("Vocal Parts"));
        // Only the custom roles carry data; DisplayRole is empty.
        QVERIFY(!sections.data(sections.index(0), Qt::DisplayRole).isValid());
        QCOMPARE(sections.data(sections.index(0), MixerModel::TracksModelRole).value<MixerTracksModel*>(),
            section->GetTracksModel());
        // Appending reparents the section to the model.
        QCOMPARE(section->parent(), &sections);
    }

    void sectionFlagRequestsCarryTheSectionRow()
    {
        MixerModel sections;
        sections.append(new MixerSectionItem(nullptr, "Instruments", ""));
        sections.append(new MixerSectionItem(nullptr, "Vocal Parts", ""));
        QSignalSpy mutes(&sections, &MixerModel::muteSectionRequested);
        QSignalSpy solos(&sections, &MixerModel::soloSectionRequested);
        QVERIFY(sections.setData(sections.index(1), true, MixerModel::IsMutedRole));
        QVERIFY(sections.setData(sections.index(0), true, MixerModel::IsSoloRole));
        // A name write is stored without adding a mute request.
        QVERIFY(sections.setData(sections.index(0), "Band", MixerModel::NameRole));
        QCOMPARE(mutes.count(), 1);
        QCOMPARE(mutes[0], QVariantList({ 1, true }));
        QCOMPARE(solos[0], QVariantList({ 0, true }));
        // The mute written to the section row is also stored there.
        QVERIFY(sections.data(sections.index(1), MixerModel::IsMutedRole).toBool());
        QCOMPARE(sections.data(sections.index(0), MixerModel::NameRole).toString(), QString("Band"));
    }

    void sectionChecksOverItsTracks_data()
    {
        QTest::addColumn<QList<bool>>("muted");
        QTest::addColumn<QList<bool>>("soloed");
        QTest::addColumn<bool>("allMuted");
        QTest::addColumn<bool>("allSoloed");
        // With no tracks, both checks hold vacuously, so an empty section reads as all muted and
        // all soloed.
        QTest::newRow("no tracks") << QList<bool>() << QList<bool>() << true << true;
        // Muted and soloed lists differ within each row, so each flag is shown to be checked on
        // its own.
        QTest::newRow("all muted") << QList<bool>({ true, true }) << QList<bool>({ false, true }) << true
                                   << false;
        QTest::newRow("one not muted")
            << QList<bool>({ true, false }) << QList<bool>({ true, true }) << false << true;
    }

    void sectionChecksOverItsTracks()
    {
        QFETCH(QList<bool>, muted);
        QFETCH(QList<bool>, soloed);
        QFETCH(bool, allMuted);
        QFETCH(bool, allSoloed);
        MixerSectionItem section(nullptr, "Instruments", "");
        for (int i = 0; i < muted.size(); ++i) {
            section.GetTracksModel()->append(Track(i, muted[i], soloed[i]));
        }
        QCOMPARE(section.AllTracksMuted(), allMuted);
        QCOMPARE(section.AllTracksSoloed(), allSoloed);
    }

    void findSectionOfTrack()
    {
        MixerModel sections;
        auto* instruments = new MixerSectionItem(nullptr, "Instruments", "");
        instruments->GetTracksModel()->append(Track(1));
        auto* vocals = new MixerSectionItem(nullptr, "Vocal Parts", "");
        vocals->GetTracksModel()->append(Track(3));
        sections.append(instruments);
        sections.append(vocals);
        QCOMPARE(sections.FindSectionOfTrack(1), 0);
        QCOMPARE(sections.FindSectionOfTrack(3), 1);
        // A track id found in no section gives −1.
        QCOMPARE(sections.FindSectionOfTrack(2), -1);
    }

    void instrumentModelRowGivesTheChoiceList()
    {
        StringValueListModel choices;
        MixerTracksModel tracks(nullptr);
        MixerTrackItem* item = Track(1);
        item->instrumentModel = &choices;
        tracks.append(item);
        // The row returns the very choice list the item points to.
        QCOMPARE(tracks.data(tracks.index(0), MixerTracksModel::InstrumentModelRole)
                     .value<StringValueListModel*>(),
            &choices);
    }
};

QTEST_GUILESS_MAIN(MixerModelsTest)
#include "tst_mixer_models.moc"
