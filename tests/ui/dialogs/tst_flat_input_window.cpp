// The prompt as its users drive it: created from its URL, given a title, a
// text and a type, then shown; the quit prompt also relabels the buttons,
// shows the third one, hides the input field and lets Escape mean "no".
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

#include "DialogTestSupport.h"

// Links the module's static QML plugin into the test so that FlatInputWindow.qml and its types
// resolve when createWindow loads it.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)

using namespace mivo::test;

namespace {
// The recorder listens to all three signals, so a test can prove that only the expected one fired
// and that the others stayed silent.
const QStringList kAllSignals = { "accepted", "cancelled", "negated" };
}

class FlatInputWindowTest : public QObject {
    Q_OBJECT

private:
    // A fresh engine comes from init() for each test function, and cleanup() releases it only
    // after the window is gone.
    std::unique_ptr<QQmlEngine> m_engine;
    // Set by makePrompt and owned here: cleanup() deletes it and clears it for the next test.
    QQuickWindow* m_window = nullptr;

    // Loads the prompt with no initial properties and sets title, text and type afterwards. On a
    // load error it prints the errors and returns null, so the caller's QVERIFY fails at once.
    QQuickWindow* makePrompt()
    {
        QString errors;
        m_window = createWindow(*m_engine, QStringLiteral("FlatInputWindow.qml"), {}, &errors);
        if (!m_window) {
            qWarning("%s", qPrintable(errors));
            return nullptr;
        }
        m_window->setProperty("title", "Marker Name");
        m_window->setProperty("text", "Name the new marker.");
        m_window->setProperty("type", "info");
        return m_window;
    }

    // The set-up of the "Unsaved Changes" prompt.
    void makeQuitPrompt()
    {
        // Dereferences m_window, so makePrompt must have succeeded first. It sets the labels and
        // the three switches that the quit prompt differs by.
        m_window->setProperty("acceptButtonText", "Save and Close");
        m_window->setProperty("cancelButtonText", "Cancel");
        m_window->setProperty("negateButtonText", "Close without Saving");
        m_window->setProperty("showNegateButton", true);
        m_window->setProperty("showInputField", false);
        m_window->setProperty("escToNegate", true);
    }

    // Looks the object name up inside the current window only, so it needs m_window to be set.
    QQuickItem* item(const char* name) { return findItem(m_window, name); }

private slots:
    // The style is set once, before any engine or window exists, because a style takes effect only
    // before QML controls are loaded.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void init() { m_engine = makeEngine(); }

    // A modal window left open would block the windows of the next test.
    void cleanup()
    {
        // The window is deleted while the engine that created it still exists, and the engine is
        // released after it.
        delete m_window;
        m_window = nullptr;
        m_engine.reset();
    }

    // Before showing, the prompt is hidden and application-modal, and its title goes to the label
    // rather than the window title. The type "info" picks info_icon.svg, and the negate button is
    // hidden. Once shown, the width is 425, the size is fixed and the input field has focus.
    void createdHiddenWithFixedWidthAndTheFieldFocused()
    {
        QVERIFY(makePrompt());
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->modality(), Qt::ApplicationModal);
        QCOMPARE(m_window->title(), QString());
        QCOMPARE(item("msgTitleControl")->property("text").toString(), QStringLiteral("Marker Name"));
        QCOMPARE(item("iconImg")->property("source").toUrl(), QUrl("qrc:/images/info_icon.svg"));
        QCOMPARE(item("negateButton")->isVisible(), false);

        SignalRecorder recorder(m_window, kAllSignals);
        QVERIFY(showAndActivate(m_window));
        QCOMPARE(m_window->width(), 425);
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        QCOMPARE(m_window->activeFocusItem(), item("field"));

