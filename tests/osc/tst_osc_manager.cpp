// The OSC destinations model, the OSC manager window with its controller, and
// the QLab network file it exports.

#include "OscTestShow.h"

#include <NetworkItem.h>
#include <NetworkListModel.h>
#include <OscManagerController.h>
#include <QLabNetworkFileWriter.h>

#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/NetworkPath.h>
#include <mivo_player_core/Interface.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

// Links the statically built QML module plugins into the test binary, so the engine can resolve
// the imports of the manager window.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using mivo::NetworkItem;
using mivo::NetworkListModel;
using mivo::qt::OscManagerController;

namespace {

CL::NetworkPath Path(const std::string& id, bool tcp = false)
{
    return CL::NetworkPath("Desk " + id, id, "10.0.0.5", 53000, tcp);
}

// The file's content, as QLab reads it.
const char* const kExpectedQLabFile = R"json({
 "identifier": "com.quillmere.qlab_network_patch_definition.qlabnetwork",
 "displayName": "MIVO Software", "api": 1, "messageType": "OSC",
 "network": [{"transport": "UDP", "defaultPort": 55036, "canEditPort": true}],
 "parameters": [
  {"key": "prefix", "type": "string", "hidden": true, "defaultValue": "/mivo", "width": 125, "fadeable": false},
  {"key": "message", "type": "menu", "displayName": "Message", "hidden": false, "defaultValue": "song",
   "values": [{"Song": "song"}, {"Event": "event"}, {"SFX": "sfx"}, {"General": "general"}], "fadeable": false}],
 "conditions": [
  {"predicate": "message == 'song'", "template": "{prefix}/{action}",
   "parameters": [{"key": "action", "type": "menu", "displayName": "Action", "hidden": false, "defaultValue": "play",
     "values": [{"Play": "play"}, {"Fade Out": "fadeout"}, {"Fade To": "fadeto"}, {"Volume": "volume"}], "fadeable": false}],
   "conditions": [
    {"predicate": "action == 'play'", "template": "{prefix}/song/{songnumber}/{action}",
     "parameters": [{"key": "songnumber", "type": "string", "displayName": "Song Number", "hidden": false,
       "defaultValue": "1", "width": 125, "fadeable": false}]},
    {"predicate": "action == 'fadeout'", "template": "{prefix}/{action} {timevalue}",
     "parameters": [{"key": "timevalue", "type": "string", "displayName": "Fade Time (sec)",
                  "hidden" : false, "defaultValue" : "3.0", "width" : 125, "fadeable" : false
}]
},
    {"predicate": "action == 'fadeto'", "template": "{prefix}/{action} {dbvalue} {timevalue}",
     "parameters": [
      {"key": "dbvalue", "type": "scalar", "displayName": "Target Volume (dB)", "hidden": false, "defaultValue": "-6.0", "fadeable": false},
      {"key": "timevalue", "type": "scalar", "displayName": "Fade Time (sec)", "hidden": false, "defaultValue": "1.0", "fadeable": false}]},
    {"predicate": "action == 'volume'", "template": "{prefix}/volume {dbvalue}",
     "parameters": [{"key": "dbvalue", "type": "scalar", "displayName": "Target Volume (dB)", "hidden": false,
       "defaultValue": "-6.0", "fadeable": true}]}]
},
  {"predicate": "message == 'event'", "template": "{prefix}/{message}/{eventid}/{eventaction}",
   "parameters": [
    {"key": "eventid", "type": "string", "displayName": "Target Event ID", "hidden": false, "defaultValue": "", "width": 125, "fadeable": false},
    {"key": "eventaction", "type": "menu", "displayName": "Action", "hidden": true, "defaultValue": "go",
     "values": [{"Go": "go"}], "fadeable": false}]},
  {"predicate": "message == 'sfx'", "template": "{prefix}/{message}/{sfxid}/{sfxaction}",
   "parameters": [
    {"key": "sfxid", "type": "string", "displayName": "Target Sfx ID", "hidden": false, "defaultValue": "", "width": 125, "fadeable": false},
    {"key": "sfxaction", "type": "menu", "displayName": "Action", "hidden": false, "defaultValue": "play",
     "values": [{"Play/Fade In": "play"}, {"Stop/Fade Out": "stop"}, {"Fade To": "fadeto"}], "fadeable": false}],
   "conditions": [
    {"predicate": "sfxaction == 'fadeto'", "template": "{prefix}/{message}/{sfxid}/fadeto {dbvalue} {timevalue}",
     "parameters": [
      {"key": "dbvalue", "type": "scalar", "displayName": "Target Volume (dB)", "hidden": false, "defaultValue": "-6.0", "fadeable": false},
      {"key": "timevalue", "type": "scalar", "displayName": "Fade Time (sec)", "hidden": false, "defaultValue": "1.0", "fadeable": false}]}]},
  {"predicate": "message == 'general'", "template": "{prefix}/{action}",
   "parameters": [{"key": "action", "type": "menu", "displayName": "Action", "hidden": false, "defaultValue": "advance",
     "values": [{"Advance": "advance"}, {"Pause": "pause"}, {"Stop": "stop"}, {"Custom": "customcmd"}], "fadeable": false}],
   "conditions": [
    {"predicate": "action == 'pause'", "template": "{prefix}/{action}"},
    {"predicate": "action == 'customcmd'", "template": "{prefix}/{custommsg}",
     "parameters": [{"key": "custommsg", "type": "string", "displayName": "Custom Command", "hidden": false,
       "defaultValue": "", "width": 125, "fadeable": false}]}]}]
})json";

} // namespace

