// The output-path window's controller, model and device file, on the real window
// offscreen, with the machine's devices stood in for.
#include <QFile>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

#include "OutputPathsManagerController.h"

#include <mivo_core/Directories.h>
#include <sfx/DeviceControlWin32.h>

// Links the QML plugins in statically, so the engine can build the real output-path window from
// the "qrc:/qt/qml" import path that initTestCase adds.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using mivo::audio::AudioDevice;
using mivo::audio::DeviceControlWin32;
using mivo::qt::OutputPathsManagerController;
using mivo::qt::OutputPathsModel;
using PathMap = std::map<std::string, CL::OutputPath>;

// Lets QTest::addColumn and QFETCH carry a list of existing path names as a data-driven column in
// uniqueNames.
Q_DECLARE_METATYPE(std::vector<std::string>)

class OutputPathsTest : public QObject {
    Q_OBJECT

private:
    // One temporary folder for the whole test case, set as the show directory once. Every device
    // file a controller reads or writes lands here and goes when the test object is destroyed.
    QTemporaryDir showFolder;
    std::unique_ptr<QQmlEngine> engine;

    // The tests read back what the controller saves, so this name must be the one the controller
    // itself uses inside the show directory.
    std::string DeviceFile() const
    {
        return (showFolder.path() + QStringLiteral("/outputpathdevices.json")).toStdString();
    }

