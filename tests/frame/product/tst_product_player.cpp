/*
 * Runs BellwynPlayerFactory's player on copies of a generated demo show in a temporary folder. It
 * checks that the player lists its songs, that it creates the product's data folder, and that
 * damaged or missing shows make createInterface throw. It also checks how a damaged changelog is
 * treated. init gives each test its own work folder and points XDG_DATA_HOME at a not-yet-existing
 * "data" folder inside it. CopyDemoShow and WriteFile prepare or damage a show before the player
 * is built.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <exception>
#include <filesystem>

#include "BellwynPlayerFactory.h"
#include "mivo_player_core/Interface.h"
#include <kit/Exceptions.h>

using mivo::qt::BellwynPlayerFactory;

namespace {

// The generated demo show; MIVO_DEMO_SHOW_DIR in the environment overrides the build's copy.
QString DemoShowFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("MIVO_DEMO_SHOW_DIR");
    // An empty or unset variable falls back to the folder compiled into the build.
    return fromEnvironment.isEmpty() ? QStringLiteral(MIVO_DEMO_SHOW_DIR) : fromEnvironment;
}

bool CopyDemoShow(const QString& target)
{
    const QString demo = DemoShowFolder();
    // Checking for show.json first turns a missing demo into a warning and a false result. The
    // caller's QVERIFY then fails with that message instead of an exception from the copy.
    if (!QFile::exists(demo + QStringLiteral("/show.json"))) {
        qWarning("No demo show in %s", qPrintable(demo));
        return false;
    }
    // Copies the whole folder tree. std::filesystem::copy throws filesystem_error if the copy
    // fails.
    std::filesystem::copy(QFile::encodeName(demo).toStdString(), QFile::encodeName(target).toStdString(),
        std::filesystem::copy_options::recursive);
    return true;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written. WriteOnly truncates an existing
    // file, so this replaces its content.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The product's player on a real show. The show is copied first: the player may
// write its changelog into the show folder.
class ProductPlayerTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(workDir->isValid());
        // The "data" folder is not created here. The player test expects the player to create
        // data/bellwyn itself.
        qputenv("XDG_DATA_HOME", workDir->filePath(QStringLiteral("data")).toLocal8Bit());
    }

    void playerOnTheDemoShowKnowsItsSongs()
    {
        const QString show = workDir->filePath(QStringLiteral("show"));
        QVERIFY(CopyDemoShow(show));

        BellwynPlayerFactory product;
        // No OSC callback is given. The unique_ptr the factory returns is converted to a
        // shared_ptr.
        std::shared_ptr<Interface> player = product.createInterface(show, nullptr);
        QVERIFY(player != nullptr);
        const auto songs = player->GetSongNamesBySongNumber();
        QVERIFY(!songs.empty());
        for (const auto& [number, title] : songs) {
            QVERIFY(!number.empty());
            // On failure, the song number is printed to show which song has no title.
            QVERIFY2(!title.empty(), number.c_str());
        }
        // The player keeps its own files in the product's data folder.
        QVERIFY(QDir(workDir->filePath(QStringLiteral("data/bellwyn"))).exists());
        // The player is shut down explicitly before the test ends.
        player->Shutdown();
    }

    // Each row names one way the show folder is damaged. The test body prepares the folder by
    // matching that name.
    void brokenShowFolderThrows_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing folder") << QStringLiteral("missing folder");
        QTest::newRow("empty folder") << QStringLiteral("empty folder");
        QTest::newRow("show file is not JSON") << QStringLiteral("show file is not JSON");
        QTest::newRow("a song file is missing") << QStringLiteral("a song file is missing");
    }

    void brokenShowFolderThrows()
    {
        QFETCH(QString, damage);
        const QString show = workDir->filePath(QStringLiteral("broken"));
        // "missing folder" creates nothing, "empty folder" creates only the folder, and every
        // other row starts from a full copy of the demo.
        if (damage == QStringLiteral("empty folder")) {
            QVERIFY(QDir().mkpath(show));
        } else if (damage != QStringLiteral("missing folder")) {
            QVERIFY(CopyDemoShow(show));
        }
        if (damage == QStringLiteral("show file is not JSON")) {
            // A truncated JSON text that cannot be parsed.
            QVERIFY(WriteFile(show + QStringLiteral("/show.json"), "{ \"songs\": ["));
        } else if (damage == QStringLiteral("a song file is missing")) {
            const QStringList songs
                = QDir(show + QStringLiteral("/songs")).entryList({ QStringLiteral("*.mid") });
            QVERIFY(!songs.isEmpty());
            // Removes the last of the listed .mid files, so show.json names a song file that is
            // gone.
            QVERIFY(QFile::remove(show + QStringLiteral("/songs/") + songs.last()));
        }

        BellwynPlayerFactory product;
        // Only some std::exception is required here; the exact type is checked only for the
        // missing folder.
        QVERIFY_THROWS_EXCEPTION(std::exception, product.createInterface(show, nullptr));
    }

    void playerFailureReachesTheCallerUnchanged()
    {
        BellwynPlayerFactory product;
        // A missing show folder must surface as kit::IoError itself, not rewrapped into another
        // exception type.
        QVERIFY_THROWS_EXCEPTION(
            kit::IoError, product.createInterface(workDir->filePath(QStringLiteral("no show")), nullptr));
    }

    // A damaged newest changelog is passed over for the one before it.
    void damagedNewestChangelogIsPassedOver()
    {
        const QString show = workDir->filePath(QStringLiteral("show"));
        QVERIFY(CopyDemoShow(show));
        // A file that is not a changelog, given a version number above the demo's own changelog.
        QVERIFY(WriteFile(show + QStringLiteral("/demo-99.0.logdata"), "not a changelog"));

        BellwynPlayerFactory product;
        std::shared_ptr<Interface> player = product.createInterface(show, nullptr);
        // The damaged file still counts as the single unread changelog.
        QCOMPARE(player->GetUnreadChangeLogs().size(), std::size_t { 1 });
        QCOMPARE(player->GetUnreadChangeLogs().front().fileName, std::string("demo-99.0.logdata"));
        // The player still does not take the damaged file as its changelog.
        QVERIFY(player->GetChangelogFilename() != "demo-99.0.logdata");
        player->Shutdown();
    }

private:
    // Owned per test function and replaced in init.
    std::unique_ptr<QTemporaryDir> workDir;
};

QTEST_GUILESS_MAIN(ProductPlayerTest)
#include "tst_product_player.moc"
