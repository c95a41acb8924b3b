/*
 * Qt tests of the General MIDI name tables that the instrument pickers use. They check that the
 * instruments map each name to one of the programs 0–127, each program once, in name order, and
 * that the drum kits come in a fixed order with their programs.
 */
#include "GeneralMidiTables.h"

#include <QtTest>

#include <set>

using mivo::qt::GeneralMidiDrumKits;
using mivo::qt::GeneralMidiInstruments;

// The instrument pickers' choices, in the order the pickers list them.
class GeneralMidiTablesTest : public QObject {
    Q_OBJECT
private slots:
    void instrumentsAreTheProgramsZeroTo127EachOnce()
    {
        const auto instruments = GeneralMidiInstruments();
        // 128 entries together with 128 distinct programs mean each program appears once; the
        // lowest and highest pin the range to 0–127.
        QCOMPARE(instruments.size(), std::size_t(128));
        std::set<int> programs;
        for (const auto& [name, program] : instruments) {
            programs.insert(program);
        }
        QCOMPARE(programs.size(), std::size_t(128));
        QCOMPARE(*programs.begin(), 0);
        QCOMPARE(*programs.rbegin(), 127);
    }

    void instrumentsAreListedByName()
    {
        const auto instruments = GeneralMidiInstruments();
        auto it = instruments.begin();
        QCOMPARE(it++->first, QString("Accordion"));
        QCOMPARE(it++->first, QString("Acoustic Bass"));
        QCOMPARE(it->first, QString("Acoustic Grand Piano"));
        QCOMPARE(instruments.rbegin()->first, QString("Xylophone"));
        // Code-unit order: upper-case "X" of "FX" before lower-case "i".
        QVERIFY(instruments.find("FX 8 (Sci-Fi)")->second == 103);
        QVERIFY(std::distance(instruments.begin(), instruments.find("FX 8 (Sci-Fi)"))
            < std::distance(instruments.begin(), instruments.find("Fiddle")));
    }

    void programNumbersFollowTheFamilies_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("program");
        // These rows check the first entry, the last entry and entries at family edges, not every
        // entry.
        QTest::newRow("first") << "Acoustic Grand Piano" << 0;
        QTest::newRow("last of a family") << "Dulcimer" << 15;
        QTest::newRow("choir") << "Choir Aahs" << 52;
        QTest::newRow("lead") << "Lead 8 (Bass + Lead)" << 87;
        QTest::newRow("last") << "Gunshot" << 127;
    }

    void programNumbersFollowTheFamilies()
    {
        QFETCH(QString, name);
        QFETCH(int, program);
        const auto instruments = GeneralMidiInstruments();
        // Checking the name first makes a missing name fail here, before at() is reached.
        QVERIFY(instruments.count(name));
        QCOMPARE(instruments.at(name), program);
    }

    void drumKitsInPickerOrder()
    {
        // Sorted by name, so "808/909" with its leading digit comes first and "Standard Drums"
        // comes before "Standard Drums 2".
        const QList<QPair<QString, int>> expected = {
            { "808/909 Drums", 25 },
            { "Brush Drums", 40 },
            { "Dance Drums", 26 },
            { "Electronic Drums", 24 },
            { "Jazz Drums", 32 },
            { "Orchestral Percussion", 48 },
            { "Power Drums", 16 },
            { "Room Drums", 8 },
            { "SFX Kit", 56 },
            { "Standard Drums", 0 },
            { "Standard Drums 2", 1 },
        };
        QList<QPair<QString, int>> kits;
        for (const auto& [name, program] : GeneralMidiDrumKits()) {
            kits.append({ name, program });
        }
        QCOMPARE(kits, expected);
    }
};

QTEST_GUILESS_MAIN(GeneralMidiTablesTest)
#include "tst_general_midi_tables.moc"