        // What the user types is the `value` the controller reads on accepted().
        for (char c : QByteArray("Chorus"))
            QTest::keyClick(m_window, c);
        QCOMPARE(m_window->property("value").toString(), QStringLiteral("Chorus"));
        // The window logs "Closing" when it closes. An expected message that never comes fails the
        // test, so this also checks that Return closed the window.
        QTest::ignoreMessage(QtDebugMsg, "Closing");
        QTest::keyClick(m_window, Qt::Key_Return);
        QCOMPARE(recorder.signalsSeen, QStringList { "accepted" });
    }

    // With the field hidden, OK is enabled even for an empty answer. With the field shown, "" and
    // the whitespace-only "  " both disable it, and "x" enables it.
    void okNeedsAnAnswerWhenAsked_data()
    {
        QTest::addColumn<bool>("showInputField");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("field hidden") << false << "" << true;
        QTest::newRow("empty") << true << "" << false;
        QTest::newRow("blank") << true << "  " << false;
        QTest::newRow("answered") << true << "x" << true;
    }

    // Return follows the OK button: a blank answer is not accepted by key either.
    void okNeedsAnAnswerWhenAsked()
    {
        QFETCH(bool, showInputField);
        QFETCH(QString, value);
        QFETCH(bool, okEnabled);
        QVERIFY(makePrompt());
        m_window->setProperty("showInputField", showInputField);
        m_window->setProperty("value", value);
        SignalRecorder recorder(m_window, kAllSignals);
        QVERIFY(showAndActivate(m_window));

        QCOMPARE(item("okayButton")->isEnabled(), okEnabled);
        // "Closing" is expected only when OK is enabled, because a disabled OK leaves the window
        // open and an unmet expectation would fail the row.
        if (okEnabled)
            QTest::ignoreMessage(QtDebugMsg, "Closing");
        QTest::keyClick(m_window, Qt::Key_Return);

        QCOMPARE(recorder.signalsSeen, okEnabled ? QStringList { "accepted" } : QStringList {});
        // A refused Return leaves the prompt shown.
        QCOMPARE(m_window->isVisible(), !okEnabled);
        // The value is never trimmed or cleared: "  " stays "  " whether or not the prompt closes.
        QCOMPARE(m_window->property("value").toString(), value);
    }

    // Each row names a button by its object name and gives the one signal a click on it must emit.
    void eachButtonClosesThenEmitsItsOneSignal_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Cancel") << QByteArray("cancelButton") << "cancelled";
        QTest::newRow("OK") << QByteArray("okayButton") << "accepted";
        QTest::newRow("negate") << QByteArray("negateButton") << "negated";
    }

    // Uses the quit prompt, so the negate button is visible and can be clicked, and checks its
    // relabelled texts before clicking.
    void eachButtonClosesThenEmitsItsOneSignal()
    {
        QFETCH(QByteArray, button);
        QFETCH(QString, expected);
        QVERIFY(makePrompt());
        makeQuitPrompt();
        SignalRecorder recorder(m_window, kAllSignals);
        QVERIFY(showAndActivate(m_window));
        QCOMPARE(item("okayButton")->property("text").toString(), QStringLiteral("Save and Close"));
        QCOMPARE(item("negateButton")->property("text").toString(), QStringLiteral("Close without Saving"));
        QVERIFY(item("negateButton")->isVisible());

        QTest::ignoreMessage(QtDebugMsg, "Closing");
        clickItem(m_window, item(button.constData()));

        QCOMPARE(recorder.signalsSeen, QStringList { expected });
        // windowVisibleAt holds the window's visibility at the moment each signal fired. { false }
        // means the window was already hidden when its single signal came.
        QCOMPARE(recorder.windowVisibleAt, QList<bool> { false });
        QVERIFY(!m_window->isVisible());
    }

    // escToNegate alone decides what Escape emits. The rows vary the field and the negate button
    // to show that Escape negates even while the negate button is hidden.
    void escapeCancelsOrNegates_data()
    {
        QTest::addColumn<bool>("escToNegate");
        QTest::addColumn<bool>("showInputField");
        QTest::addColumn<bool>("showNegateButton");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cancel") << false << true << false << "cancelled";
        QTest::newRow("negate, its button hidden") << true << true << false << "negated";
        QTest::newRow("negate, the quit prompt") << true << false << true << "negated";
        QTest::newRow("cancel, no field") << false << false << true << "cancelled";
    }

    void escapeCancelsOrNegates()
    {
        QFETCH(bool, escToNegate);
        QFETCH(bool, showInputField);
        QFETCH(bool, showNegateButton);
        QFETCH(QString, expected);
        QVERIFY(makePrompt());
        m_window->setProperty("escToNegate", escToNegate);
        m_window->setProperty("showInputField", showInputField);
        m_window->setProperty("showNegateButton", showNegateButton);
        SignalRecorder recorder(m_window, kAllSignals);
        QVERIFY(showAndActivate(m_window));

        QTest::ignoreMessage(QtDebugMsg, "Closing");
        QTest::keyClick(m_window, Qt::Key_Escape);

        QCOMPARE(recorder.signalsSeen, QStringList { expected });
        QCOMPARE(recorder.windowVisibleAt, QList<bool> { false });
    }

    // The quit prompt hides the field, so as in the "field hidden" row OK stays enabled with an
    // empty answer and Return accepts.
    void returnAcceptsTheQuitPromptWithoutAField()
    {
        QVERIFY(makePrompt());
        makeQuitPrompt();
        SignalRecorder recorder(m_window, kAllSignals);
        QVERIFY(showAndActivate(m_window));

        // Typing goes nowhere: a hidden field takes no text, so the answer stays empty.
        for (char c : QByteArray("yes"))
            QTest::keyClick(m_window, c);

        QTest::ignoreMessage(QtDebugMsg, "Closing");
        QTest::keyClick(m_window, Qt::Key_Return);
        QCOMPARE(recorder.signalsSeen, QStringList { "accepted" });
        QCOMPARE(m_window->property("value").toString(), QString());
    }

    // A plain close() still logs "Closing" but emits none of the three signals, so a controller
    // sees no answer at all.
    void titleBarCloseEmitsNothing()
    {
        QVERIFY(makePrompt());
        SignalRecorder recorder(m_window, kAllSignals);
        QVERIFY(showAndActivate(m_window));

        QTest::ignoreMessage(QtDebugMsg, "Closing");
        m_window->close();

        QVERIFY(!m_window->isVisible());
        QVERIFY(recorder.signalsSeen.isEmpty());
    }
};

QTEST_MAIN(FlatInputWindowTest)
#include "tst_flat_input_window.moc"
