// The main window's hover while frames follow each other: Qt's walk for items
// that moved under a resting pointer runs once per interval, not at each frame,
// and an item that moved there still takes the hover.
#include "HoverRecheck.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <memory>

using mivo::qt::HoverRecheck;
using namespace std::chrono_literals;

namespace {

// Counts the hover events it is sent.
class HoverCounter : public QQuickItem {
    Q_OBJECT
public:
    HoverCounter() { setAcceptHoverEvents(true); }
    int events = 0;

protected:
    void hoverEnterEvent(QHoverEvent*) override { ++events; }
    void hoverMoveEvent(QHoverEvent*) override { ++events; }
};

const char* const kScene = R"(
import QtQuick
import HoverTest
Window {
    width: 400; height: 200; visible: true
    property alias ticker: ticker
    property alias counter: counter
    property alias target: target
    Rectangle { id: ticker; width: 10; height: 10; color: "black" }
    HoverCounter { id: counter; x: 0; y: 50; width: 100; height: 100 }
    MouseArea { id: target; objectName: "target"; x: 300; y: 50; width: 50; height: 50; hoverEnabled: true }
}
)";

} // namespace

class HoverRecheckTest : public QObject {
    Q_OBJECT

private:
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    QQuickItem* Item(const char* name) { return window->property(name).value<QQuickItem*>(); }

    // One frame with something changed in it, drawn.
    bool Frame(int n)
    {
        QSignalSpy swapped(window.get(), &QQuickWindow::frameSwapped);
        Item("ticker")->setProperty("color", n % 2 == 0 ? QColor(Qt::red) : QColor(Qt::blue));
        return swapped.wait(5000);
    }

private slots:
    void initTestCase() { qmlRegisterType<HoverCounter>("HoverTest", 1, 0, "HoverCounter"); }

    void init()
    {
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(window != nullptr, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Qt drops a move to where the pointer already is: each case starts
        // from the same corner, over nothing.
        QTest::mouseMove(window.get(), QPoint(390, 190));
    }

    void cleanup() { window.reset(); }

    // Without it, Qt walks at each of the ten frames; with it, at the first
    // only while the interval runs. On a Qt other than the one it was built
    // against, it leaves Qt's walk at each frame alone.
    void aBurstOfFramesWalksOncePerInterval_data()
    {
        QTest::addColumn<bool>("recheck");
        QTest::addColumn<QByteArray>("runningQt");
        QTest::addColumn<int>("walks");
        QTest::newRow("Qt's own") << false << QByteArray(QT_VERSION_STR) << 10;
        QTest::newRow("held to the interval") << true << QByteArray(QT_VERSION_STR) << 1;
        QTest::newRow("another Qt minor") << true << QByteArray("6.5.3") << 10;
        QTest::newRow("another Qt patch") << true << QByteArray("6.4.3") << 10;
    }

    void aBurstOfFramesWalksOncePerInterval()
    {
        QFETCH(bool, recheck);
        QFETCH(QByteArray, runningQt);
        QFETCH(int, walks);
        std::unique_ptr<HoverRecheck> held;
        if (recheck) {
            // A build for a Qt it was not written for never holds the walk.
            if (walks == 1 && !HoverRecheck::HoldsOn(QT_VERSION_STR)) {
                QSKIP("built against a Qt it was not written for");
            }
            held = std::make_unique<HoverRecheck>(window.get(), 1h, runningQt.constData());
        }
        QTest::mouseMove(window.get(), QPoint(50, 100));
        auto* counter = static_cast<HoverCounter*>(Item("counter"));
        QTRY_VERIFY(counter->events > 0);
        counter->events = 0;
        for (int n = 0; n < 10; ++n) {
            QVERIFY(Frame(n));
        }
        QCOMPARE(counter->events, walks);
    }

    // The target moves under the resting pointer in a frame without the walk;
    // no frame follows, and it takes the hover all the same. Once the window is
    // quiet, Qt's walk at each frame is back. On another Qt, Qt's own walk
    // gives it the hover.
    void anItemMovedUnderTheRestingPointerTakesTheHover_data()
    {
        QTest::addColumn<QByteArray>("runningQt");
        QTest::newRow("held to the interval") << QByteArray(QT_VERSION_STR);
        QTest::newRow("another Qt minor") << QByteArray("6.5.3");
    }

    void anItemMovedUnderTheRestingPointerTakesTheHover()
    {
        QFETCH(QByteArray, runningQt);
        HoverRecheck held(window.get(), 50ms, runningQt.constData());
        QTest::mouseMove(window.get(), QPoint(200, 75));
        QVERIFY(Frame(0));
        QQuickItem* target = Item("target");
        target->setX(180);
        QVERIFY(Frame(1));
        QTRY_VERIFY(target->property("containsMouse").toBool());
        auto* counter = static_cast<HoverCounter*>(Item("counter"));
        counter->setX(150);
        target->setX(300);
        QTRY_VERIFY(counter->events > 0);
        QVERIFY(!target->property("containsMouse").toBool());
    }

    // Gone, it leaves the window to Qt's walk at each frame.
    void goneItLeavesQtsOwnWalk()
    {
        {
            HoverRecheck held(window.get(), 1h);
            QTest::mouseMove(window.get(), QPoint(50, 100));
            QVERIFY(Frame(0));
        }
        auto* counter = static_cast<HoverCounter*>(Item("counter"));
        counter->events = 0;
        for (int n = 1; n <= 3; ++n) {
            QVERIFY(Frame(n));
        }
        QCOMPARE(counter->events, 3);
    }
};

QTEST_MAIN(HoverRecheckTest)
#include "tst_hover_recheck.moc"
