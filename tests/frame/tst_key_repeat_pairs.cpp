// A held key on X11: its repeats come as release and press pairs with one time
// stamp, which Qt's xcb plugin often passes on as fresh. They reach QML as
// repeats; everything else stays as the keyboard sent it.
#include "KeyRepeatPairs.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

using mivo::qt::KeyRepeatPairs;

namespace {

// Writes each key event its item is given: "P" a press, "R" a release, "r"
// after it when it came as a repeat.
const char* const kScene = R"(
import QtQuick
Window {
    width: 200; height: 100; visible: true
    property string seen: ""
    Item {
        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => { seen += " P" + (event.isAutoRepeat ? "r" : "") }
        Keys.onReleased: (event) => { seen += " R" + (event.isAutoRepeat ? "r" : "") }
    }
}
)";

// One key event as a platform plugin hands it to Qt.
struct Key {
    QEvent::Type type;
    ulong timestamp;
    int key = Qt::Key_Return;
    quint32 scanCode = 36;
    bool autoRepeat = false;
};

} // namespace

Q_DECLARE_METATYPE(QList<Key>)

class KeyRepeatPairsTest : public QObject {
    Q_OBJECT

private:
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    KeyRepeatPairs filter;

private slots:
    void initTestCase() { qApp->installEventFilter(&filter); }

    void init()
    {
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(window != nullptr, qPrintable(component.errorString()));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void aPairWithOneTimeStampIsARepeat_data()
    {
        constexpr auto P = QEvent::KeyPress;
        constexpr auto R = QEvent::KeyRelease;
        QTest::addColumn<QList<Key>>("keys");
        QTest::addColumn<QString>("seen");

        QTest::newRow("held: pairs with one time stamp") << QList<Key> { { P, 100 }, { R, 600 }, { P, 600 },
            { R, 633 }, { P, 633 }, { R, 700 } } << " P R Pr R Pr R";
        QTest::newRow("let go and pressed again")
            << QList<Key> { { P, 100 }, { R, 200 }, { P, 201 }, { R, 300 } } << " P R P R";
        QTest::newRow("another physical key")
            << QList<Key> { { P, 100 }, { R, 200 }, { P, 200, Qt::Key_Return, 104 }, { R, 300 } }
            << " P R P R";
        QTest::newRow("another key between")
            << QList<Key> { { P, 100 }, { R, 200 }, { R, 200, Qt::Key_Shift, 50 }, { P, 200 } } << " P R R P";
        QTest::newRow("synthesized, no scan code") << QList<Key> { { P, 100, Qt::Key_Return, 0 },
            { R, 200, Qt::Key_Return, 0 }, { P, 200, Qt::Key_Return, 0 } }
                                                   << " P R P";
        QTest::newRow("already marked by Qt") << QList<Key> { { P, 100 },
            { R, 600, Qt::Key_Return, 36, true }, { P, 600, Qt::Key_Return, 36, true }, { R, 700 } }
                                              << " P Rr Pr R";
    }

    void aPairWithOneTimeStampIsARepeat()
    {
        QFETCH(QList<Key>, keys);
        QFETCH(QString, seen);
        for (const Key& key : keys) {
            QWindowSystemInterface::handleExtendedKeyEvent(window.get(), key.timestamp, key.type, key.key,
                Qt::NoModifier, key.scanCode, 0, 0, QString(), key.autoRepeat);
            QWindowSystemInterface::flushWindowSystemEvents();
        }
        QCOMPARE(window->property("seen").toString(), seen);
    }
};

QTEST_MAIN(KeyRepeatPairsTest)
#include "tst_key_repeat_pairs.moc"
