/*
 * Tests the edit panel's bar, marker and song list models and the texts the event list builds for
 * events, using a fixed three-bar grid built in memory and events made from one-byte codes. Each
 * data-driven slot pairs with a _data table that QtTest runs row by row, and the row's columns are
 * read with QFETCH or compared by name with QTEST. Models are wrapped in QAbstractItemModelTester
 * so that structural mistakes fail the test. Custom roles are read by number, 257 to 260, starting
 * at Qt::UserRole + 1. The locale test sets the default locale for its own calls and puts back the
 * one it found, so later slots still see C.
 */
#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <mivo_core/CL/Caesura.h>
#include <mivo_core/CL/CopyMivoEvent.h>
#include <mivo_core/CL/Osc.h>
#include <mivo_core/CL/Repeat.h>
#include <mivo_core/CL/Sfx.h>
#include <mivo_core/CL/TempoScale.h>
#include <mivo_core/CL/Transpose.h>
#include <mivo_core/CL/Vamp.h>
#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/TL/TimelineSequence.h>

#include <memory>
#include <vector>

#include "BarListModel.h"
#include "EventInfoItem.h"
#include "EventTexts.h"
#include "MarkerListModel.h"
#include "SongListModel.h"

using Ticks = QList<uint>;
// Registers QList<uint> with the meta-type system so that QTest::addColumn<Ticks> and QFETCH can
// store and fetch it in the data tables.
Q_DECLARE_METATYPE(Ticks)

namespace {

// Bars 11 to 13 of 4/4 at 480 ticks a beat, bar 11 starting at tick 0.
TL::TimelineSequence<TL::BarsBeats> ThreeBars()
{
    // Twelve entries, four beats for each of the three bars, so bar 12 beat 1 is (1*4 + 0) * 480 =
    // 1920 and bar 13 beat 4 is (2*4 + 3) * 480 = 5280.
    std::vector<TL::BarsBeats> entries;
    for (int bar = 0; bar < 3; ++bar) {
        for (int beat = 1; beat <= 4; ++beat) {
            entries.emplace_back(
                static_cast<std::uint32_t>((bar * 4 + beat - 1) * 480), std::to_string(11 + bar), beat);
        }
    }
    return TL::TimelineSequence<TL::BarsBeats>(std::move(entries));
}

// Turns a model's QVariant list into plain ticks so it can be compared with a Ticks column; a
// value that is not a list gives an empty result.
Ticks ToTicks(const QVariant& value)
{
    Ticks ticks;
    for (const QVariant& entry : value.toList()) {
        ticks.append(entry.toUInt());
    }
    return ticks;
}

// Builds a bare event of the given code through the library factory; callers use the result
// without a null check, so each code in the tables must be one the factory accepts.
std::unique_ptr<cmn::MivoEvent> Event(unsigned char code)
{
    return CL::MakeMivoEvent(code);
}

} // namespace

