// The notice item as the show manager shows it: the root of a view of its own.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)

class MessageBoxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    // Every word of a long line can be read: it wraps inside the window.
    void viewTakesTheBoxSizeAndLongLinesWrapInsideIt()
    {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/mivo_ui/qml/MessageBox.qml")));
        QVERIFY2(view.status() == QQuickView::Ready,
            qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
        QCOMPARE(view.size(), QSize(500, 500));

        const QString longLine = QStringLiteral("Vamp 12 in song 3 now ends after it starts; ").repeated(4);
        view.rootObject()->setProperty("text", longLine + QStringLiteral("\n\nSecond paragraph"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        auto* text = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("messageText"));
        QVERIFY(text);
        QVERIFY(text->implicitWidth() > 500);
        QVERIFY(text->property("lineCount").toInt() > 3);
        const QRectF shown = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        QVERIFY(shown.left() >= 0 && shown.right() <= 500);
        QCOMPARE(view.size(), QSize(500, 500));
    }

    // A notice without a close button of its own is closed from the keyboard as
    // every other notice: Escape, Return or Enter where the text has the keys,
    // and Tab to its OK button, which Space presses. A held key closes it once.
    void theKeyboardClosesIt_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("toTheButton");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("Return") << int(Qt::Key_Return) << false;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << false;
        QTest::newRow("Escape on the button") << int(Qt::Key_Escape) << true;
        QTest::newRow("Space on the button") << int(Qt::Key_Space) << true;
    }

    void theKeyboardClosesIt()
    {
        QFETCH(int, key);
        QFETCH(bool, toTheButton);
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/mivo_ui/qml/MessageBox.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.rootObject()->setProperty("text", QStringLiteral("Two change log edits were fixed."));
        view.show();
        view.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&view));

        // A repeat of a key held down before the notice came does not close it.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QGuiApplication::sendEvent(&view, &repeat);
        QVERIFY(view.isVisible());

        auto* ok = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("okayButton"));
        QVERIFY(ok != nullptr && ok->isVisible());
        QCOMPARE(ok->property("text").toString(), QStringLiteral("OK"));
        if (toTheButton) {
            QTest::keyClick(&view, Qt::Key_Tab);
            QVERIFY(ok->hasActiveFocus());
        }
        QTest::keyClick(&view, static_cast<Qt::Key>(key));
        QTRY_VERIFY(!view.isVisible());
    }

    // Notices quote changelog texts: markup in them is shown, not obeyed.
    void markupIsShownAsWritten()
    {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/mivo_ui/qml/MessageBox.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        const QString marked = QStringLiteral("<b>Cut</b> ends<br>before it starts");
        view.rootObject()->setProperty("text", marked);

        auto* text = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("messageText"));
        QCOMPARE(text->property("text").toString(), marked);
        QCOMPARE(text->property("lineCount").toInt(), 1);
    }
};

QTEST_MAIN(MessageBoxTest)
#include "tst_message_box.moc"