    void WriteDeviceFile(const QByteArray& content) const
    {
        QFile file(QString::fromStdString(DeviceFile()));
        // Truncate makes a shorter content fully replace a longer one left by an earlier row of
        // the same data-driven test.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QByteArray ReadDeviceFile() const
    {
        QFile file(QString::fromStdString(DeviceFile()));
        // An absent file reads as an empty array, so one call serves both for "nothing was saved"
        // and for comparing saved bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Builds a controller from the show's paths with no parent; its constructor loads the device
    // file and creates the window through the shared engine. A window that fails to load is only
    // logged here, and the test goes on.
    std::unique_ptr<OutputPathsManagerController> Make(const PathMap& paths)
    {
        auto controller = std::make_unique<OutputPathsManagerController>(paths, engine.get(), nullptr);
        if (controller->GetQmlObject() == nullptr) {
            qWarning("the output-path window was not created");
        }
        return controller;
    }

    // Ids follow the position in `names`, with no device. For example, {"Pit", "Stage"} gives id0
    // → "Pit" and id1 → "Stage", each with an empty device id.
    static PathMap Named(const std::vector<std::string>& names)
    {
        PathMap paths;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string id = "id" + std::to_string(i);
            paths.emplace(id, CL::OutputPath(id, names[i], ""));
        }
        return paths;
    }

private slots:
    // Runs once before all tests. The lister stands in two fixed devices, so device names and ids
    // resolve the same on any machine; for example, "plughw:CARD=PCH,DEV=3" resolves to "HDA Intel
    // PCH, HDMI 0".
    void initTestCase()
    {
        QVERIFY(showFolder.isValid());
        directories.SetShowDirectory(showFolder.path().toStdString());
        DeviceControlWin32::SetDeviceLister([] {
            return std::vector<AudioDevice> { { "USB Audio, USB Audio", "plughw:CARD=USB,DEV=0" },
                { "HDA Intel PCH, HDMI 0", "plughw:CARD=PCH,DEV=3" } };
        });
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    // Runs after each test. Removing the device file makes every test start with none. Flushing
    // DeferredDelete runs the deleteLater calls queued during the test now, because no event loop
    // runs between test functions.
    void cleanup()
    {
        QFile::remove(QString::fromStdString(DeviceFile()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase()
    {
        DeviceControlWin32::SetDeviceLister(nullptr);
        engine.reset();
    }

    // Rows trace how a requested name is made unique. A name counts only if it equals the request
    // or is the request plus one whitespace character and digits. The result is the request plus
    // one more than the highest number found, with the bare name counting as 1.
    void uniqueNames_data()
    {
        QTest::addColumn<std::vector<std::string>>("existing");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("expected");
        using V = std::vector<std::string>;
        QTest::newRow("free") << V {} << "Pit"
                              << "Pit";
        QTest::newRow("taken") << V { "Pit" } << "Pit"
                               << "Pit 2";
        QTest::newRow("taken and 3") << V { "Pit", "Pit 3" } << "Pit"
                                     << "Pit 4";
        QTest::newRow("3 and taken") << V { "Pit 3", "Pit" } << "Pit"
                                     << "Pit 4";
        // Here the bare name is free, yet a numbered one alone is enough to move on to the next
        // number.
        QTest::newRow("only 2") << V { "Pit 2" } << "Pit"
                                << "Pit 3";
        QTest::newRow("longer name") << V { "Pitch" } << "Pit"
                                     << "Pit";
        // A single whitespace character of any kind, a tab included, separates name and number;
        // two blanks or trailing letters do not match at all.
        QTest::newRow("tab before the number") << V { "Pit\t5" } << "Pit"
                                               << "Pit 6";
        QTest::newRow("two blanks") << V { "Pit  5" } << "Pit"
                                    << "Pit";
        QTest::newRow("letters after") << V { "Pit 5a" } << "Pit"
                                       << "Pit";
        // The request is matched literally: "." does not match "x", and "(" is an ordinary
        // character.
        QTest::newRow("full stop is literal") << V { "AxB", "AxB 4" } << "A.B"
                                              << "A.B";
        QTest::newRow("parenthesis is literal") << V { "(x", "(x 2" } << "(x"
                                                << "(x 3";
        // A number too large to count is ignored, and since "Pit" itself is not taken, the request
        // comes back unchanged.
        QTest::newRow("too large to count") << V { "Pit 99999999999" } << "Pit"
                                            << "Pit";
    }

    void uniqueNames()
    {
        QFETCH(std::vector<std::string>, existing);
        QFETCH(QString, requested);
        QFETCH(QString, expected);
        auto controller = Make(Named(existing));
        QCOMPARE(QString::fromStdString(controller->MakeUniquePathName_(requested.toStdString())), expected);
    }

    // Each error names the file once and says what is wrong with it in the
    // words of its user, who knows output paths and devices (no "Failing").
    void readErrors_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        // The offset is where parsing stopped. For the row below, the text is 25 bytes long, so
        // "at byte 25" is its end.
        QTest::newRow("empty") << QByteArray("") << "The document is empty. (at byte 0).";
        QTest::newRow("cut short") << QByteArray(R"({"outputpaths":[{"id":"X")")
                                   << "it ends too early; the file may have been cut short (at byte 25).";
        // Three different shapes give one message: there is no top-level object with a list under
        // "outputpaths".
        QTest::newRow("no outputpaths")
            << QByteArray(R"({"paths":[]})") << "it holds no list of output paths.";
        QTest::newRow("not an object") << QByteArray(R"([1])") << "it holds no list of output paths.";
        QTest::newRow("outputpaths not a list")
            << QByteArray(R"({"outputpaths":{"id":"X"}})") << "it holds no list of output paths.";
        // Entries are counted from 1, so the second entry, the first one lacking "id", is "entry
        // 2" below.
        QTest::newRow("first without id")
            << QByteArray(R"({"outputpaths":[{"hwid":""}]})")
            << "its entry 1 does not say which output path it is for (its \"id\" is missing).";
        QTest::newRow("second without id")
            << QByteArray(R"({"outputpaths":[{"id":"X","hwid":""},{"hwid":""}]})")
            << "its entry 2 does not say which output path it is for (its \"id\" is missing).";
        QTest::newRow("without hwid")
            << QByteArray(R"({"outputpaths":[{"id":"X"}]})")
            << "its entry 1 does not say which device plays its output path (its \"hwid\" is missing).";
        QTest::newRow("entry not an object") << QByteArray(R"({"outputpaths":[{"id":"X","hwid":""},3]})")
                                             << "its entry 2 is not the device of an output path.";
        // A key that is present but not a string, null included, is reported as "is not text"
        // rather than "is missing".
        QTest::newRow("id a number")
            << QByteArray(R"({"outputpaths":[{"id":5,"hwid":""}]})")
            << "its entry 1 does not say which output path it is for (its \"id\" is not text).";
        QTest::newRow("hwid null")
            << QByteArray(R"({"outputpaths":[{"id":"X","hwid":null}]})")
            << "its entry 1 does not say which device plays its output path (its \"hwid\" is not text).";
    }

    // Each problem is thrown as std::runtime_error, with the quoted file path and then the
    // problem. The broken file is still in place when the controller is built, and the window
    // still shows the one path it was given.
    void readErrors()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        WriteDeviceFile(content);
        try {
            OutputPathsManagerController::ReadOutputPathConfig(DeviceFile());
            QFAIL("read without an error");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                QStringLiteral("The output paths' device file \"%1\" cannot be used: %2")
                    .arg(QString::fromStdString(DeviceFile()), problem));
        }
        // The window opens all the same, with the player's paths.
        auto controller = Make({ { "X", CL::OutputPath("X", "Pit", "") } });
        QCOMPARE(controller->GetModel()->rowCount(), 1);
    }

    // No file exists here, because cleanup removed it, so the message has its own "does not exist"
    // form rather than the "cannot be used" one.
    void missingFile()
    {
        const std::string path = DeviceFile();
        try {
            OutputPathsManagerController::ReadOutputPathConfig(path);
            QFAIL("read without an error");
        } catch (const std::runtime_error& e) {
            QCOMPARE(std::string(e.what()), "The output paths' device file \"" + path + "\" does not exist.");
        }
    }

    // Entries are written in id order ("a" before "b"), compact, with only "id" and "hwid".
    // Reading back therefore yields paths with empty names, and the other fields are not kept.
    void writeReadRoundTrip()
    {
        const PathMap paths = { { "b", CL::OutputPath("b", "Stage left", "plughw:CARD=USB,DEV=0", "USB") },
            { "a", CL::OutputPath("a", "Pit", "") } };
        OutputPathsManagerController::WriteOutputPathConfig(DeviceFile(), paths);
        QCOMPARE(ReadDeviceFile(),
            QByteArray(
                R"({"outputpaths":[{"id":"a","hwid":""},{"id":"b","hwid":"plughw:CARD=USB,DEV=0"}]})"));
        const PathMap read = OutputPathsManagerController::ReadOutputPathConfig(DeviceFile());
        QCOMPARE(read.size(), std::size_t(2));
        QCOMPARE(read.at("a"), CL::OutputPath("a", "", ""));
        QCOMPARE(read.at("b"), CL::OutputPath("b", "", "plughw:CARD=USB,DEV=0"));
    }

    // The file's hwid is attached to the show's path "b". The entry "gone" has no path in the show
    // and is skipped. Path "a" has no entry and keeps an empty device with no device name. Rows
    // follow id order: "a" is row 0 and "b" is row 1.
    void loadMergesTheDeviceFile()
    {
        WriteDeviceFile(
            R"({"outputpaths":[{"id":"b","hwid":"plughw:CARD=PCH,DEV=3"},{"id":"gone","hwid":"x"}]})");
        auto controller = Make(
            { { "b", CL::OutputPath("b", "Stage left", "") }, { "a", CL::OutputPath("a", "Pit", "") } });
        OutputPathsModel& model = *controller->GetModel();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.PathId(0), QStringLiteral("a"));
        QCOMPARE(model.PathDeviceName(0), QString());
        QCOMPARE(model.PathName(1), QStringLiteral("Stage left"));
        QCOMPARE(model.PathDeviceId(1), QStringLiteral("plughw:CARD=PCH,DEV=3"));
        QCOMPARE(model.PathDeviceName(1), QStringLiteral("HDA Intel PCH, HDMI 0"));
        QCOMPARE(controller->GetQmlObject()->property("currentIndex").toInt(), 0);
        // The window's device list is "(default)" followed by the lister's names in their order.
        QCOMPARE(controller->GetQmlObject()->property("deviceList").toStringList(),
            QStringList({ "(default)", "USB Audio, USB Audio", "HDA Intel PCH, HDMI 0" }));
        // The entry of a path the show does not have leaves at the next save.
        controller->onPathChangeRequest("Pit", "(default)");
        QVERIFY(!ReadDeviceFile().contains("gone"));
    }

    // "Pit" is taken, so the new path is "Pit 2". The device name chosen is resolved to its id
    // through the lister. The id is a lower-case UUID without braces, exactly one
    // AddOutputPathSignal carries the new path, and the file already holds the new id.
    void createGivesALowerCaseUuidAndOneSignal()
    {
        auto controller = Make(Named({ "Pit" }));
        QSignalSpy added(controller.get(), &OutputPathsManagerController::AddOutputPathSignal);
        controller->onPathCreationRequest("Pit", "USB Audio, USB Audio");
        QCOMPARE(added.count(), 1);
        const CL::OutputPath path = added.at(0).at(0).value<CL::OutputPath>();
        const QString id = QString::fromStdString(path.GetId());
        QVERIFY2(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                     .match(id)
                     .hasMatch(),
            qPrintable(id));
        QCOMPARE(path.GetName(), std::string("Pit 2"));
        QCOMPARE(path.GetDeviceId(), std::string("plughw:CARD=USB,DEV=0"));
        QCOMPARE(path.GetDeviceName(), std::string("USB Audio, USB Audio"));
        QVERIFY(ReadDeviceFile().contains(id.toUtf8()));
    }

    // "(default)" is stored as the empty device id. The row keeps "(default)" as its name just
    // after creation, but a controller built from that same path shows no device name for the
    // empty id.
    void defaultDeviceIsTheEmptyUid()
    {
        auto controller = Make({});
        controller->onPathCreationRequest("Pit", "(default)");
        OutputPathsModel& model = *controller->GetModel();
        QCOMPARE(model.PathDeviceId(0), QString());
        QCOMPARE(model.PathDeviceName(0), QStringLiteral("(default)"));
        // After a load the default device's empty uid shows no name.
        auto reloaded = Make({ { model.PathId(0).toStdString(), model.PathAt(0) } });
        QCOMPARE(reloaded->GetModel()->PathDeviceName(0), QString());
    }

    // A change applies to the row at the window's currentIndex. It renames without making the name
    // unique, so two rows called "Pit" may stand, and it emits AddOutputPathSignal once.
    void changeRenamesTheCurrentRowAndKeepsDuplicateNames()
    {
        auto controller = Make(Named({ "Pit", "Stage" }));
        QSignalSpy added(controller.get(), &OutputPathsManagerController::AddOutputPathSignal);
        controller->GetQmlObject()->setProperty("currentIndex", 1);
        controller->onPathChangeRequest("Pit", "HDA Intel PCH, HDMI 0");
        QCOMPARE(added.count(), 1);
        QCOMPARE(controller->GetModel()->PathName(1), QStringLiteral("Pit"));
        QCOMPARE(controller->GetModel()->PathDeviceId(1), QStringLiteral("plughw:CARD=PCH,DEV=3"));
        // Rows that are not there change nothing.
        controller->GetQmlObject()->setProperty("currentIndex", 7);
        controller->onPathChangeRequest("Other", "(default)");
        controller->onDeleteOutputPath();
        QCOMPARE(added.count(), 1);
        QCOMPARE(controller->GetModel()->rowCount(), 2);
    }

    // A delete removes the row and emits RemoveOutputPathSignal but does not save, so the file
    // stays byte for byte as it was. The next change rewrites it from the rows left, here only id0
    // with its empty hwid.
    void deleteLeavesTheFileUntilTheNextSave()
    {
        auto controller = Make(Named({ "Pit" }));
        controller->onPathCreationRequest("Stage", "(default)");
        const QByteArray before = ReadDeviceFile();
        QVERIFY(!before.isEmpty());
        QSignalSpy removed(controller.get(), &OutputPathsManagerController::RemoveOutputPathSignal);
        controller->GetQmlObject()->setProperty("currentIndex", 1);
        controller->onDeleteOutputPath();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(controller->GetModel()->rowCount(), 1);
        QCOMPARE(ReadDeviceFile(), before);
        controller->GetQmlObject()->setProperty("currentIndex", 0);
        controller->onPathChangeRequest("Pit", "(default)");
        QCOMPARE(ReadDeviceFile(), QByteArray(R"({"outputpaths":[{"id":"id0","hwid":""}]})"));
    }

    // The model is used alone. Rows out of range, negative or past the end, yield an empty string,
    // an invalid QVariant, false from setData or a default OutputPath, and removing such a row
    // does nothing. Only the custom roles hold data, and DisplayRole does not.
    void modelIgnoresRowsOutOfRange()
    {
        OutputPathsModel model;
        model.AddOrReplacePath(CL::OutputPath("a", "Pit", ""));
        QCOMPARE(model.PathName(-1), QString());
        QCOMPARE(model.PathName(1), QString());
        QVERIFY(!model.data(model.index(1), OutputPathsModel::PathNameRole).isValid());
        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
        QCOMPARE(
            model.data(model.index(0), OutputPathsModel::PathNameRole).toString(), QStringLiteral("Pit"));
        QVERIFY(!model.setData(model.index(1), QVariant::fromValue(CL::OutputPath("b", "X", ""))));
        QCOMPARE(model.PathAt(5), CL::OutputPath());
        model.RemovePathAt(3);
        QCOMPARE(model.rowCount(), 1);
        QSignalSpy changed(&model, &OutputPathsModel::dataChanged);
        QSignalSpy added(&model, &OutputPathsModel::AddOutputPathSignal);
        // The id "a" already exists, so the row is replaced in place: one dataChanged signal and
        // no AddOutputPathSignal.
        model.AddOrReplacePath(CL::OutputPath("a", "Pit renamed", ""));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(added.count(), 0);
        QCOMPARE(model.roleNames().value(259), QByteArray("path_device_name"));
    }
};

// Supplies main and the application object that the QML engine needs.
QTEST_MAIN(OutputPathsTest)
#include "tst_output_paths.moc"
