/*
 * Tests OscSettings against files written straight into temporary folders: defaults, reading a
 * JSON file over values already set, a disk failure reported as kit::ReadError, writing that
 * creates folders and round-trips, listen-address parsing, and delivery through queued signals.
 * WriteFile puts raw bytes under OscSettings::kFileName, so each read test controls the exact
 * content, and ReadJson checks what Write produced without going through Read. The disk-failure
 * test needs the file-system fault library preloaded and skips otherwise.
 */
#include "FileSystemFaults.h"
#include "osc_settings.h"

#include <kit/Exceptions.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using mivo::osc::OscSettings;

namespace {

// Aborts the whole run through qFatal on an open failure or a short write, so no test goes on with
// a partly written file. Returns the path as a std::string because Read and Write take
// std::string.
std::string WriteFile(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QString::fromLatin1(OscSettings::kFileName));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write the test file");
    }
    return path.toStdString();
}

// A file that cannot be opened gives an empty object, so later field checks fail as mismatches
// instead of crashing; content that is not JSON also yields an empty object.
QJsonObject ReadJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Carries settings through a queued connection, as the main controller's signals do.
class Carrier : public QObject {
    Q_OBJECT
signals:
    // The settings travel by value, so a queued connection must copy them, which needs the
    // metatype registered by OscSettings::RegisterMetaType.
    void settingsChanged(mivo::osc::OscSettings settings);
};

} // namespace

