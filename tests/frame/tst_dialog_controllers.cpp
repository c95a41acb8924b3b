// The message, prompt, about and acknowledgements controllers driving the real
// windows of the widget module, as the main window and the launcher use them.
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

#include "AboutWindowController.h"
#include "AcknowledgementsWindowController.h"
#include "AppSettings.h"
#include "DialogController.h"
#include "InputDialogController.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)

using mivo::AppSettings;
using mivo::qt::AboutWindowController;
using mivo::qt::AcknowledgementsWindowController;
using mivo::qt::DialogController;
using mivo::qt::InputDialogController;

namespace {

// Windows are released through deferred deletes. Flushing those events at once lets a QPointer
// check show that a window is gone. It also lets cleanup destroy every window before the engine
// that built it.
void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Searches every descendant of root by objectName. Returns null for a null root or when nothing
// matches, so callers can test the result directly.
QQuickItem* Item(QObject* root, const char* objectName)
{
    return root != nullptr ? root->findChild<QQuickItem*>(QString::fromLatin1(objectName)) : nullptr;
}

// Returns false without waiting when the object is not a visible QQuickWindow, so a hidden dialog
// fails the caller's QVERIFY at once. Otherwise it waits until the window is reported active, so
// the synthetic mouse clicks that follow reach its controls.
bool Activate(QObject* object)
{
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (window == nullptr || !window->isVisible()) {
        return false;
    }
    window->requestActivate();
    return QTest::qWaitForWindowActive(window);
}

// The object name doubles as the failure message. A QVERIFY2 failure returns only from this
// helper, and the calling test records the failure.
void Click(QObject* object, const char* objectName)
{
    auto* window = qobject_cast<QQuickWindow*>(object);
    QQuickItem* item = Item(object, objectName);
    QVERIFY2(window != nullptr && item != nullptr, objectName);
    QVERIFY2(item->isVisible(), objectName);
    // The centre is mapped into window coordinates because QTest::mouseClick takes window
    // positions. For example, a 100 by 40 button gives the local point (50, 20), which mapToScene
    // shifts by the button's place in the window.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

} // namespace

// Each test gets a fresh engine and an empty settings file from init. Each test's controllers and
// windows are torn down in cleanup.
class DialogControllersTest : public QObject {
    Q_OBJECT

private:
    // Stands in as the data home, so settings and acknowledgement files stay inside a directory
    // that is removed with the test object.
    QTemporaryDir dataHome;
    std::unique_ptr<QQmlEngine> engine;
    // Whatever a test leaves open is closed in cleanup: a modal window would
    // take the input of the next test.
    std::vector<std::unique_ptr<DialogController>> dialogs;
    // There is at most one prompt at a time. MakePrompt replaces the previous one.
    std::unique_ptr<InputDialogController> prompt;
    // A QPointer becomes null once the window is deleted, so cleanup's delete does nothing after a
    // test has already removed the window.
    QPointer<QObject> promptWindow;

    QString SettingsPath() const
    {
        return dataHome.filePath(QStringLiteral("bellwyn/general_settings.mivo"));
    }

    // Each call builds a new AppSettings over its own QSettings on the same INI file. This models
    // a later start of the program reading what earlier instances wrote.
    std::shared_ptr<AppSettings> OpenSettings() const
    {
        return std::make_shared<AppSettings>(
            std::make_unique<QSettings>(SettingsPath(), QSettings::IniFormat));
    }

    // The keys stored in the "Dialogs" group of the file, read past AppSettings.
    QStringList StoredDialogKeys() const
    {
        // childKeys lists only direct keys of the group, so an empty list means no notice has been
        // silenced.
        QSettings file(SettingsPath(), QSettings::IniFormat);
        file.beginGroup(QStringLiteral("Dialogs"));
        return file.childKeys();
    }

    // Takes ownership of a controller created with new, so cleanup destroys it together with its
    // window. Returns the same pointer so calls can be chained.
    DialogController* Keep(DialogController* dialog)
    {
        dialogs.emplace_back(dialog);
        return dialog;
    }

    DialogController* Notice(std::shared_ptr<AppSettings> settings, const char* name)
    {
        // This is the standard notice: type 2 (information), the given settings, the
        // do-not-show-again checkbox enabled, and the name used as the settings key. Create is the
        // form that can leave a silenced notice hidden.
        return Keep(DialogController::Create("Rehearse with the full band.", "Welcome to Bell|wyn", 2,
            nullptr, engine.get(), std::move(settings), true, name));
    }