// The members below are shared by every test: one QML engine, and a player built once from a show
// written into a temporary folder.
class OscManagerTest : public QObject {
    Q_OBJECT

private slots:
    // The metatype is registered before any controller emits oscSettingsUpdated. The import path
    // lets the engine find the statically linked QML modules, and the player is built from the
    // show folder once, for all tests.
    void initTestCase()
    {
        mivo::osc::OscSettings::RegisterMetaType();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        folder = osc_test::WriteShow(temp, "Export Show", { "10", "2", "1" });
        player = osc_test::MakeStillPlayer(folder);
    }

    // Drops the tests' reference to the player once the last test has run.
    void cleanupTestCase() { player.reset(); }

    // The rows fit an id search that starts at NETWORK plus the path count and counts upward past
    // ids already in use. In "gap taken" the count is 2, NETWORK2 exists, and NETWORK3 comes out;
    // in "free at the count" NETWORK2 is free. "case counts" shows the comparison is
    // case-sensitive: "network1" does not block NETWORK1.
    void uniqueIds_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QStringList {} << "NETWORK0";
        QTest::newRow("gap taken") << QStringList { "NETWORK0", "NETWORK2" } << "NETWORK3";
        QTest::newRow("after a deletion") << QStringList { "NETWORK1" } << "NETWORK2";
        QTest::newRow("free at the count") << QStringList { "NETWORK0", "NETWORK5" } << "NETWORK2";
        QTest::newRow("case counts") << QStringList { "network1" } << "NETWORK1";
    }

    void uniqueIds()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, expected);
        std::vector<CL::NetworkPath> paths;
        for (const QString& id : ids) {
            paths.push_back(Path(id.toStdString()));
        }
        NetworkListModel model(paths);
        QCOMPARE(model.MakeUniqueNetworkId(), expected);
    }

    void modelRowsAndRoles()
    {
        NetworkListModel model({ Path("NETWORK0"), Path("NETWORK1", true) });
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.dataStr(1, QStringLiteral("mode")).toString(), QStringLiteral("tcp"));
        QCOMPARE(
            model.dataStr(1, QStringLiteral("second")).toString(), QStringLiteral("10.0.0.5:53000, TCP"));
        QCOMPARE(model.dataStr(0, QStringLiteral("first")).toString(), QStringLiteral("Desk NETWORK0"));
        QVERIFY(model.setData(model.index(0), QStringLiteral("8001"), NetworkListModel::PortRole));
        QCOMPARE(model.dataStr(0, QStringLiteral("port")).toInt(), 8001);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.NotifyRowChanged(-1);
        model.NotifyRowChanged(2);
        QCOMPARE(changed.count(), 0);
        model.NotifyRowChanged(1);
        QCOMPARE(changed.count(), 1);

        const NetworkItem fresh;
        QCOMPARE(fresh.second(), QStringLiteral("127.0.0.1:8001, UDP"));
        QCOMPARE(fresh.first(), QStringLiteral("Network Destination"));
    }

    // The controller reads its destinations from the player's change log, so UpdateNetworks sets
    // the starting list. Confirming without edits must hand back the same settings and paths, TCP
    // row included, and hide the window.
    void okHandsOverSettingsAndATcpRowUnchanged()
    {
        const CL::NetworkPathVectorT original { Path("NETWORK0"), Path("NETWORK1", true) };
        player->GetChangeLogEditor()->UpdateNetworks(original);
        OscManagerController controller(&engine, mivo::osc::OscSettings(true, 9000), player, nullptr);
        QObject* view = controller.GetQmlObject();
        QVERIFY(view != nullptr);
        QCOMPARE(view->property("oscListenPortString").toString(), QStringLiteral("9000"));
        QCOMPARE(view->property("oscEnabled").toBool(), true);

        std::vector<std::pair<mivo::osc::OscSettings, CL::NetworkPathVectorT>> received;
        // The paths arrive through a non-const reference and are copied into received, so the
        // check below does not depend on the controller's own list afterwards.
        connect(&controller, &OscManagerController::oscSettingsUpdated, this,
            [&](mivo::osc::OscSettings settings, CL::NetworkPathVectorT& paths) {
                received.emplace_back(settings, paths);
            });
        controller.SetVisible(true);
        // MIVO_OSC_MANAGER_SNAPSHOT=<file.png> keeps a picture of the window (run it under xvfb-run).
        if (auto* window = qobject_cast<QQuickWindow*>(view);
            window && qEnvironmentVariableIsSet("MIVO_OSC_MANAGER_SNAPSHOT")) {
            QTest::qWait(500);
            window->grabWindow().save(qEnvironmentVariable("MIVO_OSC_MANAGER_SNAPSHOT"));
        }
        // okay is a QML function invoked by name. The connection is direct on one thread, so the
        // signal has already fired when received is checked on the next line.
        QMetaObject::invokeMethod(view, "okay");
        QCOMPARE(received.size(), std::size_t { 1 });
        QCOMPARE(received.front().first, mivo::osc::OscSettings(true, 9000));
        QVERIFY(received.front().second == original);
        QCOMPARE(view->property("visible").toBool(), false);
    }

    // createNetwork takes address, port, mode and name, and ids follow creation order, so "Lights"
    // becomes NETWORK1. editNetwork then replaces row 1 as a whole, and the expected list shows no
    // third entry for the port-0 row.
    void newAndEditedDestinationsGoOut()
    {
        player->GetChangeLogEditor()->UpdateNetworks({});
        OscManagerController controller(&engine, mivo::osc::OscSettings(false, 55037), player, nullptr);
        QObject* view = controller.GetQmlObject();
        CL::NetworkPathVectorT out;
        connect(&controller, &OscManagerController::oscSettingsUpdated, this,
            [&](mivo::osc::OscSettings, CL::NetworkPathVectorT& paths) { out = paths; });
        QMetaObject::invokeMethod(view, "createNetwork", Q_ARG(QString, QStringLiteral("192.168.1.20")),
            Q_ARG(int, 53000), Q_ARG(QString, QStringLiteral("udp")),
            Q_ARG(QString, QStringLiteral("Sound")));
        QMetaObject::invokeMethod(view, "createNetwork", Q_ARG(QString, QStringLiteral("10.0.0.1")),
            Q_ARG(int, 8000), Q_ARG(QString, QStringLiteral("udp")),
            Q_ARG(QString, QStringLiteral("Lights")));
        QMetaObject::invokeMethod(view, "editNetwork", Q_ARG(int, 1),
            Q_ARG(QString, QStringLiteral("10.0.0.2")), Q_ARG(int, 8010),
            Q_ARG(QString, QStringLiteral("udp")), Q_ARG(QString, QStringLiteral("Lights 2")),
            Q_ARG(QString, QStringLiteral("NETWORK1")));
        // A port outside 1-65535 from anywhere is not taken.
        QMetaObject::invokeMethod(view, "createNetwork", Q_ARG(QString, QStringLiteral("10.0.0.3")),
            Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("udp")), Q_ARG(QString, QStringLiteral("Bad")));
        QMetaObject::invokeMethod(view, "okay");
        const CL::NetworkPathVectorT expected { CL::NetworkPath(
                                                    "Sound", "NETWORK0", "192.168.1.20", 53000, false),
            CL::NetworkPath("Lights 2", "NETWORK1", "10.0.0.2", 8010, false) };
        QVERIFY(out == expected);
    }

    // Only whole numbers from 1 to 65535 are accepted: trailing letters, empty text, 0, 65536 and
    // negative numbers are all refused.
    void badListeningPortIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("number") << "9000" << true;
        QTest::newRow("trailing letter") << "9000x" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("too big") << "65536" << false;
        QTest::newRow("top") << "65535" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("negative") << "-5" << false;
    }

    // The OK button is found by its objectName and must be disabled for refused text.
    // onOkayClicked_ is then called directly, bypassing the button, so the controller itself must
    // also refuse: no oscSettingsUpdated fires for a bad port.
    void badListeningPortIsRefused()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        OscManagerController controller(&engine, mivo::osc::OscSettings(true, 9000), player, nullptr);
        QObject* view = controller.GetQmlObject();
        int updates = 0;
        connect(&controller, &OscManagerController::oscSettingsUpdated, this,
            [&](mivo::osc::OscSettings, CL::NetworkPathVectorT&) { ++updates; });
        view->setProperty("oscListenPortString", text);
        auto* okButton = view->findChild<QQuickItem*>(QStringLiteral("managerOkButton"));
        QVERIFY(okButton != nullptr);
        QCOMPARE(okButton->isEnabled(), accepted);
        controller.onOkayClicked_();
        QCOMPARE(updates, accepted ? 1 : 0);
    }

    // Both documents are parsed, so whitespace and key order do not matter. A file count of one,
    // hidden entries included, shows a second export overwrites the first and leaves no other file
    // in the folder.
    void exportWritesTheQLabFile()
    {
        QTemporaryDir dir;
        OscManagerController controller(&engine, mivo::osc::OscSettings(), player, nullptr);
        const QString folderUrl = QUrl::fromLocalFile(dir.path()).toString();
        controller.exportQLab_(folderUrl);
        controller.exportQLab_(folderUrl); // a second export replaces the first
        QFile file(dir.filePath(QStringLiteral("qlab_network_patch_definition.qlabnetwork")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonDocument written = QJsonDocument::fromJson(file.readAll());
        const QJsonDocument expected = QJsonDocument::fromJson(QByteArray(kExpectedQLabFile));
        QVERIFY(!expected.isNull());
        QCOMPARE(written, expected);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Without a player, exportQLab_ writes nothing, not even a temporary or hidden file.
    void exportWithoutAPlayerWritesNoFile()
    {
        QTemporaryDir dir;
        OscManagerController controller(&engine, mivo::osc::OscSettings(), nullptr, nullptr);
        controller.exportQLab_(QUrl::fromLocalFile(dir.path()).toString());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

private:
    // One engine serves every controller, each of which loads its view into it; temp owns the
    // folder holding the show that player reads.
    QQmlEngine engine;
    interface_test::TempFolder temp;
    std::string folder;
    std::shared_ptr<Interface> player;
};

// QTEST_MAIN gives a full GUI application, which the QQuickWindow view needs.
QTEST_MAIN(OscManagerTest)
#include "tst_osc_manager.moc"
