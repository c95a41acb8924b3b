/*
 * Drives the real main window in-process for scenario tests. Free helpers install a user's files
 * (a show, settings, an OSC port) under a home folder and build altered copies of the demo show.
 * Rig then starts a MusicalMainController over a fresh engine and recording product, and records
 * each controller and Dialog message it announces. Its methods press, type, scroll, send OSC and
 * advance the product's clock, and most of them end in Settle. Settle round-trips a marker through
 * the GUI dispatcher so that later reads of window properties, player ticks and models see every
 * earlier report. Restart and the destructor tear down in a fixed order before anything is
 * rebuilt.
 */
#include "ScenarioRig.h"

#include "DialogController.h"
#include "EditToolController.h"
#include "ExportManager.h"
#include "InstalledShow.h"
#include "MivoEventController.h"
#include "MivoOscCallbacks.h"
#include "MusicalMainController.h"
#include "RecordingProduct.h"
#include "TimeLineCaesuraController.h"
#include "TimeLineMarkerController.h"
#include "TimeRegionController.h"
#include "TimelineController.h"

#include <OscServer.h>
#include <OscUdpClient.h>
#include <osc_settings.h>

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/Click.h>
#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/Repeat.h>
#include <mivo_core/CL/TempoScale.h>
#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_core/mivo_midi/ShowJsonWriter.h>
#include <mivo_core/notify/GuiDispatcher.h>
#include <mivo_player_core/Interface.h>

#include <QAbstractItemModel>
#include <QDeadlineTimer>
#include <QFile>
#include <QFont>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextLayout>
#include <QThreadPool>
#include <QUdpSocket>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