class TestOscSettings : public QObject {
    Q_OBJECT

private slots:
    // A default-built object has OSC off, port 55037 and an empty address, which GetListenAddress
    // turns into QHostAddress::Any; the two-argument constructor also leaves the address empty.
    void defaultsAreOptIn()
    {
        const OscSettings settings;
        QCOMPARE(settings.oscEnabled, false);
        QCOMPARE(settings.oscListenPort, 55037);
        QCOMPARE(settings.GetListenAddress(), QHostAddress(QHostAddress::Any));
        const OscSettings given(true, 9000);
        QCOMPARE(given.oscEnabled, true);
        QCOMPARE(given.oscListenPort, 9000);
        QVERIFY(given.oscListenAddress.isEmpty());
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("address");
        // Starting from (true, 1234, "10.0.0.1").
        QTest::newRow("full") << QByteArray(R"({"version":"1.0","oscEnabled":false,"oscListenPort":9000})")
                              << false << 9000 << QString();
        // A file accepted by version resets fields it lacks to false, 0 and empty instead of
        // keeping the old values.
        QTest::newRow("version alone") << QByteArray(R"({"version":"1.0"})") << false << 0 << QString();
        QTest::newRow("other version") << QByteArray(R"({"version":"1.1","oscListenPort":9000})") << true
                                       << 1234 << QStringLiteral("10.0.0.1");
        QTest::newRow("no version") << QByteArray(R"({"oscEnabled":false})") << true << 1234
                                    << QStringLiteral("10.0.0.1");
        // The version must be the string "1.0"; the number 1.0 fails that test and the whole file
        // is ignored.
        QTest::newRow("version as number") << QByteArray(R"({"version":1.0,"oscEnabled":false})") << true
                                           << 1234 << QStringLiteral("10.0.0.1");
        QTest::newRow("not json") << QByteArray("oscEnabled=false") << true << 1234
                                  << QStringLiteral("10.0.0.1");
        // Fields of the wrong JSON type read as false, 0 and empty; the string "9000" does not
        // become a port.
        QTest::newRow("wrong types") << QByteArray(
            R"({"version":"1.0","oscEnabled":"yes","oscListenPort":"9000","oscListenAddress":5})")
                                     << false << 0 << QString();
        // A port with a fraction, such as 9000.5, reads as 0 instead of being rounded or
        // truncated.
        QTest::newRow("fraction port")
            << QByteArray(R"({"version":"1.0","oscEnabled":true,"oscListenPort":9000.5})") << true << 0
            << QString();
        // Read does no range check: 70000 is kept although no UDP port is that large.
        QTest::newRow("port out of range kept as read")
            << QByteArray(R"({"version":"1.0","oscEnabled":true,"oscListenPort":70000})") << true << 70000
            << QString();
        QTest::newRow("listen address") << QByteArray(
            R"({"version":"1.0","oscEnabled":true,"oscListenPort":1,"oscListenAddress":"127.0.0.1"})")
                                        << true << 1 << QStringLiteral("127.0.0.1");
    }

    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, enabled);
        QFETCH(int, port);
        QFETCH(QString, address);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Non-default starting values let each row tell a kept value from a reset one.
        OscSettings settings(true, 1234, QStringLiteral("10.0.0.1"));
        settings.Read(WriteFile(dir, content));
        QCOMPARE(settings.oscEnabled, enabled);
        QCOMPARE(settings.oscListenPort, port);
        QCOMPARE(settings.oscListenAddress, address);
    }

    // A missing path is passed over without a warning; a folder under the same kind of name logs
    // "is not a regular file". ignoreMessage both hides that warning and fails the test if it
    // never appears. Both cases keep the values.
    void aFileNotThereOrNotAFileKeepsTheValues()
    {
        QTemporaryDir dir;
        OscSettings settings(true, 4321);
        settings.Read(dir.filePath(QStringLiteral("absent.mivo")).toStdString());
        QCOMPARE(settings, OscSettings(true, 4321));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.mivo")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not a regular file")));
        settings.Read(dir.filePath(QStringLiteral("folder.mivo")).toStdString());
        QCOMPARE(settings, OscSettings(true, 4321));
    }

    // A disk that fails to read the file (the fault library, preloaded): no
    // damage, and no settings to go by; the caller hears why.
    void aFileTheDiskFailsToReadIsSaidWithTheSystemsReason()
    {
        if (!fs_faults::Loaded()) {
            QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
        }
        QTemporaryDir dir;
        const std::string path
            = WriteFile(dir, R"({"version":"1.0","oscEnabled":false,"oscListenPort":9000})");
        // Calls FailReadsOf with an empty name on every way out of this test, including the early
        // return of a failed QCOMPARE, so later tests read files normally.
        auto healed = qScopeGuard([] { fs_faults::FailReadsOf(""); });
        // The loop runs the same check twice, giving the fault library 0 and then 20 as the
        // readable count. Each pass expects a ReadError that names the path and the system text
        // for EIO, and settings left at (true, 4321).
        for (const long long readable : { 0LL, 20LL }) {
            fs_faults::FailReadsOf(OscSettings::kFileName, readable);
            OscSettings settings(true, 4321);
            try {
                settings.Read(path);
                QFAIL("a failed read was taken for the file");
            } catch (const kit::ReadError& error) {
                QCOMPARE(QString::fromUtf8(error.what()),
                    QStringLiteral("The OSC settings file \"%1\" could not be read: %2.")
                        .arg(QString::fromStdString(path), QString::fromLocal8Bit(std::strerror(EIO))));
            }
            QCOMPARE(settings, OscSettings(true, 4321));
        }
    }

    // Neither "new" nor "data" exists yet, so Write must create both folders. The defaults come
    // back as version "1.0", false, 55037 and an empty address.
    void writeCreatesTheFolderAndRoundTrips()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new/data/osc_settings.mivo"));
        OscSettings().Write(path.toStdString());

        const QJsonObject written = ReadJson(path);
        QCOMPARE(written.value(QStringLiteral("version")).toString(), QStringLiteral("1.0"));
        QCOMPARE(written.value(QStringLiteral("oscEnabled")), QJsonValue(false));
        QCOMPARE(written.value(QStringLiteral("oscListenPort")), QJsonValue(55037));
        QCOMPARE(written.value(QStringLiteral("oscListenAddress")), QJsonValue(QString()));

        // "::1" read back gives QHostAddress::LocalHostIPv6, so the round trip keeps an IPv6
        // address intact.
        const OscSettings changed(true, 9001, QStringLiteral("::1"));
        changed.Write(path.toStdString());
        OscSettings read;
        read.Read(path.toStdString());
        QCOMPARE(read, changed);
        QCOMPARE(read.GetListenAddress(), QHostAddress(QHostAddress::LocalHostIPv6));

        // Written through a temporary file: nothing else is left in the folder.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("new/data"))).entryList(QDir::Files),
            QStringList({ QStringLiteral("osc_settings.mivo") }));
    }

    // A regular file named "file" sits where a folder would have to be created, so Write cannot
    // make the path. It must return without throwing, because an exception would fail this test,
    // and it must leave no file behind.
    void writeWhereNoFolderCanBeMadeDoesNotThrow()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("file"));
        WriteFile(dir, "x");
        QVERIFY(QFile::rename(dir.filePath(QString::fromLatin1(OscSettings::kFileName)), blocker));
        const QString path = blocker + QStringLiteral("/osc_settings.mivo");
        OscSettings().Write(path.toStdString());
        QVERIFY(!QFile::exists(path));
    }

    void listenAddressThatIsNoAddressIsNull()
    {
        QVERIFY(OscSettings(true, 1, QStringLiteral("not an address")).GetListenAddress().isNull());
        QCOMPARE(OscSettings(true, 1, QStringLiteral(" 127.0.0.1 ")).GetListenAddress(),
            QHostAddress(QHostAddress::LocalHost));
    }

    // Registration must happen before the queued emit; the check on the name "osc::OscSettings"
    // shows it took effect. QTRY_COMPARE runs the event loop until the queued slot has copied the
    // settings.
    void travelsThroughQueuedSignals()
    {
        OscSettings::RegisterMetaType();
        QVERIFY(QMetaType::fromName("osc::OscSettings").isValid());
        Carrier carrier;
        OscSettings received;
        connect(
            &carrier, &Carrier::settingsChanged, this, [&](const OscSettings& s) { received = s; },
            Qt::QueuedConnection);
        emit carrier.settingsChanged(OscSettings(true, 7000));
        QTRY_COMPARE(received, OscSettings(true, 7000));
    }
};

// QTEST_GUILESS_MAIN gives a QCoreApplication, which is enough because queued signals need only an
// event loop.
QTEST_GUILESS_MAIN(TestOscSettings)
#include "tst_osc_settings.moc"
