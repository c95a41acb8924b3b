// The edit-tool frame as the tool controllers reach it from C++: documents
// created by URL, objects found by name, the panel's signals as connected by
// signature, the buttons' keys and the event id's clipboard copy.
#include <QAbstractListModel>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

// Pulls in the QML plugin named here, so its types resolve when the engine imports the module from
// the qrc path added in init().
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)

namespace {

// The bare frame, with no tool contents; it is used to check the frame's own window settings,
// defaults and close signal.
const QUrl kEditToolUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/mivo_ui/qml/EditTool.qml"));
// A tool built on the frame that carries the bar-and-beat panel, the event id label and the
// buttons; every test that looks up objects by name creates this one.
const QUrl kSampleToolUrl(QStringLiteral("qrc:/widgets2/fixtures/SampleEditTool.qml"));

// A song's bar list as the controllers hand it over: a C++ model whose rows
// carry the role "bar" beside others (so delegates see no `modelData`).
class BarListModel : public QAbstractListModel {
public:
    // bars is the row count; the model stores nothing else and computes each cell from its row.
    explicit BarListModel(int bars)
        : bars_(bars)
    {
    }

    // Flat list: only the invalid root has rows, so a view never sees nested children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : bars_; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid index or a row past the count gives an empty QVariant.
        if (!index.isValid() || index.row() >= bars_)
            return {};
        // Bars are text numbered from 1, so row 2 shows "3" and row 9 shows "10", as the
        // displayText checks below expect.
        if (role == kBarRole)
            return QString::number(index.row() + 1);
        // Row 2 gives 3840. None of these tests read this role; it gives the rows a second role
        // beside "bar".
        if (role == kTickRole)
            return index.row() * 1920;
        return {};
    }

    QHash<int, QByteArray> roleNames() const override
    {
        // These names are how QML reaches the roles; a delegate sees "bar" and "tick" as roles,
        // not a single modelData value.
        return { { kBarRole, "bar" }, { kTickRole, "tick" } };
    }

private:
    // Custom roles start above Qt::UserRole so they cannot collide with Qt's own roles.
    static constexpr int kBarRole = Qt::UserRole + 1;
    static constexpr int kTickRole = Qt::UserRole + 2;
    // Fixed at construction; the model emits no row changes, so the count must not change while a
    // view holds it.
    int bars_;
};

// Records the order in which the panel's change signals arrive.
class SignalOrder : public QObject {
    Q_OBJECT
public:
    // The slots append to this in arrival order; a test compares it whole and clears it between
    // steps.
    QStringList names;
public slots:
    // Each slot is connected by its SIGNAL/SLOT string in selectAllSetsTheWholeRangeInOrder, so
    // its name must match the string used there.
    void inBar() { names << QStringLiteral("inBar"); }
    void outBar() { names << QStringLiteral("outBar"); }
    void inBeat() { names << QStringLiteral("inBeat"); }
    void outBeat() { names << QStringLiteral("outBeat"); }
};

// Beats are plain ints from 1: beatList(4) gives 1, 2, 3, 4, so index 1 shows 2 and index 3 shows
// 4. Zero or a negative count gives an empty list.
QVariantList beatList(int beats)
{
    QVariantList list;
    for (int beat = 1; beat <= beats; ++beat)
        list << beat;
    return list;
}

} // namespace

