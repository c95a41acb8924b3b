// The message window as the dialog controllers use it: created from its URL
// with `title` and `text`, then typed, decorated and shown.
#include <QColor>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

#include "DialogTestSupport.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)

using namespace mivo::test;

namespace {

// Stands in for the desktop's handlers of the link schemes under test.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // The URLs handed to the handler, in the order they arrive.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

// init gives each test a fresh engine, makeDialog creates that test's window into m_window, and
// cleanup deletes both. Tests then drive the window through its properties, keys and clicks.
class FlatDialogWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QQmlEngine> m_engine;
    QQuickWindow* m_window = nullptr;

    // Stores the window in m_window so item() and cleanup can reach it. If loading fails, it logs
    // the reason and returns null, which the callers' QVERIFY turns into a failure.
    QQuickWindow* makeDialog(const QString& title = QStringLiteral("Edit Failed"),
        const QString& text = QStringLiteral("The cut overlaps a vamp."))
    {
        QString errors;
        m_window = createWindow(*m_engine, QStringLiteral("FlatDialogWindow.qml"),
            { { "title", title }, { "text", text } }, &errors);
        if (!m_window)
            qWarning("%s", qPrintable(errors));
        return m_window;
    }

    QQuickItem* item(const char* name) { return findItem(m_window, name); }

private slots:
    // The style is set once, before any engine loads QML.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    // A new engine per test, so no component or window created by one test reaches the next.
    void init() { m_engine = makeEngine(); }

    // A modal window left open would block the windows of the next test.
    void cleanup()
    {
        // The window is deleted before the engine that created it.
        delete m_window;
        m_window = nullptr;
        m_engine.reset();
    }

    void createdHiddenWithTheHeadingInsideAndAnEmptyTitleBar()
    {
        QVERIFY(makeDialog(QStringLiteral("Edit Failed"), QStringLiteral("The cut overlaps a vamp.")));
        QVERIFY(!m_window->isVisible());
        // The window is created hidden and application-modal. The heading goes into
        // msgTitleControl while the native title stays empty, and type starts as INFO.
        QCOMPARE(m_window->modality(), Qt::ApplicationModal);
        QCOMPARE(item("msgTitleControl")->property("text").toString(), QStringLiteral("Edit Failed"));
        QCOMPARE(
            item("msgTxtControl")->property("text").toString(), QStringLiteral("The cut overlaps a vamp."));
        QCOMPARE(m_window->title(), QString());
        QCOMPARE(m_window->property("type").toString(), QStringLiteral("INFO"));
    }