    // Ticks "Do not show again" (or not) and presses OK, as the user would.
    void Answer(DialogController* dialog, bool tickNeverShow)
    {
        QObject* window = dialog->GetQmlObject();
        // Clicks only land on an active window, so a hidden or silenced notice fails here instead
        // of at the click.
        QVERIFY(Activate(window));
        if (tickNeverShow) {
            // The checkbox must be ticked before OK, because OK closes the window and its choice
            // is read then.
            Click(window, "neverShowCheckbox");
        }
        Click(window, "okayButton");
        QVERIFY(!window->property("visible").toBool());
    }

    // A default-constructed std::function passed as onAccepted models a prompt without a callback.
    // The default type 2 is the information type.
    InputDialogController* MakePrompt(std::function<void(std::string)> onAccepted, int type = 2)
    {
        prompt = std::make_unique<InputDialogController>(
            "Name the new marker.", "Marker Name", type, nullptr, engine.get(), std::move(onAccepted));
        // The window is recorded separately so a test can still reach and delete it after the
        // controller has lost its link to it.
        promptWindow = prompt->GetQmlObject();
        return prompt.get();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dataHome.isValid());
        // Points the platform data directory at the temporary one for any code that resolves paths
        // from the environment rather than from SettingsPath.
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        QVERIFY(QDir().mkpath(dataHome.filePath(QStringLiteral("bellwyn"))));
        // A fixed Quick Controls style keeps item geometry and the click positions the same on
        // every platform.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    }

    void init()
    {
        // Removing the file stops a notice silenced in one test from staying hidden in the next.
        QFile::remove(SettingsPath());
        engine = std::make_unique<QQmlEngine>();
        // The module's QML files are looked up under this resource prefix.
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void cleanup()
    {
        // The order matters. Controllers go first, then the prompt and its window, then the
        // deferred deletes are flushed, and the engine goes last, because every window was made by
        // its components.
        dialogs.clear();
        prompt.reset();
        delete promptWindow;
        RunDeferredDeletes();
        engine.reset();
    }

    void typeNumberBecomesTheWindowsTypeText_data()
    {
        // Numbers 0, 1 and 2 map to error, warning and info. Any other number, including 5 and -1,
        // falls back to info.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("error") << 0 << "error";
        QTest::newRow("warning") << 1 << "warning";
        QTest::newRow("information") << 2 << "info";
        QTest::newRow("unknown number") << 5 << "info";
        QTest::newRow("negative") << -1 << "info";
    }

    void typeNumberBecomesTheWindowsTypeText()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        // This is the short constructor, with no settings and no name. Its defaults are checked
        // below: the "Acknowledge" text and no checkbox.
        QObject* window = Keep(new DialogController("Saved.", "Save Complete", type, nullptr, engine.get()))
                              ->GetQmlObject();
        QVERIFY(window != nullptr);
        QVERIFY(window->property("visible").toBool());
        QCOMPARE(window->property("type").toString(), text);
        QCOMPARE(window->property("title").toString(), QStringLiteral("Save Complete"));
        QCOMPARE(window->property("okCheckboxString").toString(), QStringLiteral("Acknowledge"));
        QCOMPARE(window->property("showCheckbox").toBool(), false);

        // The prompt must turn the same number into the same type text and pick the matching icon.
        MakePrompt({}, type);
        QCOMPARE(promptWindow->property("type").toString(), text);
        // The prompt's own answer for the unknown number: the information icon.
        QCOMPARE(Item(promptWindow, "iconImg")->property("source").toUrl(),
            QUrl(type == 0      ? "qrc:/images/error_icon.svg"
                    : type == 1 ? "qrc:/images/warning_icon.svg"
                                : "qrc:/images/info_icon.svg"));
    }

