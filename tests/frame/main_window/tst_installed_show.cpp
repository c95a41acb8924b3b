#include "InstalledShow.h"

#include <kit/Exceptions.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>

using mivo::InstalledShow;
namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace

// Which show is installed: "current_show.json" in the data folder, and the demo
// show installed when there is none, never over anything that exists.
class InstalledShowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        data = fs::path(dir->path().toStdString()) / "bellwyn";
        fs::create_directories(data);
    }

    void noShowInstalledInstallsTheDemoShow()
    {
        QCOMPARE(InstalledShow::ReadCurrentShowFolderName(data), std::string());
        const auto package = InstalledShow::Locate(data);
        QCOMPARE(InstalledShow::ReadCurrentShowFolderName(data), std::string("demo_show"));
        QVERIFY(fs::exists(data / "demo_show" / "show.json"));
        QVERIFY(!fs::exists(data / "demo_show.partial"));
        QCOMPARE(package.showFolder, (data / "demo_show").string());
        QVERIFY(!package.showName.empty());
    }

    void anExistingDemoFolderIsNeverOverwritten()
    {
        fs::create_directories(data / "demo_show");
        WriteText(data / "demo_show" / "show.json", "mine");
        WriteText(data / "demo_show" / "notes.txt", "keep me");
        QCOMPARE(
            InstalledShow::InstallDemoShow(data, InstalledShow::DemoShowSource()), std::string("demo_show"));
        std::ifstream in(data / "demo_show" / "show.json");
        std::string text;
        in >> text;
        QCOMPARE(text, std::string("mine"));
        QVERIFY(fs::exists(data / "demo_show" / "notes.txt"));
    }

    void aFolderInTheWayWithoutAShowIsAnError()
    {
        fs::create_directories(data / "demo_show");
        QVERIFY_THROWS_EXCEPTION(
            kit::IoError, InstalledShow::InstallDemoShow(data, InstalledShow::DemoShowSource()));
        QVERIFY(!fs::exists(data / InstalledShow::kCurrentShowFileName));
    }

    void noDemoShowToInstallIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(kit::IoError, InstalledShow::InstallDemoShow(data, data / "nowhere"));
        QVERIFY(!fs::exists(data / "demo_show"));
    }

    void theNamedShowIsOpened()
    {
        fs::copy(InstalledShow::DemoShowSource(), data / "My Show", fs::copy_options::recursive);
        InstalledShow::WriteCurrentShow(data, "My Show");
        QCOMPARE(InstalledShow::Locate(data).showFolder, (data / "My Show").string());
        QVERIFY(!fs::exists(data / "demo_show"));
    }

    void onlyASingleFolderNameIsAccepted_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("parent folder") << QByteArray(R"({"folder": ".."})");
        QTest::newRow("path up and out") << QByteArray(R"({"folder": "../other"})");
        QTest::newRow("absolute path") << QByteArray(R"({"folder": "/etc"})");
        QTest::newRow("nested folder") << QByteArray(R"({"folder": "a/b"})");
        QTest::newRow("backslash") << QByteArray(R"({"folder": "a\\b"})");
        QTest::newRow("current folder") << QByteArray(R"({"folder": "."})");
        QTest::newRow("empty name") << QByteArray(R"({"folder": ""})");
        QTest::newRow("not text") << QByteArray(R"({"folder": 3})");
        QTest::newRow("no folder") << QByteArray(R"({"name": "x"})");
        QTest::newRow("not JSON") << QByteArray("folder=x");
        QTest::newRow("NUL inside") << QByteArray("{\"folder\": \"a\\u0000b\"}");
    }

    void onlyASingleFolderNameIsAccepted()
    {
        QFETCH(QByteArray, content);
        WriteText(data / InstalledShow::kCurrentShowFileName, content.toStdString());
        QVERIFY_THROWS_EXCEPTION(kit::IoError, InstalledShow::ReadCurrentShowFolderName(data));
        // A broken choice is not mended by installing the demo show over it.
        QVERIFY_THROWS_EXCEPTION(kit::IoError, InstalledShow::Locate(data));
        QVERIFY(!fs::exists(data / "demo_show"));
    }

    void writingRefusesAnythingButAFolderName()
    {
        QVERIFY_THROWS_EXCEPTION(kit::IoError, InstalledShow::WriteCurrentShow(data, "../x"));
        QVERIFY(!fs::exists(data / InstalledShow::kCurrentShowFileName));
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
    fs::path data;
};

QTEST_GUILESS_MAIN(InstalledShowTest)
#include "tst_installed_show.moc"
