/*
 * Tests the menu controller against the real ResponsiveMenu QML loaded from resources. Each test
 * gets a fresh engine and menu from init, which cleanup destroys. A test builds a controller over
 * that menu, then checks two directions: switches and edit state pushed into the view's
 * properties, and view signals re-emitted as controller signals. Some view signals are checked to
 * stay unforwarded. The about test also puts the menu inside a shown window.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

#include "ResponsiveMenuController.h"

// Links the statically built QML plugins, so their modules under qrc:/qt/qml resolve when the menu
// is loaded.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using mivo::qt::ResponsiveMenuController;

// The menu's controller over the menu view: the product's switches go in, the
// view's commands come out as the controller's signals.
class ResponsiveMenuControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test, so no controller connection or property set by one test survives
    // into the next.
    void init()
    {
        engine = std::make_unique<QQmlEngine>();
        // Module imports inside ResponsiveMenu.qml are looked up under this resource prefix.
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine.get(),
            QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/ResponsiveMenu.qml")));
        // create() returns null on a load or type error, and QVERIFY2 then prints the component's
        // error text.
        menu.reset(component.create());
        QVERIFY2(menu, qPrintable(component.errorString()));
    }

    void cleanup()
    {
        // The menu goes first because it lives in the engine's root context, which must still
        // exist while it is torn down.
        menu.reset();
        engine.reset();
    }

    // The three booleans and the name given to the constructor must show up as the view's
    // properties as soon as construction ends.
    void productSwitchesReachTheView()
    {
        ResponsiveMenuController controller(
            true, QStringLiteral("Bell|wyn"), menu.get(), engine.get(), false, true);
        QCOMPARE(menu->property("showAudioManager").toBool(), true);
        QCOMPARE(menu->property("oscEnabled").toBool(), false);
        QCOMPARE(menu->property("showPerformanceEssentials").toBool(), true);
        QCOMPARE(menu->property("appName").toString(), QStringLiteral("Bell|wyn"));
        // The controller hands back the same view object it was given, not a copy or a wrapper.
        QCOMPARE(controller.GetQmlObject(), menu.get());
    }

    // Each row is named after the view signal, so a failure names the command that was not
    // relayed.
    void viewCommandsBecomeControllerSignals_data()
    {
        QTest::addColumn<QByteArray>("viewSignal");
        QTest::addColumn<QByteArray>("controllerSignal");
        // Left is the QML signal, right is the controller signal it must become. Several names
        // differ, e.g. playPause() becomes PlayPauseRequested().
        const std::pair<const char*, const char*> table[] = {
            { "performanceEssentialsClicked()", "performanceEssentialsClicked()" },
            { "midiCommandsClicked()", "midiCommandsClicked()" },
            { "oscManagerClicked()", "oscManagerClicked()" },
            { "audioManagerClicked()", "audioManagerClicked()" },
            { "playPause()", "PlayPauseRequested()" },
            { "stop()", "StopRequested()" },
            { "continuePlay()", "ContinuePlayRequested()" },
            { "nextMarker()", "SeekNextMarkerRequested()" },
            { "previousMarker()", "SeekPrevMarkerRequested()" },
            { "nextBar()", "SeekNextBarRequested()" },
            { "previousBar()", "SeekPrevBarRequested()" },
            { "zoomIn()", "ZoomInRequested()" },
            { "zoomOut()", "ZoomOutRequested()" },
            { "deleteSelected()", "DeleteRequested()" },
            { "undo()", "UndoRequested()" },
            { "redo()", "RedoRequested()" },
            { "getLatestLogClicked()", "getLatestChangelogClicked()" },
            { "saveClicked()", "saveRequested()" },
            { "shareClicked()", "shareRequested()" },
            { "selectAll()", "selectAllRequested()" },
        };
        for (const auto& [from, to] : table) {
            QTest::newRow(from) << QByteArray(from) << QByteArray(to);
        }
    }

    void viewCommandsBecomeControllerSignals()
    {
        QFETCH(QByteArray, viewSignal);
        QFETCH(QByteArray, controllerSignal);
        ResponsiveMenuController controller(
            false, QStringLiteral("App"), menu.get(), engine.get(), true, false);
        // QSignalSpy's string form expects the SIGNAL() macro's "2" prefix; isValid is false if
        // the controller has no such signal.
        QSignalSpy spy(&controller, QByteArray("2" + controllerSignal).constData());
        QVERIFY(spy.isValid());
        // Drops the parameter list, e.g. "nextMarker()" gives "nextMarker", since invokeMethod
        // takes a bare name.
        const QByteArray method = viewSignal.left(viewSignal.indexOf('('));
        // Invoking a QML signal by name emits it, just as a click in the view would.
        QVERIFY(QMetaObject::invokeMethod(menu.get(), method.constData()));
        // Exactly one emission, so a connection made twice also fails.
        QCOMPARE(spy.count(), 1);
    }

    void theMainWindowsOwnCommandsAreNotRelayed()
    {
        ResponsiveMenuController controller(
            false, QStringLiteral("App"), menu.get(), engine.get(), true, false);
        QSignalSpy jump(&controller, &ResponsiveMenuController::JumpToBarStartRequested);
        QSignalSpy logs(&controller, &ResponsiveMenuController::ViewPastLogsRequested);
        QSignalSpy exported(&controller, &ResponsiveMenuController::ExportChangelogClicked);
        QVERIFY(QMetaObject::invokeMethod(menu.get(), "jumpToBarStart"));
        QVERIFY(QMetaObject::invokeMethod(menu.get(), "changelogManagerOpened"));
        // The QUrl argument must match the QML signal's parameter type, or invokeMethod finds no
        // method and returns false.
        QVERIFY(QMetaObject::invokeMethod(
            menu.get(), "exportChangelogClicked", Q_ARG(QUrl, QUrl(QStringLiteral("file:///tmp/a.pdf")))));
        // The sum is zero only if none of the three controller signals fired.
        QCOMPARE(jump.count() + logs.count() + exported.count(), 0);
    }

    void editStateReachesTheView()
    {
        ResponsiveMenuController controller(
            false, QStringLiteral("App"), menu.get(), engine.get(), true, false);
        // Arguments go in the order canUndo, canRedo, canSave, canShare; the alternating values
        // catch two swapped neighbours.
        controller.UpdateUndoRedoState(true, false, true, false);
        QCOMPARE(menu->property("canUndo").toBool(), true);
        QCOMPARE(menu->property("canRedo").toBool(), false);
        QCOMPARE(menu->property("canSave").toBool(), true);
        QCOMPARE(menu->property("canShare").toBool(), false);
        // The menu's permission is the main window's to set.
        controller.SetAdminPermission(true);
        QCOMPARE(menu->property("isAdmin").toBool(), false);
    }

    void aboutOpensTheAboutPopup()
    {
        // A popup opens only inside a window.
        QQuickWindow window;
        window.resize(800, 600);
        // The cast assumes the menu's root is a visual item; parenting it to the content item
        // makes it part of the shown scene.
        qobject_cast<QQuickItem*>(menu.get())->setParentItem(window.contentItem());
        window.show();
        // The window must be exposed before a popup can open, or the visibility check below could
        // time out.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ResponsiveMenuController controller(
            false, QStringLiteral("App"), menu.get(), engine.get(), true, false);
        // Looked up by objectName among the menu's descendants.
        auto* about = menu->findChild<QObject*>(QStringLiteral("about"));
        QVERIFY(about != nullptr);
        QCOMPARE(about->property("visible").toBool(), false);
        QVERIFY(QMetaObject::invokeMethod(menu.get(), "aboutClicked"));
        // QTRY_COMPARE polls because the popup may become visible only after the event loop runs.
        QTRY_COMPARE(about->property("visible").toBool(), true);
        // Detaches the menu before the local window is destroyed at scope end, so cleanup deletes
        // a parentless item.
        qobject_cast<QQuickItem*>(menu.get())->setParentItem(nullptr);
    }

private:
    // Owned by the fixture and replaced in init; cleanup resets it after the menu.
    std::unique_ptr<QQmlEngine> engine;
    // Root object of ResponsiveMenu.qml, created by the engine above.
    std::unique_ptr<QObject> menu;
};

// QTEST_MAIN supplies main and the application object the QML engine and window need.
QTEST_MAIN(ResponsiveMenuControllerTest)
#include "tst_responsive_menu_controller.moc"