// The edit panel's list models and the row texts, without a player.
class EditListModelsTest : public QObject {
    Q_OBJECT
private slots:
    // The texts are checked in the C locale's form whatever the machine's language.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Each row gives a start tick and the rows, first-bar beats and ticks, and start beat the
    // model must show. The first beat listed is the last one at or before the start. When the
    // start falls exactly on a beat, the start-beat fields stay at zero and an empty string. When
    // the start falls between beats, they name that earlier beat: 1500 lists 11/4 at 1440 and
    // records 11/4 as the start beat.
    void barListRows_data()
    {
        QTest::addColumn<uint>("startTick");
        QTest::addColumn<QStringList>("bars");
        QTest::addColumn<Ticks>("firstBarBeats");
        QTest::addColumn<Ticks>("firstBarTicks");
        QTest::addColumn<uint>("startBeatTick");
        QTest::addColumn<QString>("startBeatBar");
        QTest::addColumn<uint>("startBeatNumber");

        const QStringList all { "11", "12", "13" };
        QTest::newRow("start on a beat")
            << 1440u << all << Ticks { 4 } << Ticks { 1440 } << 0u << QString() << 0u;
        QTest::newRow("start between beats") << 1500u << QStringList { "11", "12", "13" } << Ticks { 4 }
                                             << Ticks { 1440 } << 1440u << QStringLiteral("11") << 4u;
        QTest::newRow("start before every beat")
            << 0u << all << Ticks { 1, 2, 3, 4 } << Ticks { 0, 480, 960, 1440 } << 0u << QString() << 0u;
        // 9999 lies past every beat, so only bar 13's last beat at 5280 remains, and it becomes
        // the start beat.
        QTest::newRow("start after the last beat") << 9999u << QStringList { "13" } << Ticks { 4 }
                                                   << Ticks { 5280 } << 5280u << QStringLiteral("13") << 4u;
        // 2880 is bar 12 beat 3, so bar 11 drops out and bar 12 keeps only beats 3 and 4.
        QTest::newRow("partial first bar") << 2880u << QStringList { "12", "13" } << Ticks { 3, 4 }
                                           << Ticks { 2880, 3360 } << 0u << QString() << 0u;
        QTest::newRow("partial first bar, between beats")
            << 2900u << QStringList { "12", "13" } << Ticks { 3, 4 } << Ticks { 2880, 3360 } << 2880u
            << QStringLiteral("12") << 3u;
    }

    void barListRows()
    {
        QFETCH(uint, startTick);
        QFETCH(QStringList, bars);
        QFETCH(Ticks, firstBarBeats);
        QFETCH(Ticks, firstBarTicks);
        // The grid is declared before the model that receives its address, so it is destroyed
        // after the model.
        const auto grid = ThreeBars();
        mivo::qt::BarListModel model(nullptr, &grid, startTick);
        // Checks the model's row and index rules while the test runs and reports any breach as a
        // QtTest failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QStringList labels;
        for (int row = 0; row < model.rowCount(); ++row) {
            // Role 257 is the bar label.
            labels.append(model.data(model.index(row), 257).toString());
        }
        QCOMPARE(labels, bars);
        QCOMPARE(ToTicks(model.getBeats(0)), firstBarBeats);
        // Role 258 gives the first beat number of the row as a single value, while getBeats
        // returns every beat number of that row.
        QCOMPARE(model.data(model.index(0), 258).toUInt(), firstBarBeats.first());
        // Role 259 gives the ticks of the row's beats as a list.
        QCOMPARE(ToTicks(model.data(model.index(0), 259)), firstBarTicks);
        // The start-beat values are public members of the model and are compared with the row's
        // expected columns.
        QTEST(model.startBeatTick, "startBeatTick");
        QTEST(model.startBeatBar, "startBeatBar");
        QTEST(model.startBeatNumber, "startBeatNumber");
    }