// Each test gets a fresh engine from init(), creates one window from a URL into window_, and
// cleanup() destroys the window before the engine.
class EditToolFrameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> engine_;
    // Declared after engine_, so it is also destroyed first if the test object dies; cleanup()
    // resets it explicitly anyway.
    std::unique_ptr<QQuickWindow> window_;
    // Shared by every test and handed to QML by pointer; the test object owns it, so it outlives
    // each window. With 12 rows the indices run 0 to 11, which is why selectAll leaves the out bar
    // at 11.
    BarListModel bars_ { 12 };

    // Returns null after logging the component's errors when loading fails, when creation fails or
    // when the root is not a QQuickWindow; callers QVERIFY the result.
    std::unique_ptr<QQuickWindow> create(const QUrl& url)
    {
        QQmlComponent component(engine_.get(), url);
        // A URL that fails to load or parse stops here, before create() is tried.
        if (!component.isReady()) {
            qWarning().noquote() << component.errorString();
            return {};
        }
        // Holding the created root at once means a root of the wrong type is deleted on return
        // instead of leaking.
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning().noquote() << component.errorString();
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        // Ownership moves to the returned pointer only when the cast succeeded; otherwise object
        // deletes the root at scope end.
        if (window)
            object.release();
        return std::unique_ptr<QQuickWindow>(window);
    }

    // Searches every object under the window by objectName and returns null if none matches;
    // helpers that dereference the result at once rely on the sample tool having that name.
    QObject* named(const char* name) const { return window_->findChild<QObject*>(QString::fromLatin1(name)); }

    // A controller's setup: models into the four boxes, indices chosen.
    void fillBoxes(int inBar, int outBar, int inBeat, int outBeat)
    {
        // Both bar boxes share the one 12-row C++ model; the beat boxes get a list of four ints.
        // Models go in first, so each index set below names an existing row.
        named("inBarInput")->setProperty("model", QVariant::fromValue<QObject*>(&bars_));
        named("outBarInput")->setProperty("model", QVariant::fromValue<QObject*>(&bars_));
        named("inBeatInput")->setProperty("model", beatList(4));
        named("outBeatInput")->setProperty("model", beatList(4));
        // Indices are zero-based rows: fillBoxes(2, 9, 1, 3) selects bars "3" and "10" and beats 2
        // and 4.
        named("inBarInput")->setProperty("currentIndex", inBar);
        named("outBarInput")->setProperty("currentIndex", outBar);
        named("inBeatInput")->setProperty("currentIndex", inBeat);
        named("outBeatInput")->setProperty("currentIndex", outBeat);
    }

    // Key and mouse tests need an exposed window to deliver events to. A failed QVERIFY here
    // returns only from this helper; the failure is still recorded, but the calling test runs on.
    void showWindow()
    {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Returns the item the box exposes as comboControl; focus and clicks go to that item rather
    // than to the wrapper found by name.
    static QQuickItem* innerBox(QObject* comboBox)
    {
        return comboBox->property("comboControl").value<QQuickItem*>();
    }

private slots:
    // A fixed style gives sizes, layout and key handling that do not depend on the platform. It is
    // set once, before any engine loads the controls.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    // A new engine per test keeps component and type caches from carrying over from one test to
    // the next.
    void init()
    {
        engine_ = std::make_unique<QQmlEngine>();
        // The qrc root under which the module lives, matching the path in kEditToolUrl.
        engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void cleanup()
    {
        // Window before engine: the window's QML objects are torn down while the engine that
        // created them still exists.
        window_.reset();
        engine_.reset();
    }

    void frameIsAFixedApplicationModalDialog()
    {
        // The bare frame is fixed at 360 x 300 by equal minimum and maximum sizes, and has no edit
        // mode and an empty event id until a controller sets them.
        window_ = create(kEditToolUrl);
        QVERIFY(window_);
        QCOMPARE(window_->title(), QStringLiteral("Edit Tool"));
        QCOMPARE(window_->modality(), Qt::ApplicationModal);
        QVERIFY(window_->flags().testFlag(Qt::Dialog));
        QCOMPARE(window_->size(), QSize(360, 300));
        QCOMPARE(window_->minimumSize(), QSize(360, 300));
        QCOMPARE(window_->maximumSize(), QSize(360, 300));
        QCOMPARE(window_->property("isEdit").toBool(), false);
        QCOMPARE(window_->property("eventId").toString(), QString());
        QVERIFY(window_->property("theme").value<QObject*>());
        QCOMPARE(window_->property("topSpacer").value<QQuickItem*>()->height(), 30.0);

        // Tools that bind another size keep that one; the sample sizes itself
        // from the panel's laid-out box width (2 x 100 + 200).
        window_ = create(kSampleToolUrl);
        // Assigning the new window deletes the bare frame.
        QVERIFY(window_);
        QCOMPARE(window_->size(), QSize(400, 260));
        // Minimum and maximum follow whatever size the tool binds, 400 x 260 here, so the window
        // stays fixed.
        QCOMPARE(window_->minimumSize(), window_->size());
        QCOMPARE(window_->maximumSize(), window_->size());
    }

    void closingTheWindowEmitsWindowClosing()
    {
        window_ = create(kEditToolUrl);
        QVERIFY(window_);
        // String-based SIGNAL() because the signal is declared in QML and has no C++ member to
        // point at.
        QSignalSpy closing(window_.get(), SIGNAL(windowClosing()));
        showWindow();
        // Closing must emit windowClosing exactly once and leave the window hidden.
        window_->close();
        QCOMPARE(closing.count(), 1);
        QVERIFY(!window_->isVisible());
    }

    void controllerFindsThePanelAndTheFourBoxesByName()
    {
        window_ = create(kSampleToolUrl);
        QVERIFY(window_);
        // Set before the boxes are filled, so the label check at the end reads the id a controller
        // gave.
        window_->setProperty("isEdit", true);
        window_->setProperty("eventId", QStringLiteral("B-7"));

        QObject* panel = named("barAndBeatPanel");
        QVERIFY(panel);
        for (const char* name : { "inBarInput", "outBarInput", "inBeatInput", "outBeatInput" })
            QVERIFY2(named(name), name);

        // Rows 2 and 9 show bars "3" and "10", and beat rows 1 and 3 show 2 and 4; the panel's
        // properties report the shown text, not the indices.
        fillBoxes(2, 9, 1, 3);
        QCOMPARE(named("inBarInput")->property("displayText").toString(), QStringLiteral("3"));
        QCOMPARE(named("outBarInput")->property("displayText").toString(), QStringLiteral("10"));
        // count is the model's full 12 rows, not the selection.
        QCOMPARE(named("outBarInput")->property("count").toInt(), 12);
        QCOMPARE(panel->property("inBar").toString(), QStringLiteral("3"));
        QCOMPARE(panel->property("outBar").toString(), QStringLiteral("10"));
        QCOMPARE(panel->property("inBeat").toString(), QStringLiteral("2"));
        QCOMPARE(panel->property("outBeat").toString(), QStringLiteral("4"));
        QCOMPARE(named("eventIdLabel")->property("value").toString(), QStringLiteral("B-7"));
    }

    void selectAllSetsTheWholeRangeInOrder()
    {
        window_ = create(kSampleToolUrl);
        QVERIFY(window_);
        QObject* panel = named("barAndBeatPanel");
        // Starts away from the ends (bars 5 and 7, beats 2 and 3), so every box has to move and
        // each change signal fires.
        fillBoxes(4, 6, 1, 2);

        SignalOrder order;
        // connect returns false when a signature does not exist on the panel, so a renamed QML
        // signal fails here.
        QVERIFY(connect(panel, SIGNAL(inBarInputChanged()), &order, SLOT(inBar())));
        QVERIFY(connect(panel, SIGNAL(outBarInputChanged()), &order, SLOT(outBar())));
        QVERIFY(connect(panel, SIGNAL(inBeatInputChanged()), &order, SLOT(inBeat())));
        QVERIFY(connect(panel, SIGNAL(outBeatInputChanged()), &order, SLOT(outBeat())));
        QSignalSpy inRequests(panel, SIGNAL(inBeatInputUpdateRequest(QVariant)));
        QSignalSpy outRequests(panel, SIGNAL(outBeatInputUpdateRequest(QVariant)));

        // selectAll is a QML function, invoked by name with no arguments.
        QVERIFY(QMetaObject::invokeMethod(panel, "selectAll"));
        // One change per box, in the order in bar, out bar, in beat, out beat.
        QCOMPARE(order.names, QStringList({ "inBar", "outBar", "inBeat", "outBeat" }));
        // First row to last: 0 and 11 for the 12 bars, 0 and 3 for the four beats.
        QCOMPARE(named("inBarInput")->property("currentIndex").toInt(), 0);
        QCOMPARE(named("outBarInput")->property("currentIndex").toInt(), 11);
        QCOMPARE(named("inBeatInput")->property("currentIndex").toInt(), 0);
        QCOMPARE(named("outBeatInput")->property("currentIndex").toInt(), 3);
        // Changes made by code, selectAll included, must not raise a beat update request.
        QCOMPARE(inRequests.count(), 0);
        QCOMPARE(outRequests.count(), 0);

        // Indices already at the ends report nothing.
        order.names.clear();
        // All four boxes are already at the ends, so no change signal fires.
        QVERIFY(QMetaObject::invokeMethod(panel, "selectAll"));
        QVERIFY(order.names.isEmpty());
    }

    void userChoiceAsksForBeatsButCodeDoesNot()
    {
        window_ = create(kSampleToolUrl);
        QVERIFY(window_);
        QObject* panel = named("barAndBeatPanel");
        // Every box at row 0, then shown, so that mouse and key events land.
        fillBoxes(0, 0, 0, 0);
        showWindow();

        QSignalSpy inBarChanges(panel, SIGNAL(inBarInputChanged()));
        QSignalSpy inRequests(panel, SIGNAL(inBeatInputUpdateRequest(QVariant)));
        // The window has its own inBarChanged, which must follow each panel change one for one.
        QSignalSpy windowInBarChanges(window_.get(), SIGNAL(inBarChanged()));

        // From code: the change only.
        named("inBarInput")->setProperty("currentIndex", 2);
        QCOMPARE(inBarChanges.count(), 1);
        QCOMPARE(windowInBarChanges.count(), 1);
        QCOMPARE(inRequests.count(), 0);

        // A click on row 5 of the open list, which shows in a window of its own
        // below the box: the change, then the request.
        QQuickItem* box = innerBox(named("inBarInput"));
        // A click 20 px into the box at mid height, mapped to scene coordinates, opens its popup.
        QTest::mouseClick(
            window_.get(), Qt::LeftButton, {}, box->mapToScene(QPointF(20, box->height() / 2)).toPoint());
        QObject* popup = named("inBarInput")->property("choices").value<QObject*>();
        // Opening can take more than one event loop pass, so QTRY polls until the popup reports
        // opened.
        QTRY_VERIFY(popup->property("opened").toBool());
        auto* list = named("inBarInput")->property("choiceList").value<QQuickItem*>();
        QVERIFY(list);
        QTRY_VERIFY(list->window()->isExposed());
        QQuickItem* row = nullptr;
        // itemAtIndex gives the delegate for row 5 only once the list has created it; QVERIFY(row)
        // catches a list that has not laid it out yet.
        QVERIFY(
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 5)));
        QVERIFY(row);
        // The row is clicked through the popup's own window, not the tool window, in that window's
        // coordinates.
        QTest::mouseClick(list->window(), Qt::LeftButton, {},
            row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        QTRY_VERIFY(!popup->property("visible").toBool());
        QCOMPARE(named("inBarInput")->property("currentIndex").toInt(), 5);
        // The user's choice adds the second change (the first came from code) and exactly one
        // request, which carries the chosen row 5.
        QCOMPARE(inBarChanges.count(), 2);
        QCOMPARE(windowInBarChanges.count(), 2);
        QCOMPARE(inRequests.count(), 1);
        QCOMPARE(inRequests.at(0).at(0).toInt(), 5);

        // Keys on the Out Bar box: open, three rows down, Return.
        QSignalSpy outBarChanges(panel, SIGNAL(outBarInputChanged()));
        QSignalSpy outRequests(panel, SIGNAL(outBeatInputUpdateRequest(QVariant)));
        // Focus on the out-bar box, then Space opens it; three Down presses from row 0 reach row
        // 3, and Return accepts that row.
        innerBox(named("outBarInput"))->forceActiveFocus();
        QTest::keyClick(window_.get(), Qt::Key_Space);
        QObject* outPopup = named("outBarInput")->property("choices").value<QObject*>();
        QTRY_VERIFY(outPopup->property("opened").toBool());
        for (int step = 0; step < 3; ++step)
            QTest::keyClick(window_.get(), Qt::Key_Down);
        QTest::keyClick(window_.get(), Qt::Key_Return);
        QTRY_VERIFY(!outPopup->property("visible").toBool());
        QCOMPARE(named("outBarInput")->property("currentIndex").toInt(), 3);
        QCOMPARE(outBarChanges.count(), 1);
        QCOMPARE(outRequests.count(), 1);
        QCOMPARE(outRequests.at(0).at(0).toInt(), 3);
        // The out-bar choice must not send an in-beat request; the count stays at the one from the
        // click.
        QCOMPARE(inRequests.count(), 1);
    }

    void enterInAClosedBoxPressesEnter()
    {
        window_ = create(kSampleToolUrl);
        QVERIFY(window_);
        fillBoxes(0, 0, 0, 0);
        showWindow();
        QSignalSpy enter(named("barAndBeatPanel"), SIGNAL(pressEnter()));
        // The keypad Enter key, not Return, goes to each closed box in turn; each box must report
        // it as one pressEnter, 4 in all.
        for (const char* name : { "inBarInput", "outBarInput", "inBeatInput", "outBeatInput" }) {
            innerBox(named(name))->forceActiveFocus();
            QTest::keyClick(window_.get(), Qt::Key_Enter);
        }
        QCOMPARE(enter.count(), 4);
    }

    // Each row gives the focused button, the key, and how many okay and cancel clicks must follow.
    void returnAndEscapeOnTheButtons_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("okays");
        QTest::addColumn<int>("cancels");
        QTest::newRow("Return on OK") << "okButton" << int(Qt::Key_Return) << 1 << 0;
        // Escape cancels whichever button has focus.
        QTest::newRow("Escape on OK") << "okButton" << int(Qt::Key_Escape) << 0 << 1;
        QTest::newRow("Escape on Cancel") << "cancelButton" << int(Qt::Key_Escape) << 0 << 1;
        // Return on a focused Cancel does what the focus shows.
        QTest::newRow("Return on Cancel") << "cancelButton" << int(Qt::Key_Return) << 0 << 1;
        // Space activates the focused button like a click.
        QTest::newRow("Space on OK") << "okButton" << int(Qt::Key_Space) << 1 << 0;
    }

    void returnAndEscapeOnTheButtons()
    {
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(int, okays);
        QFETCH(int, cancels);

        window_ = create(kSampleToolUrl);
        QVERIFY(window_);
        showWindow();
        QObject* buttons = named("editButtons");
        QSignalSpy okayClicked(buttons, SIGNAL(okayClicked()));
        QSignalSpy cancelClicked(buttons, SIGNAL(cancelClicked()));
        // The window's createRequest must fire once for each OK and never for Cancel, so its count
        // is compared with okays.
        QSignalSpy created(window_.get(), SIGNAL(createRequest(QString, QString, QString, QString)));

        // The buttons item exposes each button as a property whose name is the row's focused
        // column.
        auto* button = buttons->property(focused.toLatin1()).value<QQuickItem*>();
        QVERIFY(button);
        button->forceActiveFocus();
        // Stops early if the button could not take focus, so a lost key press is not mistaken for
        // wrong key handling.
        QVERIFY(button->hasActiveFocus());
        QTest::keyClick(window_.get(), Qt::Key(key));
        QCOMPARE(okayClicked.count(), okays);
        QCOMPARE(cancelClicked.count(), cancels);
        QCOMPARE(created.count(), okays);
    }

    void buttonsClick()
    {
        window_ = create(kSampleToolUrl);
        QVERIFY(window_);
        showWindow();
        QObject* buttons = named("editButtons");
        QSignalSpy okayClicked(buttons, SIGNAL(okayClicked()));
        QSignalSpy cancelClicked(buttons, SIGNAL(cancelClicked()));
        auto* ok = buttons->property("okButton").value<QQuickItem*>();
        auto* cancel = buttons->property("cancelButton").value<QQuickItem*>();
        QCOMPARE(ok->width(), cancel->width());
        // Equal widths, with OK to the right of Cancel.
        QVERIFY(ok->x() > cancel->x());
        // (10, 10) lies inside each button.
        QTest::mouseClick(window_.get(), Qt::LeftButton, {}, ok->mapToScene(QPointF(10, 10)).toPoint());
        QTest::mouseClick(window_.get(), Qt::LeftButton, {}, cancel->mapToScene(QPointF(10, 10)).toPoint());
        QCOMPARE(okayClicked.count(), 1);
        QCOMPARE(cancelClicked.count(), 1);
    }

    void eventIdClickCopiesTheShownText()
    {
        window_ = create(kSampleToolUrl);
        QVERIFY(window_);
        showWindow();
        QObject* label = named("eventIdLabel");
        auto* value = label->findChild<QQuickItem*>(QStringLiteral("valueText"));
        auto* notice = label->findChild<QQuickItem*>(QStringLiteral("copiedNotice"));
        QVERIFY(value && notice);
        // With an empty eventId the label shows "(none)", and that shown text is what a click
        // copies.
        QCOMPARE(value->property("text").toString(), QStringLiteral("(none)"));
        QVERIFY(!notice->isVisible());

        // A different known value first proves that the click wrote the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        const QPoint onValue = value->mapToScene(QPointF(5, value->height() / 2)).toPoint();
        QElapsedTimer sinceFirstClick;
        QTest::mouseClick(window_.get(), Qt::LeftButton, {}, onValue);
        // Started right after the first click, so elapsed measures the notice's time on screen
        // from that click.
        sinceFirstClick.start();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("(none)"));
        QVERIFY(notice->isVisible());

        // A second click while the notice shows does not keep it longer.
        QTest::qWait(600);
        // At 600 ms the notice still shows; this second click must not restart its timer.
        QTest::mouseClick(window_.get(), Qt::LeftButton, {}, onValue);
        QVERIFY(notice->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 3000);
        // A timer restarted at 600 ms and lasting at least 900 ms would hide the notice no sooner
        // than 1500 ms, failing the upper bound.
        QVERIFY2(sinceFirstClick.elapsed() >= 900, qPrintable(QString::number(sinceFirstClick.elapsed())));
        QVERIFY2(sinceFirstClick.elapsed() < 1500, qPrintable(QString::number(sinceFirstClick.elapsed())));

        // Changing the window's eventId updates the shown text at once, and the next click copies
        // the new text.
        window_->setProperty("eventId", QStringLiteral("C-3"));
        QCOMPARE(value->property("text").toString(), QStringLiteral("C-3"));
        QTest::mouseClick(window_.get(), Qt::LeftButton, {}, onValue);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("C-3"));
        QVERIFY(notice->isVisible());
    }
};

QTEST_MAIN(EditToolFrameTest)
#include "tst_edit_tool_frame.moc"
