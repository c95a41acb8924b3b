/*
 * Tests QmlController against fixture QML files using one engine shared by the whole class. A file
 * that is missing, has a syntax error or lacks a required property leaves the controller with no
 * object and writes errors to std::cerr. Properties passed at construction are already set when
 * creation completes. An owned object is destroyed exactly once, whether by DeleteQmlObject, by
 * its window closing or by the controller going away. An object that is not owned, or an item the
 * controller merely wraps, outlives the controller. A parent adopts the created object, and if the
 * parent dies first the controller reports null.
 */
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "QmlController.h"

using mivo::qt::QmlController;

namespace {

// Builds a local file URL inside the FRAME_TEST_QML_DIR folder; for example, "Broken.qml" becomes
// that folder followed by "/Broken.qml".
QUrl Fixture(const char* name)
{
    return QUrl::fromLocalFile(QStringLiteral(FRAME_TEST_QML_DIR "/") + QLatin1String(name));
}

// Collects what is written to std::cerr while it lives.
class CerrCapture {
public:
    // Redirects cerr into the string stream and keeps the old buffer. This works because captured
    // is declared before previous, so it is already constructed when rdbuf hands over its buffer.
    CerrCapture()
        : previous(std::cerr.rdbuf(captured.rdbuf()))
    {
    }
    // Puts the old buffer back before captured is destroyed, so cerr is never left pointing at a
    // dead buffer.
    ~CerrCapture() { std::cerr.rdbuf(previous); }
    std::string Text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};

// Delivers every pending deleteLater now. Without this, an object queued for deletion would still
// be alive when a test checks the QPointer or the counter.
void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts how often an object is destroyed; the counter outlives the object.
struct DestructionCounter {
    int count = 0;
    // The connection has no context object and captures this, so the counter must be declared
    // before the watched object and outlive it, as each test does.
    void Watch(QObject* object)
    {
        QObject::connect(object, &QObject::destroyed, [this] { ++count; });
    }
};

// Subclasses connect the window's closing signal themselves; the test does the same.
class WindowController : public QmlController {
public:
    using QmlController::QmlController;
    // Exposes the protected ConnectWindowClosing. The tests expect true for a window fixture, and
    // then the window's close reaches Closing_.
    bool Connect() { return ConnectWindowClosing(); }
};

} // namespace

class QmlControllerTest : public QObject {
    Q_OBJECT
private slots:
    // XDG_DATA_HOME points at the temporary folder for the whole run, before any QML loads. The
    // qrc:/qt/qml import path lets modules built into resources be found.
    void initTestCase()
    {
        QVERIFY(dataHome.isValid());
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    // Two ways to fail: a file that does not exist, and one that does not parse.
    void unloadableFileLeavesNoObject_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("missing") << QStringLiteral("DoesNotExist.qml");
        QTest::newRow("syntax error") << QStringLiteral("Broken.qml");
    }

    // For both rows the object is null while the engine is still reported. cerr names the file and
    // ends with an empty line. SetVisible throws the same runtime_error for true and for false.
    void unloadableFileLeavesNoObject()
    {
        QFETCH(QString, file);
        CerrCapture cerr;
        // Passes no parent and true as the fourth argument. The later tests show that true lets
        // the controller delete the object.
        QmlController controller(&engine, Fixture(qPrintable(file)), nullptr, true);

        QCOMPARE(controller.GetQmlObject(), nullptr);
        QCOMPARE(controller.GetEngine(), &engine);
        const std::string errors = cerr.Text();
        QVERIFY2(errors.find(file.toStdString()) != std::string::npos, errors.c_str());
        // Each error on its own line, then an empty line.
        QVERIFY2(errors.size() > 2 && errors.substr(errors.size() - 2) == "\n\n", errors.c_str());

        for (bool visible : { true, false }) {
            try {
                controller.SetVisible(visible);
                QFAIL("SetVisible without an object must throw");
            } catch (const std::runtime_error& e) {
                QCOMPARE(QString::fromUtf8(e.what()),
                    QStringLiteral("Cannot Set QML Object visible. Qml Object is null."));
            }
        }
    }

