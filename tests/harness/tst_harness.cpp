/*
 * Checks that a bare QQmlEngine compiles inline QML and that a property computed in QML reads back
 * from C++.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

class HarnessTest : public QObject {
    Q_OBJECT
private slots:
    void qmlEngineCreatesAnObject()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // An empty URL is enough here because the source imports only QtQml and needs no relative
        // paths.
        component.setData("import QtQml\nQtObject { property int answer: 6 * 7 }", QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // 42 comes from the engine evaluating the binding 6 * 7.
        QCOMPARE(object->property("answer").toInt(), 42);
    }
};

QTEST_MAIN(HarnessTest)
#include "tst_harness.moc"