    // Messages reach the short constructor from exceptions and the web service;
    // the window renders styled text, so markup in them must stay inert. The
    // program's notices carry their own links and keep them.
    void outsideTextIsShownLiterallyNoticesKeepTheirMarkup()
    {
        // A worked example of the escaping: '<' becomes &lt;, '"' becomes &quot; and '&' becomes
        // &amp;. The newline stays a newline in the property.
        const std::string outside
            = "Server said: <img src=\"http://example.invalid/x.png\"> & <a href=\"x\">y</a>\nRetry";
        QObject* message
            = Keep(new DialogController(outside, "<b>Upload</b>", 0, nullptr, engine.get()))->GetQmlObject();
        QCOMPARE(message->property("text").toString(),
            QStringLiteral("Server said: &lt;img src=&quot;http://example.invalid/x.png&quot;&gt; &amp; "
                           "&lt;a href=&quot;x&quot;&gt;y&lt;/a&gt;\nRetry"));
        // This reads the rendered text item, not the property. The escaped tags must not appear
        // live, and the newline is shown as a <br>.
        const QString shown = Item(message, "msgTxtControl")->property("text").toString();
        QVERIFY2(!shown.contains(QLatin1String("<img")) && !shown.contains(QLatin1String("<a ")),
            qPrintable(shown));
        QVERIFY2(shown.endsWith(QLatin1String("<br>Retry")), qPrintable(shown));
        // The heading is plain text, so it is not escaped twice.
        QCOMPARE(message->property("title").toString(), QStringLiteral("<b>Upload</b>"));

        const std::string notice
            = "Follow these <a href=\"https://example.invalid/steps\">steps</a>.<br><br>1. Test.";
        // The long form passes the text through unchanged, links and <br> tags included, as the
        // comparison below checks.
        QObject* own = Keep(new DialogController(notice, "Welcome", 2, nullptr, engine.get(), nullptr, false,
                                "", false, true, false, "Acknowledge"))
                           ->GetQmlObject();
        QCOMPARE(own->property("text").toString(), QString::fromStdString(notice));
    }

    void everyAskedFlagReachesTheWindow()
    {
        // Each flag is asked for at once, so each window property can be matched to it.
        QObject* window
            = Keep(new DialogController("Read this first.", "Click Tool", 1, nullptr, engine.get(),
                       OpenSettings(), true, "ClickToolNotification", true, true, true, "I have read it"))
                  ->GetQmlObject();
        QVERIFY(window->property("visible").toBool());
        QCOMPARE(window->property("type").toString(), QStringLiteral("warning"));
        QVERIFY(window->property("showCheckbox").toBool());
        QVERIFY(window->property("makeNeverShowSecret").toBool());
        QVERIFY(window->property("largerWindow").toBool());
        QVERIFY(window->property("acknowledgeCheckbox").toBool());
        QCOMPARE(window->property("okCheckboxString").toString(), QStringLiteral("I have read it"));
        // OK waits for the acknowledgement.
        QVERIFY(!Item(window, "okayButton")->isEnabled());
    }

    void doNotShowAgainIsRememberedPerName()
    {
        auto settings = OpenSettings();

        // OK alone keeps the notice coming.
        DialogController* first = Notice(settings, "ShowRehearsalNotice");
        // A name that is not yet stored is wanted.
        QVERIFY(first->IsDialogWanted());
        Answer(first, false);
        QVERIFY(settings->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));
        // Plain OK writes nothing at all, not even a true value.
        QVERIFY(StoredDialogKeys().isEmpty());