    // The model's start is fixed at 2000, so bar 11 is not listed. A beat number the bar lacks
    // still gives a tick: 13/7 answers 3840, bar 13's first beat. A bar label that is unlisted or
    // unknown gives an invalid QVariant.
    void barListTimes_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("beat");
        QTest::addColumn<QVariant>("tick");
        QTest::newRow("a listed beat") << "12" << 2 << QVariant(uint(2400));
        QTest::newRow("the start beat") << "12" << 1 << QVariant(uint(1920));
        QTest::newRow("a beat the bar does not have") << "13" << 7 << QVariant(uint(3840));
        QTest::newRow("a bar not listed") << "11" << 1 << QVariant();
        QTest::newRow("an unknown label") << "99" << 1 << QVariant();
    }

    void barListTimes()
    {
        QFETCH(QString, bar);
        QFETCH(int, beat);
        QFETCH(QVariant, tick);
        const auto grid = ThreeBars();
        // Start inside bar 12, between beats 1 and 2: the start beat is 12/1.
        const mivo::qt::BarListModel model(nullptr, &grid, 2000);
        const QVariant time = model.getTime(bar.toStdString(), beat);
        // Validity is compared first, so an invalid answer is never read as tick 0.
        QCOMPARE(time.isValid(), tick.isValid());
        if (tick.isValid()) {
            QCOMPARE(time.toUInt(), tick.toUInt());
        }
    }

    void barListEdges()
    {
        // A default-constructed model has no grid and no rows, yet still publishes its role names.
        const mivo::qt::BarListModel empty;
        QCOMPARE(empty.rowCount(), 0);
        const QHash<int, QByteArray> roles = empty.roleNames();
        // These names are the ones a QML delegate would use for roles 257 to 259.
        QCOMPARE(roles.value(257), QByteArray("bar"));
        QCOMPARE(roles.value(258), QByteArray("beats"));
        QCOMPARE(roles.value(259), QByteArray("times"));
        // Questions about rows that do not exist get no answer, not tick 0.
        QVERIFY(!empty.getBeats(0).isValid());
        QVERIFY(!empty.getTime("1", 1).isValid());

        const auto grid = ThreeBars();
        const mivo::qt::BarListModel model(nullptr, &grid, 0);
        QVERIFY(!model.getBeats(-1).isValid());
        QVERIFY(!model.getBeats(3).isValid());
        // Only the custom roles answer; DisplayRole gives nothing.
        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
    }

    void markerRowsSortByTick()
    {
        // Items are given as name, location and tick.
        mivo::qt::MarkerListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The input is out of order and two items share tick 1920; the expected order keeps
        // "Verse" before "Verse again", as they were given.
        model.SetItems({ { "Chorus", "9", 3840 }, { "Intro", "1", 0 }, { "Verse", "5", 1920 },
            { "Verse again", "5", 1920 } });
        QCOMPARE(model.rowCount(), 4);
        const QStringList expected { "Intro", "Verse", "Verse again", "Chorus" };
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(model.data(model.index(row), 257).toString(), expected[row]);
        }
        // Role 258 gives the location string.
        QCOMPARE(model.data(model.index(3), 258).toString(), QStringLiteral("9"));
        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
        // Location is not compared.
        QCOMPARE(model.IndexOf({ "Verse again", "", 1920 }), 2);
        // A matching name at the wrong tick is not found.
        QCOMPARE(model.IndexOf({ "Verse", "", 3840 }), -1);
        // An index past the end, or below zero, gives a default item with an empty name and tick 0
        // rather than failing.
        QCOMPARE(model.ItemAt(7).name, std::string());
        QCOMPARE(model.ItemAt(-1).tick, 0);
    }

    // Markers sit at 0, 1920 and 3840, and the expected index is that of the last marker whose
    // tick is at or before the given tick, so 1919 still gives 0 and 1920 gives 1.
    void passedMarker_data()
    {
        QTest::addColumn<int>("tick");
        QTest::addColumn<int>("passed");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1919") << 1919 << 0;
        QTest::newRow("1920") << 1920 << 1;
        QTest::newRow("3839") << 3839 << 1;
        QTest::newRow("3840") << 3840 << 2;
        QTest::newRow("far on") << 1000000 << 2;
    }

    void passedMarker()
    {
        QFETCH(int, tick);
        mivo::qt::MarkerListModel model;
        // With no markers, nothing has been passed.
        QCOMPARE(model.IndexOfPassedMarker(tick), -1);
        model.SetItems({ { "A", "1", 0 }, { "B", "5", 1920 }, { "C", "9", 3840 } });
        QTEST(model.IndexOfPassedMarker(tick), "passed");

        mivo::qt::MarkerListModel late;
        late.SetItems({ { "A", "2", 480 } });
        // A tick before the first marker gives -1 as well, even when markers exist.
        QCOMPARE(late.IndexOfPassedMarker(100), -1);
    }

    void songRows()
    {
        // Songs are given as number, title and attacca state.
        mivo::qt::SongListModel model(
            { { "1", "Overture", 0 }, { "2", "<b>Two</b>", 1 }, { "10", "Ten", 2 } });
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(1), 257).toString(), QStringLiteral("2"));
        // Role 258 turns state 0, 1 and 2 into "plays", "continue" and "x"; any other state, as
        // with 5 below, gives no value.
        QCOMPARE(model.data(model.index(0), 258).toString(), QStringLiteral("plays"));
        QCOMPARE(model.data(model.index(1), 258).toString(), QStringLiteral("continue"));
        QCOMPARE(model.data(model.index(2), 258).toString(), QStringLiteral("x"));
        // The title comes back as given, markup included.
        QCOMPARE(model.data(model.index(1), 259).toString(), QStringLiteral("<b>Two</b>"));
        QVERIFY(!model.data(model.index(0), 260).isValid());
        QCOMPARE(model.IndexOfSong("10"), 2);
        // A song number that is not listed gives 3, which is the row count, not -1.
        QCOMPARE(model.IndexOfSong("3"), 3);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Each call advances song "1" through 1, 2 and back to 0, and each emits dataChanged.
        QCOMPARE(model.CycleAttaccaState("1"), UInt8(1));
        QCOMPARE(model.CycleAttaccaState("1"), UInt8(2));
        QCOMPARE(model.CycleAttaccaState("1"), UInt8(0));
        QCOMPARE(changed.count(), 3);
        // An unknown song number returns 0 and emits nothing.
        QCOMPARE(model.CycleAttaccaState("7"), UInt8(0));
        QCOMPARE(changed.count(), 3);

        // Only the rows whose state differs report a change.
        changed.clear();
        // After the cycle the states are 0, 1 and 2, so only row 2 moves, from 2 to 0, and only
        // its change is reported.
        model.SetAttaccaStates({ 0, 1, 0 });
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<QModelIndex>().row(), 2);

        mivo::qt::SongListModel odd({ { "1", "One", 5 } });
        QVERIFY(!odd.data(odd.index(0), 258).isValid());
    }

    // Each row builds an event from a code, an integer, a float and a version target, and gives
    // the list text expected in the C locale. A tempo factor is shown as a percentage: 0.875 gives
    // 87.5%, 1.25 gives 125% with no trailing zeros, and 0.87654 rounds to 87.65%. A transpose of
    // zero still gets a plus sign. Cut, marker and a caesura for both targets have no text.
    void eventTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("intValue");
        QTest::addColumn<double>("floatValue");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("text");
        QTest::newRow("vamp forever") << int('@') << 0 << 0.0 << 0 << QStringLiteral("\u221E");
        QTest::newRow("vamp 4") << int('@') << 4 << 0.0 << 0 << QStringLiteral("4x");
        QTest::newRow("repeat 3") << int('A') << 3 << 0.0 << 0 << QStringLiteral("3x");
        QTest::newRow("transpose 0") << int('C') << 0 << 0.0 << 0 << QStringLiteral("+0");
        QTest::newRow("transpose 2") << int('C') << 2 << 0.0 << 0 << QStringLiteral("+2");
        QTest::newRow("transpose -2") << int('C') << -2 << 0.0 << 0 << QStringLiteral("-2");
        QTest::newRow("tempo 0.875") << int('D') << 0 << 0.875 << 0 << QStringLiteral("87.5%");
        QTest::newRow("tempo 1.25") << int('D') << 0 << 1.25 << 0 << QStringLiteral("125%");
        QTest::newRow("tempo 0.9") << int('D') << 0 << 0.9 << 0 << QStringLiteral("90%");
        QTest::newRow("tempo 1.17") << int('D') << 0 << 1.17 << 0 << QStringLiteral("117%");
        QTest::newRow("tempo 0.87654") << int('D') << 0 << 0.87654 << 0 << QStringLiteral("87.65%");
        QTest::newRow("caesura both") << int('N') << 0 << 0.0 << 0 << QString();
        QTest::newRow("caesura this product") << int('N') << 0 << 0.0 << 1 << QStringLiteral("B|W Only");
        QTest::newRow("caesura the other") << int('N') << 0 << 0.0 << 2 << QStringLiteral("C|V Only");
        QTest::newRow("cut") << int('B') << 3 << 0.0 << 0 << QString();
        QTest::newRow("marker") << int('E') << 0 << 0.0 << 0 << QString();
    }

    void eventTexts()
    {
        QFETCH(int, code);
        QFETCH(int, intValue);
        QFETCH(double, floatValue);
        QFETCH(int, target);
        // Start, end and the values are set before the item is made, because MakeEventInfoItem
        // copies them from the event.
        const auto event = Event(static_cast<unsigned char>(code));
        event->SetStart(480);
        event->SetEnd(960);
        event->SetIntValue(intValue);
        event->SetFloatValue(floatValue);
        event->SetVersionTarget(target);
        const EventInfoItem item = MakeEventInfoItem(*event);
        QTEST(item.text, "text");
        QCOMPARE(item.code, std::uint8_t(code));
        QCOMPARE(item.start, 480u);
        QCOMPARE(item.end, 960u);
        // The paired flag must follow the event's own answer, not a fixed value for each code.
        QCOMPARE(item.isPaired, event->IsPairedEvent());
    }

    // The list writes its numbers as the desktop's language does, in its digits,
    // decimal sign, signs and percent sign, with a tempo scale's trailing zeros
    // left off whatever the digits; the signs come without the direction marks
    // of a right-to-left language (the window reads "-٣" minus first). The PDF
    // report, a file, keeps writing them the C way.
    void valueTextsFollowTheDesktopLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("intValue");
        QTest::addColumn<double>("floatValue");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reportText");
        QTest::newRow("de tempo 87.5") << "de_DE" << int('D') << 0 << 0.875 << "87,5%"
                                       << "87.5%";
        QTest::newRow("de tempo 50") << "de_DE" << int('D') << 0 << 0.5 << "50%"
                                     << "50%";
        QTest::newRow("de transpose") << "de_DE" << int('C') << 2 << 0.0 << "+2"
                                      << "+2";
        QTest::newRow("ar tempo 87.5")
            << "ar_EG" << int('D') << 0 << 0.875 << "\u0668\u0667\u066B\u0665\u066A"
            << "87.5%";
        QTest::newRow("ar tempo 50") << "ar_EG" << int('D') << 0 << 0.5 << "\u0665\u0660\u066A"
                                     << "50%";
        QTest::newRow("ar tempo 100.1")
            << "ar_EG" << int('D') << 0 << 1.001 << "\u0661\u0660\u0660\u066B\u0661\u066A"
            << "100.1%";
        QTest::newRow("ar tempo 87.654")
            << "ar_EG" << int('D') << 0 << 0.87654 << "\u0668\u0667\u066B\u0666\u0665\u066A"
            << "87.654%";
        QTest::newRow("ar repeat") << "ar_EG" << int('A') << 12 << 0.0 << "\u0661\u0662x"
                                   << "12x";
        QTest::newRow("ar endless vamp") << "ar_EG" << int('@') << 0 << 0.0 << "\u221E"
                                         << "\u221E";
        QTest::newRow("ar transpose up") << "ar_EG" << int('C') << 2 << 0.0 << "+\u0662"
                                         << "+2";
        QTest::newRow("ar transpose down") << "ar_EG" << int('C') << -3 << 0.0 << "-\u0663"
                                           << "-3";
    }

    // The locale is switched only around the two text calls and restored before any QTEST, because
    // a failing QTEST returns at once and would leave every later slot in that locale.
    void valueTextsFollowTheDesktopLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(int, code);
        QFETCH(int, intValue);
        QFETCH(double, floatValue);
        const auto event = Event(static_cast<unsigned char>(code));
        event->SetStart(0);
        event->SetEnd(960);
        event->SetIntValue(intValue);
        event->SetFloatValue(floatValue);
        // A default-constructed QLocale is the current default, here C, set by initTestCase.
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        const QString text = MakeEventInfoItem(*event).text;
        const QString reportText
            = mivo::qt::event_texts::ValueText(*event, mivo::qt::event_texts::Place::Report);
        QLocale::setDefault(previous);
        QTEST(text, "text");
        QTEST(reportText, "reportText");
    }

    // The short text for an OSC message trims the surrounding spaces and reads the part after the
    // name under /mivo/sfx/. Play and stop, in any case, become symbols, fadeto becomes "Fade",
    // and any other command is written with a capital first letter. Arguments after the first
    // space are dropped. An empty command leaves just the space and the name. Without a slash
    // after the name, and for any other address, the trimmed message is shown as it is.
    void oscTexts_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("play") << "/mivo/sfx/door/play" << QStringLiteral("\u25B6 door");
        QTest::newRow("stop") << "  /mivo/sfx/door/STOP  " << QStringLiteral("\u23F9 door");
        QTest::newRow("fade with arguments") << "/mivo/sfx/door/fadeto -10 2" << QStringLiteral("Fade door");
        QTest::newRow("other command") << "/mivo/sfx/door/loop 1" << QStringLiteral("Loop door");
        QTest::newRow("empty command") << "/mivo/sfx/door/" << QStringLiteral(" door");
        QTest::newRow("no second slash") << "/mivo/sfx/door" << QStringLiteral("/mivo/sfx/door");
        QTest::newRow("volume") << "   /mivo/volume -6" << QStringLiteral("Volume Change");
        QTest::newRow("fade to") << "/mivo/fadeto -20 3" << QStringLiteral("Fade To...");
        QTest::newRow("anything else") << " /cue/7/go " << QStringLiteral("/cue/7/go");
    }

    void oscTexts()
    {
        QFETCH(QString, message);
        // The helper is checked on its own first, then through an event carrying the same message,
        // so both paths must give the same text.
        QTEST(OscMessageShortText(message.toStdString()), "text");

        auto cue = Event('S');
        CL::OscProperties properties;
        properties.Message = message.toStdString();
        cue->SetOscProperties(properties);
        QTEST(MakeEventInfoItem(*cue).text, "text");
    }

    void soundEffectTexts()
    {
        // Both codes take their text from the effect's name, which is shown unchanged, markup
        // included.
        for (unsigned char code : { 'Q', 'R' }) {
            auto effect = Event(code);
            CL::SfxProperties properties;
            properties.name = "<img src=x>Thunder";
            effect->SetSfxProperties(properties);
            QCOMPARE(MakeEventInfoItem(*effect).text, QStringLiteral("<img src=x>Thunder"));
        }
    }

    // Items that differ only in the flag, the text or the second number must each compare unequal,
    // and identical items must compare equal.
    void itemsCompareAllFields()
    {
        const EventInfoItem item { 1, 2, 'A', QStringLiteral("3x"), true };
        QVERIFY(item == (EventInfoItem { 1, 2, 'A', QStringLiteral("3x"), true }));
        QVERIFY(!(item == EventInfoItem { 1, 2, 'A', QStringLiteral("3x"), false }));
        QVERIFY(!(item == EventInfoItem { 1, 2, 'A', QStringLiteral("4x"), true }));
        QVERIFY(!(item == EventInfoItem { 1, 3, 'A', QStringLiteral("3x"), true }));
    }
};

// Runs the slots under a QCoreApplication, with no GUI, since the models are checked without a
// view.
QTEST_GUILESS_MAIN(EditListModelsTest)
#include "tst_edit_list_models.moc"
