// The launcher: the start-up check of the show's files against the test web
// service, the download of what is outdated, and the update notice's text.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <filesystem>
#include <memory>

#include <mivo/networking/ShowCredentials.h>

#include "BellwynPlayerFactory.h"
#include "Launcher.h"
#include "NetworkingTestShow.h"
#include "ShowDownloaderController.h"
#include "WebServiceProcess.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using mivo::networking::DownloadPlan;
using mivo::networking::DownloadPlanEntry;
using mivo::qt::Launcher;

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Message windows draw their own title.
bool VisibleWindowTitled(const QString& title)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->property("title").toString() == title) {
            return true;
        }
    }
    return false;
}

DownloadPlanEntry Entry(const std::string& kind, int major = 0, int minor = 0)
{
    DownloadPlanEntry entry;
    entry.kind = kind;
    entry.logMajor = major;
    entry.logMinor = minor;
    return entry;
}

} // namespace

class LauncherTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<QQmlApplicationEngine> engine;

    QString DataFolder() const { return workDir->filePath(QStringLiteral("data/bellwyn")); }
    QString ShowFolder() const { return DataFolder() + QStringLiteral("/demo_show"); }

    // The demo show installed as the current show, naming `base` as its service.
    QByteArray InstallDemoShow(const std::string& base)
    {
        std::filesystem::create_directories(QFile::encodeName(DataFolder()).toStdString());
        std::filesystem::copy(MIVO_DEMO_SHOW_DIR, QFile::encodeName(ShowFolder()).toStdString(),
            std::filesystem::copy_options::recursive);
        WriteFile(DataFolder() + QStringLiteral("/current_show.json"), R"({"folder": "demo_show"})");
        QJsonObject show
            = QJsonDocument::fromJson(ReadFile(ShowFolder() + QStringLiteral("/show.json"))).object();
        show.insert(QStringLiteral("webServiceBase"), QString::fromStdString(base));
        const QByteArray showJson = QJsonDocument(show).toJson();
        WriteFile(ShowFolder() + QStringLiteral("/show.json"), showJson);
        return showJson;
    }

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void init()
    {
        workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(workDir->isValid());
        qputenv("XDG_DATA_HOME", workDir->filePath(QStringLiteral("data")).toLocal8Bit());
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void cleanup()
    {
        engine.reset();
        workDir.reset();
    }

    void updateSummaryNamesWhatWasUpdated_data()
    {
        QTest::addColumn<std::vector<DownloadPlanEntry>>("plan");
        QTest::addColumn<QString>("summary");
        QTest::newRow("log and score")
            << std::vector { Entry("LOG", 3, 2), Entry("SCORE") }
            << QStringLiteral("The event log has been updated to version 3.2 and the "
                              "show files have been repaired or updated to the latest "
                              "version.");
        QTest::newRow("two logs, the last wins") << std::vector { Entry("LOG", 3, 1),
            Entry("LOG", 3, 2) } << QStringLiteral("The event log has been updated to version 3.2.");
        QTest::newRow("lower-case log is a show file")
            << std::vector { Entry("log", 3, 2) }
            << QStringLiteral("The show files have been repaired or updated to the latest version.");
        QTest::newRow("version numbers in decimal")
            << std::vector { Entry("LOG", 10, 0) }
            << QStringLiteral("The event log has been updated to version 10.0.");
        QTest::newRow("nothing") << std::vector<DownloadPlanEntry> {} << QString();
    }

    void updateSummaryNamesWhatWasUpdated()
    {
        QFETCH(std::vector<DownloadPlanEntry>, plan);
        QFETCH(QString, summary);
        QCOMPARE(Launcher::BuildUpdateSummary(plan), summary);
    }

    // A show without a service address opens at once, without a download.
    void showWithoutServiceOpensAtOnce()
    {
        InstallDemoShow("");
        Launcher launcher(engine.get(), std::make_unique<mivo::qt::BellwynPlayerFactory>(), nullptr);
        QVERIFY(launcher.GetShowDownloader() == nullptr);
        QVERIFY(launcher.GetMainController() != nullptr);
        QVERIFY(launcher.GetUpdateSummary().isEmpty());
        QVERIFY(!VisibleWindowTitled(QStringLiteral("Files Were Updated")));
    }

    // An unreachable service does not block the start either.
    void unreachableServiceOpensTheLocalShow()
    {
        InstallDemoShow("http://127.0.0.1:9");
        Launcher launcher(engine.get(), std::make_unique<mivo::qt::BellwynPlayerFactory>(), nullptr);
        QVERIFY(launcher.GetShowDownloader() == nullptr);
        QVERIFY(launcher.GetMainController() != nullptr);
    }

    // One song file is outdated: it is downloaded, then the show opens.
    void outdatedFileIsDownloadedAndTheShowOpens()
    {
        WebServiceProcess service;
        const QByteArray song = ReadFile(QStringLiteral(MIVO_DEMO_SHOW_DIR "/songs/1.mid"));
        QVERIFY(!song.isEmpty());
        service.AddShowFile("lantern-street-demo", "1.mid", song);
        QVERIFY2(service.StartWithToken(networking_test::kToken), service.Output().constData());
        const QByteArray showJson = InstallDemoShow(service.BaseAddress());
        service.AddShowFile("lantern-street-demo", "show.json", showJson);
        mivo::networking::ShowCredentials::WriteToken(ShowFolder().toStdString(), networking_test::kToken);
        const QString localSong = ShowFolder() + QStringLiteral("/songs/1.mid");
        QVERIFY(WriteFile(localSong, song.left(song.size() / 2)));

        Launcher launcher(engine.get(), std::make_unique<mivo::qt::BellwynPlayerFactory>(), nullptr);
        QVERIFY(launcher.GetShowDownloader() != nullptr);
        QVERIFY(launcher.GetMainController() == nullptr);
        QCOMPARE(launcher.GetUpdateSummary(),
            QStringLiteral("The show files have been repaired or updated to the latest version."));
        QTRY_VERIFY_WITH_TIMEOUT(launcher.GetMainController() != nullptr, 60000);
        QVERIFY(launcher.GetShowDownloader() == nullptr);
        QCOMPARE(ReadFile(localSong), song);
        QTRY_VERIFY(VisibleWindowTitled(QStringLiteral("Files Were Updated")));
        QVERIFY(service.Output().indexOf(networking_test::kToken) == -1);
    }
};

QTEST_MAIN(LauncherTest)
#include "tst_launcher.moc"