    // Without initial properties, creation fails on the required name: cerr starts with "Failed to
    // create <url>" and mentions name. Given {"name": "Overture"}, the object exists, carries the
    // value, and nothing is written.
    void requiredPropertyDecidesCreation()
    {
        {
            CerrCapture cerr;
            QmlController controller(&engine, Fixture("NeedsName.qml"), nullptr, true);
            QCOMPARE(controller.GetQmlObject(), nullptr);
            const std::string expectedStart
                = "Failed to create " + Fixture("NeedsName.qml").toString().toStdString() + "\n";
            // rfind with a start position of 0 only matches at index 0, so this is a starts-with
            // check.
            QVERIFY2(cerr.Text().rfind(expectedStart, 0) == 0, cerr.Text().c_str());
            QVERIFY2(cerr.Text().find("name") != std::string::npos, cerr.Text().c_str());
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, controller.SetVisible(true));
        }
        {
            CerrCapture cerr;
            QmlController controller(&engine, Fixture("NeedsName.qml"), nullptr, true,
                { { QStringLiteral("name"), QStringLiteral("Overture") } });
            QVERIFY(controller.GetQmlObject() != nullptr);
            QCOMPARE(controller.GetQmlObject()->property("name").toString(), QStringLiteral("Overture"));
            QCOMPARE(cerr.Text(), std::string());
        }
    }

    void initialPropertiesAreSeenAtCompletion_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("item") << QStringLiteral("Labelled.qml");
        QTest::newRow("window") << QStringLiteral("LabelledWindow.qml");
    }

    // Checked for both an Item and a Window fixture. The fixture's labelAtCompletion must already
    // equal the given "Act One", not only label afterwards.
    void initialPropertiesAreSeenAtCompletion()
    {
        QFETCH(QString, file);
        QmlController controller(&engine, Fixture(qPrintable(file)), nullptr, true,
            { { QStringLiteral("label"), QStringLiteral("Act One") } });
        QObject* object = controller.GetQmlObject();
        QVERIFY(object != nullptr);
        QCOMPARE(object->property("labelAtCompletion").toString(), QStringLiteral("Act One"));
        QCOMPARE(object->property("label").toString(), QStringLiteral("Act One"));
    }

    // The second DeleteQmlObject and the controller's own destruction add nothing: after the
    // deferred deletes run, the object is gone and was destroyed once.
    void ownedObjectIsDeletedOnceWithTheController()
    {
        DestructionCounter counter;
        QPointer<QObject> object;
        {
            QmlController controller(&engine, Fixture("Labelled.qml"), nullptr, true);
            object = controller.GetQmlObject();
            QVERIFY(object);
            counter.Watch(object);
            controller.DeleteQmlObject();
            QCOMPARE(controller.GetQmlObject(), nullptr);
            controller.DeleteQmlObject();
        }
        RunDeferredDeletes();
        QVERIFY(object.isNull());
        QCOMPARE(counter.count, 1);
    }

    // Closing the window clears the controller's pointer at once. A second Closing_ and the
    // controller's end still leave one destruction in total.
    void closedWindowIsDeletedOnce()
    {
        DestructionCounter counter;
        QPointer<QObject> window;
        {
            WindowController controller(&engine, Fixture("LabelledWindow.qml"), nullptr, true);
            window = controller.GetQmlObject();
            QVERIFY(window);
            counter.Watch(window);
            QVERIFY(controller.Connect());
            controller.SetVisible(true);
            QVERIFY(qobject_cast<QWindow*>(window.data())->isVisible());

            QVERIFY(qobject_cast<QWindow*>(window.data())->close());
            QCOMPARE(controller.GetQmlObject(), nullptr);
            controller.Closing_(nullptr); // a second close
        }
        RunDeferredDeletes();
        QVERIFY(window.isNull());
        QCOMPARE(counter.count, 1);
    }

    // With false as the fourth argument, neither DeleteQmlObject nor Closing_ touches the object,
    // and the controller keeps returning it. Only resetting kept destroys it.
    void objectNotOwnedOutlivesTheController()
    {
        DestructionCounter counter;
        std::unique_ptr<QObject> kept;
        {
            WindowController controller(&engine, Fixture("LabelledWindow.qml"), nullptr, false);
            QVERIFY(controller.GetQmlObject() != nullptr);
            kept.reset(controller.GetQmlObject());
            counter.Watch(kept.get());
            QVERIFY(controller.Connect());
            controller.DeleteQmlObject();
            controller.Closing_(nullptr);
            QCOMPARE(controller.GetQmlObject(), kept.get());
        }
        RunDeferredDeletes();
        QCOMPARE(counter.count, 0);
        kept.reset();
        QCOMPARE(counter.count, 1);
    }

    // The wrapping constructor acts on the given item: GetRightEdge is x plus width (100 + 50 =
    // 150), and SetZ and SetVisible change the item. Closing_ keeps the pointer, and the item is
    // never destroyed by the controller.
    void wrappedObjectOutlivesTheController()
    {
        QQuickItem item;
        item.setX(100);
        item.setWidth(50);
        DestructionCounter counter;
        counter.Watch(&item);
        {
            QmlController controller(&item, &engine);
            QCOMPARE(controller.GetQmlObject(), &item);
            QCOMPARE(controller.GetEngine(), &engine);
            QCOMPARE(controller.GetX(), 100);
            QCOMPARE(controller.GetRightEdge(), 150);
            controller.SetZ(3);
            QCOMPARE(item.z(), 3.0);
            controller.SetVisible(false);
            QVERIFY(!item.isVisible());
            controller.Closing_(nullptr);
            QCOMPARE(controller.GetQmlObject(), &item);
        }
        RunDeferredDeletes();
        QCOMPARE(counter.count, 0);
    }

    // An item gets both the QObject parent and the visual parentItem. A window created under
    // another window gets it as both transientParent and QObject parent.
    void parentAdoptsTheObject()
    {
        QQuickItem parentItem;
        QmlController child(&engine, Fixture("Labelled.qml"), &parentItem, true);
        auto* item = qobject_cast<QQuickItem*>(child.GetQmlObject());
        QVERIFY(item != nullptr);
        QCOMPARE(item->parent(), &parentItem);
        QCOMPARE(item->parentItem(), &parentItem);

        QmlController parentWindow(&engine, Fixture("LabelledWindow.qml"), nullptr, true);
        QmlController dialog(&engine, Fixture("LabelledWindow.qml"), parentWindow.GetQmlObject(), true);
        auto* window = qobject_cast<QWindow*>(dialog.GetQmlObject());
        QVERIFY(window != nullptr);
        QCOMPARE(window->transientParent(), parentWindow.GetQmlObject());
        QCOMPARE(static_cast<QObject*>(window)->parent(), parentWindow.GetQmlObject());
    }

    // Destroying the parent takes the child with it, and the controller then sees null. SetVisible
    // throws, GetRightEdge gives 0, and SetZ and DeleteQmlObject do nothing further, so the count
    // stays 1.
    void parentDestroyedFirstLeavesNothingToDelete()
    {
        DestructionCounter counter;
        auto parentItem = std::make_unique<QQuickItem>();
        QmlController controller(&engine, Fixture("Labelled.qml"), parentItem.get(), true);
        QVERIFY(controller.GetQmlObject() != nullptr);
        counter.Watch(controller.GetQmlObject());

        parentItem.reset();
        QCOMPARE(counter.count, 1);
        QCOMPARE(controller.GetQmlObject(), nullptr);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, controller.SetVisible(true));
        QCOMPARE(controller.GetRightEdge(), 0);
        controller.SetZ(1);
        controller.DeleteQmlObject();
        RunDeferredDeletes();
        QCOMPARE(counter.count, 1);
    }

private:
    // Declared before engine, so the temporary folder exists before the engine is built and is
    // removed only after it.
    QTemporaryDir dataHome;
    QQmlEngine engine;
};

// QTEST_MAIN rather than the GUI-less form, because items and windows need a QGuiApplication.
QTEST_MAIN(QmlControllerTest)
#include "tst_qml_controller.moc"