        // The same name is shown again because the first answer did not tick the box.
        DialogController* second = Notice(settings, "ShowRehearsalNotice");
        QVERIFY(second->GetQmlObject()->property("visible").toBool());
        Answer(second, true);
        QVERIFY(!settings->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));
        // Already in the file, for the next start.
        QVERIFY(!OpenSettings()->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));

        // Next start: the notice is made but stays hidden and untouched.
        DialogController* silenced = Notice(OpenSettings(), "ShowRehearsalNotice");
        // The controller still exists and has a window, so callers can query it the same way in
        // both cases.
        QVERIFY(!silenced->IsDialogWanted());
        QObject* window = silenced->GetQmlObject();
        QVERIFY(window != nullptr);
        QVERIFY(!window->property("visible").toBool());
        // The hidden window keeps "INFO", unlike the lower-case type text that shown windows get.
        // This shows that nothing was set on it.
        QCOMPARE(window->property("type").toString(), QStringLiteral("INFO"));
        QCOMPARE(window->property("showCheckbox").toBool(), false);
        QCOMPARE(window->property("text").toString(), QStringLiteral("Rehearse with the full band."));

        // Another name is still shown.
        DialogController* other = Notice(settings, "ClickToolNotification");
        QVERIFY(other->GetQmlObject()->property("visible").toBool());
        // Only the silenced name is on disk. Showing another name added no key.
        QCOMPARE(StoredDialogKeys(), QStringList { QStringLiteral("ShowRehearsalNotice") });
    }

    void confirmingWithoutSettingsOrNameStoresNothing_data()
    {
        QTest::addColumn<bool>("withSettings");
        QTest::addColumn<QByteArray>("name");
        // The rows cover no settings, an empty name and a null name. Each still shows the
        // checkbox, but confirming it stores nothing.
        QTest::newRow("no settings") << false << QByteArray("ShowRehearsalNotice");
        QTest::newRow("no name") << true << QByteArray("");
        QTest::newRow("null name") << true << QByteArray();
    }

    void confirmingWithoutSettingsOrNameStoresNothing()
    {
        QFETCH(bool, withSettings);
        QFETCH(QByteArray, name);
        DialogController* dialog
            = Notice(withSettings ? OpenSettings() : nullptr, name.isNull() ? nullptr : name.constData());
        QVERIFY(dialog->IsDialogWanted());
        QVERIFY(dialog->GetQmlObject()->property("showCheckbox").toBool());
        Answer(dialog, true);
        QVERIFY(StoredDialogKeys().isEmpty());
        // An unstored name reads as "show", the same default seen after a plain OK.
        QVERIFY(OpenSettings()->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));
    }

    // The main window keeps one message: a new one deletes the old with its window.
    void aReplacedMessageTakesItsWindowAlong()
    {
        std::unique_ptr<DialogController> current
            = std::make_unique<DialogController>("First failure.", "Error", 0, nullptr, engine.get());
        QPointer<QObject> firstWindow = current->GetQmlObject();
        // Assigning a new controller destroys the old one. Its window goes through a deferred
        // delete, so the events are flushed before the QPointer check.
        current = std::make_unique<DialogController>("Second failure.", "Error", 0, nullptr, engine.get());
        RunDeferredDeletes();
        QVERIFY(firstWindow.isNull());
        QCOMPARE(current->GetQmlObject()->property("text").toString(), QStringLiteral("Second failure."));
        QVERIFY(current->GetQmlObject()->property("visible").toBool());
    }

    void promptAnswers_data()
    {
        QTest::addColumn<bool>("showInputField");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QStringList>("handedOver");
        // OK hands over the field's text once, including non-ASCII characters that round-trip
        // through std::string as UTF-8.
        QTest::newRow("OK with an answer")
            << true << QString::fromUtf8("Bühne – Szene 2") << QByteArray("okayButton")
            << QStringList { QString::fromUtf8("Bühne – Szene 2") };
        // With the field hidden, OK still calls onAccepted exactly once, with an empty string.
        QTest::newRow("OK, field hidden")
            << false << QString() << QByteArray("okayButton") << QStringList { QString() };
        // Cancel and negate reach no callback. They are counted through the window's signals
        // instead.
        QTest::newRow("Cancel") << true << QStringLiteral("Chorus") << QByteArray("cancelButton")
                                << QStringList {};
        QTest::newRow("negate") << false << QString() << QByteArray("negateButton") << QStringList {};
    }

    // The three answers of the quit prompt: only OK reaches onAccepted, with the
    // field's content; the other two are the window's own signals.
    void promptAnswers()
    {
        QFETCH(bool, showInputField);
        QFETCH(QString, value);
        QFETCH(QByteArray, button);
        QFETCH(QStringList, handedOver);
        QStringList received;
        InputDialogController* controller
            = MakePrompt([&received](std::string answer) { received << QString::fromStdString(answer); });
        QVERIFY(promptWindow != nullptr);
        QCOMPARE(promptWindow->property("title").toString(), QStringLiteral("Marker Name"));
        QCOMPARE(promptWindow->property("text").toString(), QStringLiteral("Name the new marker."));
        // String-based signal names are needed because these signals are declared in QML rather
        // than in C++.
        QSignalSpy cancelled(promptWindow.data(), SIGNAL(cancelled()));
        QSignalSpy negated(promptWindow.data(), SIGNAL(negated()));

        // The properties are set through the controller after the window already exists and is
        // shown.
        controller->SetProperty(QStringLiteral("acceptButtonText"), QStringLiteral("Save and Close"));
        controller->SetProperty(QStringLiteral("negateButtonText"), QStringLiteral("Close without Saving"));
        controller->SetProperty(QStringLiteral("showNegateButton"), true);
        controller->SetProperty(QStringLiteral("showInputField"), showInputField);
        controller->SetProperty(QStringLiteral("value"), value);
        QVERIFY(promptWindow->property("visible").toBool());
        QVERIFY(Activate(promptWindow));
        // The window logs "Closing" when it closes. ignoreMessage expects exactly that message and
        // fails the test if it never arrives.
        QTest::ignoreMessage(QtDebugMsg, "Closing");
        Click(promptWindow, button.constData());

        QCOMPARE(received, handedOver);
        QCOMPARE(cancelled.count(), button == "cancelButton" ? 1 : 0);
        QCOMPARE(negated.count(), button == "negateButton" ? 1 : 0);
        QVERIFY(!promptWindow->property("visible").toBool());
    }

    void promptWithoutCallbackAndAfterItsWindowIsGone()
    {
        // With no callback, OK must still close the window without calling an empty function.
        InputDialogController* controller = MakePrompt({});
        controller->SetProperty(QStringLiteral("value"), QStringLiteral("Verse"));
        QVERIFY(Activate(promptWindow));
        QTest::ignoreMessage(QtDebugMsg, "Closing");
        Click(promptWindow, "okayButton");
        QVERIFY(!promptWindow->property("visible").toBool());

        // The user deletes the window; the controller must not touch it afterwards.
        delete promptWindow;
        // The controller notices the deletion and reports no window.
        QVERIFY(controller->GetQmlObject() == nullptr);
        // Setting a property or accepting after the window is gone must do nothing.
        controller->SetProperty(QStringLiteral("visible"), true);
        controller->accepted();
    }

    void acknowledgementsText_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("shown");
        // An existing file is shown exactly as written. A missing file shows a fixed error text
        // instead.
        QTest::newRow("file") << true << QString::fromUtf8("RtMidi — MIT licence\nFluidSynth — LGPL 2.1\n");
        QTest::newRow("missing file") << false << QStringLiteral("Error: Unable to Load Acknowledgements.");
    }

    void acknowledgementsText()
    {
        QFETCH(bool, fileExists);
        QFETCH(QString, shown);
        const QString path = dataHome.filePath(QStringLiteral("acknowledgements.txt"));
        // Removed first so the missing-file row never sees a file left by the other row.
        QFile::remove(path);
        if (fileExists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(shown.toUtf8());
        }
        // The controller reads the file at the given path when it is built and shows its window at
        // once.
        AcknowledgementsWindowController controller(nullptr, engine.get(), path);
        QObject* window = controller.GetQmlObject();
        QVERIFY(window != nullptr);
        QCOMPARE(window->property("acknowledgementText").toString(), shown);
        QVERIFY(window->property("visible").toBool());
    }

    void aboutWindowIsFilledInAndEachClickReplacesTheAcknowledgements()
    {
        // AboutWindow is placed inside a plain Window, as in the main window. An empty URL is
        // enough because the component is built from inline data.
        QQmlComponent host(engine.get());
        host.setData("import QtQuick\nimport com.quillmere.mivo_ui\n"
                     "Window { width: 800; height: 600; AboutWindow { objectName: \"aboutWindow\" } }",
            QUrl());
        std::unique_ptr<QObject> mainWindow(host.create());
        QVERIFY2(mainWindow != nullptr, qPrintable(host.errorString()));
        QObject* about = mainWindow->findChild<QObject*>(QStringLiteral("aboutWindow"));
        QVERIFY(about != nullptr);

        const QString path = dataHome.filePath(QStringLiteral("about-acknowledgements.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("libarchive: BSD licence\n");
        }
        // The last argument leaves versionIdentifier empty, as the check below confirms.
        auto controller = std::make_unique<AboutWindowController>(about, engine.get(),
            QStringLiteral("2.4.1"), QStringLiteral("qrc:/images/info_icon.svg"), path, QString());
        QCOMPARE(about->property("version").toString(), QStringLiteral("2.4.1"));
        QCOMPARE(about->property("versionIdentifier").toString(), QString());
        QCOMPARE(about->property("logoSource").toUrl(), QUrl("qrc:/images/info_icon.svg"));
        // No acknowledgements window exists until the first click.
        QVERIFY(about->findChildren<QQuickWindow*>().isEmpty());

        // invokeMethod fires the QML signal just as the button would.
        QVERIFY(QMetaObject::invokeMethod(about, "acknowledgementsClicked"));
        const QList<QQuickWindow*> afterFirst = about->findChildren<QQuickWindow*>();
        QCOMPARE(afterFirst.size(), 1);
        QPointer<QQuickWindow> first = afterFirst.front();
        QCOMPARE(
            first->property("acknowledgementText").toString(), QStringLiteral("libarchive: BSD licence\n"));

        // A second click replaces the first window instead of adding one. The old window goes
        // through a deferred delete.
        QVERIFY(QMetaObject::invokeMethod(about, "acknowledgementsClicked"));
        RunDeferredDeletes();
        QVERIFY(first.isNull());
        const QList<QQuickWindow*> afterSecond = about->findChildren<QQuickWindow*>();
        QCOMPARE(afterSecond.size(), 1);
        QVERIFY(afterSecond.front()->isVisible());

        // The popup belongs to the main window: the controller leaves it alone.
        controller.reset();
        RunDeferredDeletes();
        QVERIFY(mainWindow->findChild<QObject*>(QStringLiteral("aboutWindow")) == about);
        QVERIFY(about->findChildren<QQuickWindow*>().isEmpty());
    }
};

QTEST_MAIN(DialogControllersTest)
#include "tst_dialog_controllers.moc"