    void typeSelectsIconAndTint_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<QString>("defaultTitle");
        // Type matching ignores case (see "ERROR"). An unknown type falls back to no icon, a
        // silver tint and the information title.
        QTest::newRow("error") << "error"
                               << "qrc:/images/error_icon.svg" << QColor("#FF5757") << "Error";
        QTest::newRow("warning") << "warning"
                                 << "qrc:/images/warning_icon.svg" << QColor("#FFC400") << "Warning";
        QTest::newRow("info") << "info"
                              << "qrc:/images/info_icon.svg" << QColor("#00AEEF") << "Information";
        QTest::newRow("upper case") << "ERROR"
                                    << "qrc:/images/error_icon.svg" << QColor("#FF5757") << "Error";
        QTest::newRow("unknown") << "notice"
                                 << "" << QColor("silver") << "Information";
    }

    void typeSelectsIconAndTint()
    {
        QFETCH(QString, type);
        QFETCH(QString, icon);
        QFETCH(QColor, tint);
        QFETCH(QString, defaultTitle);

        QVERIFY(makeDialog());
        // Type is set after creation, so the icon and tint must follow the change through their
        // bindings.
        m_window->setProperty("type", type);

        QQuickItem* image = item("iconImg");
        QVERIFY(image);
        QCOMPARE(image->property("source").toUrl(), QUrl(icon));
        QCOMPARE(item("iconOverlay")->property("color").value<QColor>(), tint);

        QVariant result;
        // The QML functions are called by name with QVariant arguments, since they take and return
        // var.
        QVERIFY(QMetaObject::invokeMethod(
            m_window, "getIconFromType", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, type)));
        QCOMPARE(result.toString(), icon);
        QVERIFY(QMetaObject::invokeMethod(
            m_window, "getDefaultTitleFromType", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, type)));
        QCOMPARE(result.toString(), defaultTitle);

        // The icon item reserves room only for a real icon.
        if (icon.isEmpty()) {
            QCOMPARE(item("icon")->height(), 0.0);
        } else {
            // Waits for the SVG to load; the 72-pixel icon height is checked only once the image
            // is ready.
            QTRY_COMPARE(image->property("status").toInt(), 1 /* Image.Ready */);
            QCOMPARE(item("icon")->height(), 72.0);
        }
    }

    void confirmKeysAcceptAndClose_data()
    {
        QTest::addColumn<int>("key");
        // Escape also accepts rather than cancels: each of these keys emits accepted alone.
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    void confirmKeysAcceptAndClose()
    {
        QFETCH(int, key);
        QVERIFY(makeDialog());
        m_window->setProperty("type", "error");
        // checkboxConfirmed is recorded as well, so a stray one would show up in the comparison.
        SignalRecorder recorder(m_window, { "accepted", "checkboxConfirmed" });
        QVERIFY(showAndActivate(m_window));

        QTest::keyClick(m_window, Qt::Key(key));

        QCOMPARE(recorder.signalsSeen, QStringList { "accepted" });
        QVERIFY(!m_window->isVisible());
    }

    void acknowledgeBoxHoldsBackOkAndTheKeys()
    {
        QVERIFY(makeDialog());
        m_window->setProperty("acknowledgeCheckbox", true);
        m_window->setProperty("okCheckboxString", "I have read the notice");
        SignalRecorder recorder(m_window, { "accepted" });
        QVERIFY(showAndActivate(m_window));

        QQuickItem* box = item("activateOkayCheckBox");
        QQuickItem* ok = item("okayButton");
        QVERIFY(box->isVisible());
        QCOMPARE(box->property("checkboxTextStr").toString(), QStringLiteral("I have read the notice"));
        // With acknowledgeCheckbox set, OK starts disabled, and neither the keys nor a click on OK
        // accept until the box is ticked.
        QVERIFY(!ok->isEnabled());

        for (Qt::Key key : { Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter })
            QTest::keyClick(m_window, key);
        clickItem(m_window, ok);
        QVERIFY(recorder.signalsSeen.isEmpty());
        QVERIFY(m_window->isVisible());

        clickItem(m_window, box);
        QVERIFY(box->property("checked").toBool());
        QVERIFY(ok->isEnabled());
        QTest::keyClick(m_window, Qt::Key_Return);
        QCOMPARE(recorder.signalsSeen, QStringList { "accepted" });
        QVERIFY(!m_window->isVisible());
    }

    void tickedNeverShowBoxConfirmsBeforeAccepting_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QStringList>("expected");
        // A tick is reported before accepted, so whoever listens learns of it before the window
        // closes.
        QTest::newRow("ticked") << true << QStringList { "checkboxConfirmed", "accepted" };
        QTest::newRow("not ticked") << false << QStringList { "accepted" };
    }

    void tickedNeverShowBoxConfirmsBeforeAccepting()
    {
        QFETCH(bool, tick);
        QFETCH(QStringList, expected);
        QVERIFY(makeDialog());
        m_window->setProperty("showCheckbox", true);
        SignalRecorder recorder(m_window, { "accepted", "checkboxConfirmed" });
        QVERIFY(showAndActivate(m_window));

        QQuickItem* box = item("neverShowCheckbox");
        QVERIFY(box->isVisible());
        QCOMPARE(box->property("checkboxTextStr").toString(), QStringLiteral("Do not show again"));
        if (tick)
            clickItem(m_window, box);
        clickItem(m_window, item("okayButton"));

        QCOMPARE(recorder.signalsSeen, expected);
        QVERIFY(!m_window->isVisible());
    }

    void secretBoxShowsWhileCtrlIsHeldAndItsTickStillCounts()
    {
        QVERIFY(makeDialog());
        m_window->setProperty("makeNeverShowSecret", true);
        SignalRecorder recorder(m_window, { "accepted", "checkboxConfirmed" });
        QVERIFY(showAndActivate(m_window));
        QQuickItem* box = item("neverShowCheckbox");
        // In secret mode the box stays hidden until Ctrl is held.
        QVERIFY(!box->isVisible());

        QTest::keyPress(m_window, Qt::Key_Control);
        QVERIFY(m_window->property("toggleNeverShowHeld").toBool());
        QVERIFY(box->isVisible());

        // Another key released with Ctrl still down keeps the box. (QTest's
        // own release would let go of Ctrl as well.)
        QKeyEvent pressA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
        QKeyEvent releaseA(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(m_window, &pressA);
        QCoreApplication::sendEvent(m_window, &releaseA);
        QVERIFY(box->isVisible());

        const QPointF centre = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
        // The click carries the Ctrl modifier, so the box stays shown while it is ticked.
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier, centre.toPoint());
        QVERIFY(box->property("checked").toBool());

        // Releasing Ctrl hides the box but keeps its tick, which the OK click then reports through
        // checkboxConfirmed.
        QTest::keyRelease(m_window, Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(!m_window->property("toggleNeverShowHeld").toBool());
        QVERIFY(!box->isVisible());

        clickItem(m_window, item("okayButton"));
        QCOMPARE(recorder.signalsSeen, (QStringList { "checkboxConfirmed", "accepted" }));
    }

    void shownBoxHidesAfterTheFirstCtrlPressWhenSecret()
    {
        QVERIFY(makeDialog());
        m_window->setProperty("showCheckbox", true);
        m_window->setProperty("makeNeverShowSecret", true);
        QVERIFY(showAndActivate(m_window));
        QQuickItem* box = item("neverShowCheckbox");
        QVERIFY(box->isVisible());

        // A box that was shown from the start survives the first Ctrl press and hides when Ctrl is
        // released.
        QTest::keyPress(m_window, Qt::Key_Control);
        QVERIFY(box->isVisible());
        QTest::keyRelease(m_window, Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(!box->isVisible());
    }

    void heightFollowsTheBoxesAndNothingResizes_data()
    {
        QTest::addColumn<bool>("largerWindow");
        QTest::addColumn<int>("width");
        QTest::newRow("normal") << false << 325;
        QTest::newRow("larger") << true << 500;
    }

    void heightFollowsTheBoxesAndNothingResizes()
    {
        QFETCH(bool, largerWindow);
        QFETCH(int, width);
        QVERIFY(makeDialog());
        m_window->setProperty("type", "warning");
        m_window->setProperty("largerWindow", largerWindow);
        QVERIFY(showAndActivate(m_window));

        // The size is fixed when minimum equals maximum and the window is at that size, so the
        // user cannot resize it.
        auto fixedSize = [this] {
            return m_window->minimumSize() == m_window->maximumSize()
                && m_window->size() == m_window->maximumSize();
        };
        QCOMPARE(m_window->width(), width);
        QVERIFY(fixedSize());
        const int without = m_window->height();
        QVERIFY(without > 72 + 32);

        m_window->setProperty("showCheckbox", true);
        const int boxHeight = qRound(item("neverShowCheckbox")->height());
        QVERIFY(boxHeight > 0);
        // Showing the box grows the window by the box's height plus 16. For example, a 24-pixel
        // box on a 180-pixel window gives 220. QTRY waits because the size follows by binding.
        QTRY_COMPARE(m_window->height(), without + boxHeight + 16);
        QCOMPARE(m_window->width(), width);
        QVERIFY(fixedSize());

        m_window->setProperty("showCheckbox", false);
        QTRY_COMPARE(m_window->height(), without);
        QVERIFY(fixedSize());
    }

    // Messages are markup, yet the controllers' plain line breaks still break.
    void messageKeepsLineBreaksAndMarkup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        // A plain newline breaks the line, <br> breaks within markup, and escaped entities show as
        // text on a single line.
        QTest::newRow("line break") << "Could not save.\nThe disk is full." << 2;
        QTest::newRow("markup") << "Could not save.<br><b>The disk is full.</b>" << 2;
        QTest::newRow("escaped markup") << "&lt;br&gt; &amp; &lt;b&gt;" << 1;
    }

    void messageKeepsLineBreaksAndMarkup()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QVERIFY(makeDialog(QStringLiteral("Save Failed"), text));
        QCOMPARE(item("msgTxtControl")->property("lineCount").toInt(), lines);
    }

    void linksOpenOnlyWebPages()
    {
        LinkCatcher catcher;
        const QStringList schemes = { "http", "https", "file", "mailto", "ftp", "smb" };
        // Each scheme gets a handler, so any link the window opens through QDesktopServices
        // reaches the catcher instead of the desktop.
        for (const QString& scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");

        QVERIFY(makeDialog(QStringLiteral("Download Failed"),
            QStringLiteral("See <a href=\"https://quillmere.example/help\">the help page</a>.")));
        QQuickItem* message = item("msgTxtControl");
        const QStringList links = {
            "https://quillmere.example/help",
            "HTTP://quillmere.example/",
            "file:///etc/passwd",
            "mailto:someone@quillmere.example",
            "ftp://quillmere.example/",
            "smb://server/share",
            "/usr/bin/xterm",
        };
        // Emitting linkActivated directly runs the window's link handler, as a click on each link
        // would.
        for (const QString& link : links)
            QVERIFY(QMetaObject::invokeMethod(message, "linkActivated", Q_ARG(QString, link)));

        // Handlers are removed before the comparison, so a failed QCOMPARE does not leave them
        // installed.
        for (const QString& scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
        // Only the two web links arrive, with scheme case ignored. The other schemes and the bare
        // path are never opened.
        QCOMPARE(catcher.opened,
            (QList<QUrl> { QUrl("https://quillmere.example/help"), QUrl("HTTP://quillmere.example/") }));
    }
};

// Creates the application the windows need and runs each private slot as a test, with init and
// cleanup around each one.
QTEST_MAIN(FlatDialogWindowTest)
#include "tst_flat_dialog_window.moc"
