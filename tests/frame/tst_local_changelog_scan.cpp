// The show folder's versions read on the scan's own thread: what it lists and
// finds damaged, and that a scan started again or let go leaves nothing of the
// earlier one behind.
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/Marker.h>

#include "LocalChangelogScan.h"

using mivo::qt::ChangelogListEntry;
using mivo::qt::LocalChangelogScan;
namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A version of `markers` markers in one song.
void WriteVersion(const fs::path& path, std::uint16_t minor, int markers)
{
    CL::ChangeLog changelog;
    changelog.SetVersion(cmn::MIVOVersion(1, minor));
    changelog.SetModificationTime(1000);
    for (int i = 0; i < markers; ++i) {
        changelog.GetOrAddSongLog("1").Add(
            std::make_unique<CL::Marker>(static_cast<std::uint32_t>(i), "M" + std::to_string(i), "Verse"));
    }
    changelog.WriteToFile(path.string());
}

} // namespace

class LocalChangelogScanTest : public QObject {
    Q_OBJECT

private slots:
    // Every file listed once, with its header or why it cannot be read; the
    // file damaged after its header marked once read through; then Finished.
    void listsEveryFileThenMarksTheDamaged()
    {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        WriteVersion(folder / "S-1.1.logdata", 1, 10);
        WriteText(folder / "S-1.2.logdata", "not a changelog");
        WriteText(folder / "S-1.3.logdata",
            R"({"dataVersion": 1, "version": {"major": 1, "minor": 3}, "modified": 5, "songs": [{"events": []}]})");
        WriteText(folder / "notes.txt", "x");

        LocalChangelogScan scan;
        std::vector<ChangelogListEntry> listed;
        QStringList damaged;
        int finished = 0;
        connect(&scan, &LocalChangelogScan::Listed, this,
            [&listed](std::vector<ChangelogListEntry> entries) { listed = std::move(entries); });
        connect(&scan, &LocalChangelogScan::Damaged, this,
            [&damaged](const QString& fileName, const QString&) { damaged << fileName; });
        connect(&scan, &LocalChangelogScan::Finished, this, [&finished] { ++finished; });
        scan.Start(folder.string());
        QTRY_COMPARE(finished, 1);
        QCOMPARE(listed.size(), std::size_t { 3 });
        for (const ChangelogListEntry& entry : listed) {
            QCOMPARE(entry.problem.empty(), entry.fileName != "S-1.2.logdata");
        }
        QCOMPARE(damaged, QStringList({ QStringLiteral("S-1.3.logdata") }));
    }

    // Started again and again: after the last start only its list and end
    // arrive (an earlier scan may have listed while the window waited).
    void aScanStartedAgainLeavesNothingOfTheEarlierOne()
    {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        for (std::uint16_t minor = 0; minor < 8; ++minor) {
            WriteVersion(folder / ("S-1." + std::to_string(minor) + ".logdata"), minor, 20000);
        }
        LocalChangelogScan scan;
        int listed = 0;
        int finished = 0;
        connect(&scan, &LocalChangelogScan::Listed, this,
            [&listed](std::vector<ChangelogListEntry>) { ++listed; });
        connect(&scan, &LocalChangelogScan::Finished, this, [&finished] { ++finished; });
        for (int i = 0; i < 10; ++i) {
            scan.Start(folder.string());
            QTest::qWait(i % 3);
        }
        listed = 0;
        finished = 0;
        scan.Start(folder.string());
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 30000);
        QTest::qWait(50);
        QCOMPARE(listed, 1);
        QCOMPARE(finished, 1);
    }

    // Let go while it reads a large file through: it stops, and nothing of it
    // arrives afterwards.
    void aScanLetGoWhileReadingStops()
    {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        // No "modified": the header read reads the file to its end.
        std::string text = R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, "x": [)";
        for (int i = 0; i < 4'000'000; ++i) {
            text += "1,";
        }
        WriteText(folder / "S-1.0.logdata", text + "1]}");
        int arrived = 0;
        {
            auto scan = std::make_unique<LocalChangelogScan>();
            connect(scan.get(), &LocalChangelogScan::Listed, this,
                [&arrived](std::vector<ChangelogListEntry>) { ++arrived; });
            connect(scan.get(), &LocalChangelogScan::Finished, this, [&arrived] { ++arrived; });
            scan->Start(folder.string());
            scan->Stop();
            QCoreApplication::processEvents();
            scan->Start(folder.string());
        }
        QTest::qWait(50);
        QCOMPARE(arrived, 0);
    }
};

QTEST_GUILESS_MAIN(LocalChangelogScanTest)
#include "tst_local_changelog_scan.moc"