namespace scenario {

namespace {

namespace fs = std::filesystem;

// "0007" -> "7"; a label that is not a number stays as it is.
QString WithoutLeadingZeros(QString text)
{
    // Only leading zeros are removed and at least one character is kept: "0000" becomes "0" and "
    // 012 " becomes "12".
    text = text.trimmed();
    while (text.size() > 1 && text.startsWith(QLatin1Char('0'))) {
        text.remove(0, 1);
    }
    return text;
}

void InstallShowFolder(const fs::path& dataFolder, const fs::path& show)
{
    fs::create_directories(dataFolder);
    // With no show given, the demo show's folder name is used and the demo is installed there;
    // otherwise the show is copied under its own folder name and recorded as the current show.
    const std::string name
        = show.empty() ? std::string(mivo::InstalledShow::kDemoShowFolderName) : show.filename().string();
    if (show.empty()) {
        mivo::InstalledShow::InstallDemoShow(dataFolder, mivo::InstalledShow::DemoShowSource());
        return;
    }
    // A recursive copy with no overwrite option, into a data folder that has just been created.
    fs::copy(show, dataFolder / name, fs::copy_options::recursive);
    mivo::InstalledShow::WriteCurrentShow(dataFolder, name);
}

fs::path DataFolderOf(const fs::path& home)
{
    return home / "bellwyn";
}

// The user's files of a first start: the show, and the settings the options ask for.
void InstallUserFiles(const RigOptions& options)
{
    const fs::path dataFolder = DataFolderOf(options.home);
    InstallShowFolder(dataFolder, options.show);
    // The settings file is written only when the options carry bytes. If it cannot be opened, the
    // step is skipped without a warning.
    if (!options.generalSettings.isEmpty()) {
        QFile settings(QString::fromStdString((dataFolder / "general_settings.mivo").string()));
        if (settings.open(QIODevice::WriteOnly)) {
            settings.write(options.generalSettings);
        }
    }
    if (options.osc) {
        // A port free now; the window's listener takes it.
        QUdpSocket probe;
        // Binding to port 0 lets the system choose a free port. The port is read and released so
        // that the settings file can name it for the window to bind.
        probe.bind(QHostAddress::LocalHost, 0);
        const int port = probe.localPort();
        probe.close();
        mivo::osc::OscSettings(true, port).Write((dataFolder / "osc_settings.mivo").string());
    }
}

} // namespace

QString NoticeText(const QObject* notice)
{
    // A load notice is a view whose root item holds the text.
    if (const auto* view = qobject_cast<const QQuickView*>(notice); view != nullptr && view->rootObject()) {
        // A view is read through its root item; any other object is read directly; null yields an
        // empty string.
        return view->rootObject()->property("text").toString();
    }
    return notice == nullptr ? QString() : notice->property("text").toString();
}

bool ReadsLeftToRight(const QString& text)
{
    // One line wide enough that nothing wraps, so every cursor position lies on the same line and
    // can be compared by x alone.
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    // Each counted character must sit strictly right of the one before it; the first check passes
    // against -1. Empty text returns true.
    qreal before = -1;
    for (qsizetype at = 0; at < text.size(); ++at) {
        // The marks that set a direction take no room.
        if (text.at(at).category() == QChar::Other_Format) {
            continue;
        }
        const qreal x = line.cursorToX(static_cast<int>(at));
        if (x <= before) {
            return false;
        }
        before = x;
    }
    return true;
}

QList<QQuickItem*> SceneItems(QQuickItem* root)
{
    QList<QQuickItem*> items;
    if (root != nullptr) {
        items.append(root);
    }
    // Breadth-first: the list grows while it is walked, so the root comes first, then its
    // children, then theirs. A null root gives an empty list.
    for (qsizetype i = 0; i < items.size(); ++i) {
        items += items[i]->childItems();
    }
    return items;
}

std::filesystem::path DemoShowWith(const std::filesystem::path& folder,
    const std::function<void(mivo_midi::ShowInfo&, std::vector<mivo_midi::SongInfo>&)>& change)
{
    // The demo show is copied to folder/show and its show file is rewritten with whatever `change`
    // did to the parsed show info and songs.
    const fs::path show = folder / "show";
    fs::copy(mivo::InstalledShow::DemoShowSource(), show, fs::copy_options::recursive);
    const std::string file = (show / mivo_midi::ShowDataReader::kShowFileName).string();
    auto [info, songs] = mivo_midi::ShowDataReader::ReadShowJson(file);
    change(info, songs);
    mivo_midi::ShowJsonWriter::WriteFile(info, songs, file);
    return show;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

fs::path DemoShowToRepair(const fs::path& folder)
{
    const fs::path show = DemoShowWith(folder, [](auto&, auto&) {});
    const std::string logFile = (show / "Lantern Street-1.0.logdata").string();
    // Opens the show's change log with the show's key, adds entries to song "1" and writes the log
    // back over the same file.
    CL::ChangeLog changelog(logFile, (show / "show.key").string());
    CL::SongLog& song = changelog.GetOrAddSongLog("1");
    song.Add(std::make_unique<CL::Cut>(7680, 1920, "CUT9", 0));
    song.Add(std::make_unique<CL::Repeat>(13440, 11520, "REPEAT9", 2));
    changelog.WriteToFile(logFile);
    return show;
}

fs::path DemoShowWithEveryLoadNotice(const fs::path& folder)
{
    // Starts from the show to repair, so its log holds those entries plus the ones added here.
    const fs::path show = DemoShowToRepair(folder);
    const std::string logFile = (show / "Lantern Street-1.0.logdata").string();
    CL::ChangeLog changelog(logFile, (show / "show.key").string());
    CL::SongLog& song = changelog.GetOrAddSongLog("1");
    song.Add(std::make_unique<CL::Click>(1920, 3840, "CLICK9", 6));
    song.Add(std::make_unique<CL::TempoScale>(16320, 17280, "TEMPO9", 1.5));
    changelog.WriteToFile(logFile);
    return show;
}

fs::path InstallShow(const RigOptions& options)
{
    // A rig-less install has no temporary folder to fall back on, so a home is required.
    if (options.home.empty()) {
        qFatal("scenario rig: InstallShow needs a home folder");
    }
    InstallUserFiles(options);
    const fs::path dataFolder = DataFolderOf(options.home);
    // Returns the installed show's folder inside the data folder, as InstalledShow::Locate finds
    // it, not the source path given in the options.
    return dataFolder / fs::path(mivo::InstalledShow::Locate(dataFolder).showFolder).filename();
}

Rig::Rig(RigOptions optionsIn)
    : options(std::move(optionsIn))
{
    home = options.home;
    // With no home in the options, the rig makes one inside a temporary folder it owns for its
    // lifetime.
    if (home.empty()) {
        workDir = std::make_unique<QTemporaryDir>();
        if (!workDir->isValid()) {
            qFatal("scenario rig: no temporary folder");
        }
        home = fs::path(workDir->filePath(QStringLiteral("data")).toStdString());
    }
    // Files are installed only when the data folder does not exist yet, so a home reused from an
    // earlier run keeps its files.
    if (!fs::exists(DataFolderOf(home))) {
        RigOptions install = options;
        install.home = home;
        InstallUserFiles(install);
    }
    Start_();
}

Rig::~Rig()
{
    // The controller and engine are torn down before the temporary folder is deleted, so the
    // folder is not removed under them.
    Quit_();
    workDir.reset();
}

void Rig::Restart()
{
    Quit_();
    Start_();
}

void Rig::Start_()
{
    // Set before anything else is built, so the data location resolves under this rig's home again
    // after Restart.
    qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(home.string())));
    product = std::make_unique<main_window_test::RecordingProduct>();
    // These flags are set before the controller is built over the product, so the start sees them.
    product->oscEnabled = options.osc;
    product->midiInput = options.midiInput;
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The controller keeps plain pointers to the engine and product; Quit_ therefore destroys it
    // before either of them.
    controller = std::make_unique<mivo::qt::MusicalMainController>(engine.get(), product.get());
    created.clear();
    // Read as each message comes: the window of an earlier one may be gone by
    // the time a flow asks.
    messages.clear();
    // Each announced controller is recorded by name. For a "Dialog", its title and notice text are
    // also captured at that moment.
    QObject::connect(controller.get(), &mivo::qt::MusicalMainController::controllerCreated, controller.get(),
        [this](const QString& name, QObject* announced) {
            created.push_back({ name, announced });
            auto* dialog = qobject_cast<mivo::qt::QmlController*>(announced);
            QObject* view = dialog == nullptr ? nullptr : dialog->GetQmlObject();
            if (name == QLatin1String("Dialog")) {
                messages.emplace_back(view == nullptr ? QString() : view->property("title").toString(),
                    view == nullptr ? QString() : NoticeText(view));
            }
        });
    // The song is in once its mixer page is.
    QDeadlineTimer limit(20000);
    // Polls every 20 ms, for at most 20 s, until the mixer controller exists. It continues after
    // the limit even if no mixer controller has appeared.
    while (controller->GetMixerController() == nullptr && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    Settle();
}

void Rig::Quit_()
{
    // The recorded controllers are dropped before the controller is destroyed; the pointers are
    // QPointers, which clear once their objects go.
    created.clear();
    controller.reset();
    // As the application waits for its work off the GUI thread as it ends.
    QThreadPool::globalInstance()->waitForDone();
    // Deferred deletes are flushed before the engine goes, so no QML object outlives it. The
    // product goes last because the controller used it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine.reset();
    product.reset();
}

QObject* Rig::Window() const
{
    return controller->GetQmlObject();
}

Interface& Rig::Player() const
{
    return *controller->GetPlayer();
}

std::shared_ptr<Interface> Rig::PlayerHandle() const
{
    return controller->GetPlayer();
}

std::filesystem::path Rig::DataFolder() const
{
    return DataFolderOf(home);
}

std::filesystem::path Rig::ShowFolder() const
{
    return fs::path(controller->GetShowFolder());
}

// ---------------------------------------------------------------- pressing

QQuickItem* Rig::Find(const QString& objectName) const
{
    return Find(Window(), objectName);
}

QQuickItem* Rig::Find(QObject* scope, const QString& objectName) const
{
    return FindIn(scope, objectName);
}

bool Rig::Press(QObject* scope, const QString& objectName)
{
    return PressIn(scope, objectName);
}

QQuickItem* FindIn(QObject* scope, const QString& objectName)
{
    // A match counts only if it is visible and its window is shown. The scope itself counts if it
    // carries the name and is visible.
    if (scope == nullptr) {
        return nullptr;
    }
    QList<QQuickItem*> shown;
    for (QQuickItem* item : scope->findChildren<QQuickItem*>(objectName)) {
        if (item->isVisible() && item->window() != nullptr && item->window()->isVisible()) {
            shown.append(item);
        }
    }
    if (auto* item = qobject_cast<QQuickItem*>(scope);
        item && item->objectName() == objectName && item->isVisible()) {
        shown.append(item);
    }
    // Exactly one shown match is required: both none and several give null with a warning naming
    // the count.
    if (shown.size() != 1) {
        qWarning("scenario rig: %lld visible items named \"%s\"", static_cast<long long>(shown.size()),
            qPrintable(objectName));
        return nullptr;
    }
    return shown.front();
}

bool Rig::Press(const QString& objectName)
{
    return Press(Window(), objectName);
}

bool PressIn(QObject* scope, const QString& objectName)
{
    QQuickItem* button = FindIn(scope, objectName);
    if (button == nullptr) {
        return false;
    }
    if (!button->isEnabled()) {
        qWarning("scenario rig: \"%s\" is disabled", qPrintable(objectName));
        return false;
    }
    // The clicked signal is emitted directly rather than sending a mouse event, so position and
    // overlapping items play no part. One processEvents pass then handles the queued work.
    if (!QMetaObject::invokeMethod(button, "clicked")) {
        qWarning("scenario rig: \"%s\" has no clicked signal", qPrintable(objectName));
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

namespace {

// The made row of the mixer page showing that track; null when none is made.
QQuickItem* MadeMixerTrack(QObject* window, const QString& trackName)
{
    auto* quickWindow = qobject_cast<QQuickWindow*>(window);
    for (QQuickItem* item : SceneItems(quickWindow == nullptr ? nullptr : quickWindow->contentItem())) {
        // A track row: the item that says when its mute is clicked.
        if (item->isVisible() && item->metaObject()->indexOfSignal("muteClicked()") >= 0
            && item->metaObject()->indexOfProperty("isSolo") >= 0 && item->property("name") == trackName) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

QQuickItem* Rig::MixerTrack(const QString& trackName) const
{
    if (QQuickItem* row = MadeMixerTrack(Window(), trackName)) {
        return row;
    }
    // The page makes a row once it comes near the view: it is scrolled to, as
    // a user scrolls to it.
    auto* window = qobject_cast<QQuickWindow*>(Window());
    // Slots are matched through their model's name. For each slot, the nearest Flickable ancestor
    // is scrolled so that the slot's top sits at the top of the content.
    for (QQuickItem* slot : SceneItems(window == nullptr ? nullptr : window->contentItem())) {
        auto* model = slot->objectName().startsWith(QLatin1String("trackSlot"))
            ? slot->property("model").value<QObject*>()
            : nullptr;
        if (model == nullptr || model->property("name").toString() != trackName) {
            continue;
        }
        for (QQuickItem* area = slot->parentItem(); area != nullptr; area = area->parentItem()) {
            if (area->inherits("QQuickFlickable")) {
                auto* content = area->property("contentItem").value<QQuickItem*>();
                area->setProperty("contentY", slot->mapToItem(content, QPointF(0, 0)).y());
                break;
            }
        }
        // After each scroll the page is polled every 20 ms, for up to 5 s, for the row it makes.
        // When that fails, the next matching slot is tried.
        QDeadlineTimer limit(5000);
        while (!limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (QQuickItem* row = MadeMixerTrack(Window(), trackName)) {
                return row;
            }
        }
    }
    return nullptr;
}

bool Rig::PressOnMixerTrack(const QString& trackName, const QString& buttonName)
{
    QQuickItem* track = MixerTrack(trackName);
    // If no row is found, the list is empty and the warning below is given. Otherwise the first
    // visible, enabled item with that name is clicked.
    for (QQuickItem* item : SceneItems(track)) {
        if (item->objectName() == buttonName && item->isVisible() && item->isEnabled()) {
            const bool sent = QMetaObject::invokeMethod(item, "clicked");
            QCoreApplication::processEvents();
            return sent;
        }
    }
    qWarning(
        "scenario rig: no \"%s\" on the mixer's track \"%s\"", qPrintable(buttonName), qPrintable(trackName));
    return false;
}

bool Rig::ActivateWindow()
{
    auto* window = qobject_cast<QQuickWindow*>(Window());
    if (window == nullptr) {
        return false;
    }
    window->show();
    window->requestActivate();
    // The result is whether the window became active within QTest's default wait.
    return QTest::qWaitForWindowActive(window);
}

void Rig::PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // QTest's key on a window goes through the shortcut map as a real key does:
    // a ShortcutOverride to the focused item first.
    QTest::keyClick(qobject_cast<QWindow*>(Window()), key, modifiers);
    // Lets the key's effects run before the caller reads the window.
    QCoreApplication::processEvents();
}

void Rig::RepeatKey(Qt::Key key, int repeats)
{
    QString text;
    // Keys that type a character carry that text with the event; any other key is sent with empty
    // text.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        text = QStringLiteral("\r");
        break;
    case Qt::Key_Escape:
        text = QStringLiteral("\x1b");
        break;
    case Qt::Key_Space:
        text = QStringLiteral(" ");
        break;
    default:
        break;
    }
    for (int repeat = 0; repeat < repeats; ++repeat) {
        // Each repeat sends a release and then a press to the window holding focus, as a held key
        // does. If no window has focus, the remaining repeats are dropped.
        for (const QEvent::Type type : { QEvent::KeyRelease, QEvent::KeyPress }) {
            QWindow* active = QGuiApplication::focusWindow();
            if (active == nullptr) {
                return;
            }
            qt_handleKeyEvent(active, type, key, Qt::NoModifier, text, true);
            QCoreApplication::processEvents();
        }
        Settle();
    }
}

QQuickItem* Rig::FocusedItem() const
{
    auto* window = qobject_cast<QQuickWindow*>(Window());
    return window == nullptr ? nullptr : window->activeFocusItem();
}

bool Rig::SendOsc(const QString& line)
{
    // A line with no OSC address is refused without sending anything.
    if (!mivo::osc::OscUdpClient::HasAddress(line)) {
        return false;
    }
    return SendOscDatagram(mivo::osc::OscUdpClient::BuildDatagram(line));
}

bool Rig::SendOscDatagram(const QByteArray& datagram)
{
    const mivo::osc::OscServer* server = controller->GetOscServer();
    auto* listener
        = server == nullptr ? nullptr : dynamic_cast<mivo::MivoOscCallbacks*>(server->GetHandler());
    // False when there is no OSC server, when its handler is not a MivoOscCallbacks, or when the
    // datagram is empty.
    if (listener == nullptr || datagram.isEmpty()) {
        return false;
    }
    // Every command it takes lights the window's OSC lamp first, then is handled at once.
    QSignalSpy taken(listener, &mivo::MivoOscCallbacks::Notification);
    QUdpSocket desk;
    // Sent over UDP to the server's own port on localhost. A partial write counts as failure.
    if (desk.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), server->GetPort())
        != datagram.size()) {
        return false;
    }
    QDeadlineTimer limit(5000);
    // Waits up to 5 s, in 10 ms slices, for the listener to report the command; Settle then lets
    // its handling show.
    while (taken.isEmpty() && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (taken.isEmpty()) {
        return false;
    }
    Settle();
    return true;
}

bool TriggerIn(QObject* mainWindow, const char* menuAction)
{
    // The menu is read from the window's "menu" property. The entry is found by object name and
    // must have enabled set to true.
    QObject* menu = mainWindow == nullptr ? nullptr : mainWindow->property("menu").value<QObject*>();
    QObject* entry = menu == nullptr ? nullptr : menu->findChild<QObject*>(QString::fromLatin1(menuAction));
    if (entry == nullptr || !entry->property("enabled").toBool()) {
        return false;
    }
    const bool sent = QMetaObject::invokeMethod(entry, "trigger");
    QCoreApplication::processEvents();
    return sent;
}

bool Rig::Trigger(const char* menuAction)
{
    const bool sent = TriggerIn(Window(), menuAction);
    Settle();
    return sent;
}

bool Rig::ChooseSong(const QString& songNumber)
{
    // The row is found by matching the song number text in the song list's song_number column; -1
    // when it is absent.
    const int row = static_cast<int>(ListColumn("songListModel", "song_number").indexOf(songNumber));
    QQuickItem* list = Find(QStringLiteral("songListView"));
    if (row < 0 || list == nullptr) {
        return false;
    }
    // The current row is set first, then itemClicked(row) is invoked, in the order a user's click
    // would drive them.
    list->setProperty("currentIndex", row);
    const bool sent = QMetaObject::invokeMethod(list, "itemClicked", Q_ARG(int, row));
    Settle();
    return sent;
}

bool Rig::ChooseEvent(int row)
{
    QQuickItem* view = Find(QStringLiteral("eventListView"));
    QQuickItem* list = view == nullptr ? nullptr : Find(view, QStringLiteral("eventList"));
    // Out-of-range rows are refused against the list's count. The event list is only pumped once,
    // not settled.
    if (list == nullptr || row < 0 || row >= list->property("count").toInt()) {
        return false;
    }
    // As the row's own click: the list's current row, then the view's signal.
    list->setProperty("currentIndex", row);
    const bool sent = QMetaObject::invokeMethod(view, "currentItemChanged", Q_ARG(int, row));
    QCoreApplication::processEvents();
    return sent;
}

bool Rig::ChooseMarker(int row)
{
    // The "Marker List" tab first, as a user opens it (the mixer's may be up).
    if (QQuickItem* tabs = Find(QStringLiteral("middleTabs"))) {
        // Tab index 0 is taken to be the marker list, as the comment above states.
        tabs->setProperty("currentIndex", 0);
    }
    QQuickItem* view = Find(QStringLiteral("markerListView"));
    QQuickItem* list = view == nullptr ? nullptr : Find(view, QStringLiteral("markerList"));
    if (list == nullptr || row < 0 || row >= list->property("count").toInt()) {
        return false;
    }
    // As the row's own click: the list's current row, the click, then the row again.
    list->setProperty("currentIndex", row);
    const bool clicked = QMetaObject::invokeMethod(view, "itemClicked");
    // currentItemChanged is invoked only if itemClicked was.
    const bool sent = clicked && QMetaObject::invokeMethod(view, "currentItemChanged", Q_ARG(int, row));
    Settle();
    return sent;
}

void Rig::SelectOnTimeline(unsigned start, unsigned end)
{
    // Both ends are passed as QVariant and return values are ignored; nothing is settled
    // afterwards.
    QMetaObject::invokeMethod(Window(), "setSelectionStart", Q_ARG(QVariant, QVariant::fromValue(start)));
    QMetaObject::invokeMethod(Window(), "setSelectionEnd", Q_ARG(QVariant, QVariant::fromValue(end)));
}

bool Rig::DragOnTimeline(const TimelineItem& item, double units)
{
    if (item.item.isNull()) {
        return false;
    }
    // The item's view is shown first, so that its QML object and geometry exist before they are
    // read.
    item.item->ShowView();
    QObject* view = item.item->GetQmlObject();
    if (view == nullptr) {
        return false;
    }
    // Where the mouse lets go, read back as the view's own release does: its
    // pixels over the scale, in whole units.
    const double scale = view->property("viewScale").toDouble();
    const double x = view->property("x").toDouble() + units * scale;
    const double width = view->property("width").toDouble();
    // Pixels divided by scale and truncated. For example, a scale of 2, an x of 100, a move of 10
    // units and a width of 40 give an x of 120, a start of 60 and an end of 80.
    const int start = static_cast<int>(x / scale);
    const int end = static_cast<int>((x + width) / scale);
    // A region's dragged signal takes two extra flags, both sent as false; other items take only
    // start and end.
    const bool sent = item.kind == QLatin1String("region")
        ? QMetaObject::invokeMethod(
            view, "dragged", Q_ARG(int, start), Q_ARG(int, end), Q_ARG(bool, false), Q_ARG(bool, false))
        : QMetaObject::invokeMethod(view, "dragged", Q_ARG(int, start), Q_ARG(int, end));
    Settle();
    return sent;
}

// ---------------------------------------------------------------- time

bool Rig::AdvanceSeconds(double seconds)
{
    constexpr double kStep = 0.1;
    while (seconds > 1e-9) {
        // Time moves in steps of at most 0.1 s: 0.25 s is sent as 0.1, 0.1 and 0.05. The 1e-9
        // bound absorbs floating-point remainders. A missing clock or a refused step gives false.
        const double step = std::min(seconds, kStep);
        if (!product->Clock() || !product->Clock()->AdvanceBySeconds(step)) {
            return false;
        }
        seconds -= step;
        QCoreApplication::processEvents();
    }
    Settle();
    return true;
}

void Rig::Settle()
{
    // The engine's GUI timer shows the newest played tick about 30 times a
    // second on real time: two of its periods and it has shown the last one.
    QTest::qWait(2 * 1000 / 30 + 10);
    // Reports from one thread are handled in order: a marker sent now comes
    // back after everything sent before it.
    static int nextMarker = -1000000;
    const int marker = --nextMarker;
    QSignalSpy handled(controller.get(), &mivo::qt::MusicalMainController::MidiUnlearned);
    // The marker is sent as a MIDICommandCanceled event and is recognised when MidiUnlearned
    // carries it back as its first argument.
    notify::guiDispatcher.Send(
        static_cast<notify::GuiEventKind>(mivo::qt::MusicalMainController::MIDICommandCanceled), marker,
        nullptr);
    // Waits up to 10 s, then gives a warning instead of failing.
    QDeadlineTimer limit(10000);
    while (!limit.hasExpired()) {
        for (const QList<QVariant>& arguments : handled) {
            if (arguments.at(0).toInt() == marker) {
                return;
            }
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    qWarning("scenario rig: the window did not settle");
}

// ---------------------------------------------------------------- what shows

QVariant Rig::Shown(const char* property) const
{
    return Window()->property(property);
}

QString Rig::ShownBarBeat() const
{
    // For example, a measure of "007" and a beat of "02" read as "7|2".
    return WithoutLeadingZeros(Shown("measure").toString()) + QLatin1Char('|')
        + WithoutLeadingZeros(Shown("beat").toString());
}

unsigned Rig::PlayheadTick() const
{
    auto* line = Shown("timelineControl").value<QObject*>();
    QObject* playhead = line == nullptr ? nullptr : line->property("playheadItem").value<QObject*>();
    // 0 when there is no timeline or playhead, which cannot be told apart from a playhead at tick
    // 0.
    if (playhead == nullptr) {
        return 0;
    }
    // The playhead's basePos is in timeline units; multiplying by ticksPerUnit and rounding gives
    // ticks.
    return static_cast<unsigned>(
        std::lround(playhead->property("basePos").toDouble() * mivo::qt::TimelineController::ticksPerUnit));
}

QObject* Rig::PlayControl() const
{
    return Window()->findChild<QObject*>(QStringLiteral("playControl"));
}

mivo::qt::TimelineController* Rig::Timeline() const
{
    return controller->GetTimelineController();
}

std::vector<TimelineItem> Rig::TimelineItems() const
{
    std::vector<TimelineItem> items;
    mivo::qt::TimelineController* line = Timeline();
    if (line == nullptr) {
        return items;
    }
    // Items come in the order regions, caesuras, markers. Controllers without an event are
    // skipped, and the event's code is narrowed to a char.
    auto add = [&items](const QString& kind, const auto& controllers) {
        for (const auto& item : controllers) {
            const cmn::MivoEvent* event = item->GetEvent();
            if (event == nullptr) {
                continue;
            }
            items.push_back({ kind, static_cast<char>(event->code()), event->start(), event->end(),
                QPointer<mivo::qt::MivoEventController>(item.get()) });
        }
    };
    add(QStringLiteral("region"), line->GetRegions());
    add(QStringLiteral("caesura"), line->GetCaesuras());
    add(QStringLiteral("marker"), line->GetMarkers());
    return items;
}

QStringList Rig::ListColumn(const char* modelProperty, const QByteArray& role) const
{
    QStringList column;
    auto* model = qobject_cast<QAbstractItemModel*>(Shown(modelProperty).value<QObject*>());
    if (model == nullptr) {
        return column;
    }
    // A role name missing from the model gives a role id of -1, so every cell is read with that
    // id.
    const int roleId = model->roleNames().key(role, -1);
    for (int row = 0; row < model->rowCount(); ++row) {
        column.append(model->data(model->index(row, 0), roleId).toString());
    }
    return column;
}

QString Rig::ReportSongsText() const
{
    // Builds an export report over the same show manager and player the window uses, and returns
    // its songs HTML as plain text.
    mivo::qt::ExportManager report(nullptr, controller->GetShowManager(), PlayerHandle(),
        controller->GetOscSettings(), controller->GetShowName(), QUrl(), QString());
    QTextDocument document;
    document.setHtml(report.HtmlSongs());
    return document.toPlainText();
}

QStringList Rig::MessageTitles() const
{
    QStringList titles;
    for (const auto& [title, text] : messages) {
        titles.append(title);
    }
    return titles;
}

QStringList Rig::MessageTexts() const
{
    QStringList texts;
    for (const auto& [title, text] : messages) {
        texts.append(text);
    }
    return texts;
}

QObject* Rig::ShownMessage() const
{
    mivo::qt::QmlController* notice = controller->GetNotice();
    QObject* window = notice == nullptr ? nullptr : notice->GetQmlObject();
    return window != nullptr && window->property("visible").toBool() ? window : nullptr;
}

QString Rig::MessageText(const QString& title) const
{
    // Those opened since the rig was made, then the one on screen (it may have
    // opened while the show loaded, before the rig listened).
    std::vector<std::pair<QString, QString>> shown = messages;
    if (controller->GetNotice() != nullptr) {
        if (QObject* view = controller->GetNotice()->GetQmlObject()) {
            shown.emplace_back(view->property("title").toString(), NoticeText(view));
        }
    }
    QString text;
    // Every match overwrites the previous one, so the last message with that title wins. No match
    // gives an empty string.
    for (const auto& [shownTitle, shownText] : shown) {
        if (shownTitle == title) {
            // The message window shows its text as styled text.
            QTextDocument document;
            document.setHtml(shownText);
            text = document.toPlainText();
        }
    }
    return text;
}

// ---------------------------------------------------------------- the player's side

unsigned Rig::PlayerTick() const
{
    return Player().GetTickIndex();
}

unsigned Rig::SongStartTick() const
{
    return Player().GetCurrentStartTickIndex();
}

unsigned Rig::SongEndTick() const
{
    // The length is counted from tick 0, not from the start.
    return Player().GetSongLength(Player().GetCurrentSongNumber());
}

QString Rig::BarBeatAt(unsigned tick) const
{
    const TL::BarsBeats position = Player().GetBarBeatByTick(tick, false, true);
    // The bar's label is used as the player gives it, followed by "|" and the beat number.
    return QString::fromStdString(position.bar_number()) + QLatin1Char('|') + QString::number(position.beat);
}

unsigned Rig::TickOf(const QString& bar, int beat) const
{
    const std::string label = bar.toStdString();
    // Searches the current song's bars and beats for the exact bar label and beat.
    for (const TL::BarsBeats& position : Player().GetBarsBeats(Player().GetCurrentSongNumber(), false)) {
        if (position.bar_number() == label && position.beat == beat) {
            return position.tick;
        }
    }
    qWarning("scenario rig: no beat %d in bar %s", beat, qPrintable(bar));
    // A beat that is not found returns tick 0 along with the warning.
    return 0;
}

// ---------------------------------------------------------------- tools

QObject* Rig::Created(const QString& name) const
{
    // The newest announcement with that name wins. A controller that has since been destroyed
    // reads as null through its QPointer.
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        if (it->name == name) {
            return it->controller.data();
        }
    }
    return nullptr;
}

mivo::qt::EditToolController* Rig::Tool(const QString& name) const
{
    // Null when nothing of that name was announced or when the object is not an
    // EditToolController.
    return qobject_cast<mivo::qt::EditToolController*>(Created(name));
}

} // namespace scenario
