// The main window's edit tools, saves, shares and changelog versions over the
// demo show, with players that record what they play; shares against the test
// web service.
#include "ChangelogFileNames.h"
#include "ChangelogManagerController.h"
#include "DialogController.h"
#include "EditController.h"
#include "EditModel.h"
#include "EditToolController.h"
#include "FileSystemFaults.h"
#include "InputDialogController.h"
#include "InstalledShow.h"
#include "MusicalMainController.h"
#include "NetworkingTestShow.h"
#include "RecordingProduct.h"
#include "ShowManager.h"
#include "SongListModel.h"
#include "TimeRegionController.h"
#include "TimelineController.h"
#include "WebServiceProcess.h"

#include <mivo_bellwyn2/Bellwyn2Interface.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/CopyMivoEvent.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_networking_http/networking/ShowCredentials.h>
#include <mivo_player_core/Interface.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

using main_window_test::RecordingProduct;
using mivo::qt::EditToolController;
using mivo::qt::MusicalMainController;
namespace fs = std::filesystem;

namespace {

// A changelog of that version; with `song`, that song skipped (attacca state 2).
QByteArray ChangelogBytes(std::uint16_t major, std::uint16_t minor, const std::string& skippedSong = {})
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("x.logdata")).toStdString();
    CL::ChangeLog changelog;
    changelog.SetVersion(cmn::MIVOVersion(major, minor));
    if (!skippedSong.empty()) {
        changelog.SetAttacca(skippedSong, 2);
    }
    changelog.SetModificationTime(1000);
    changelog.WriteToFile(path);
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

bool HasEvent(Interface& player, unsigned char code, unsigned start)
{
    for (const auto& event : player.GetChangeLogPanelEvents()) {
        if (event->code() == code && event->start() == start) {
            return true;
        }
    }
    return false;
}

// A real click on the tool window's OK button.
bool ClickOk(EditToolController& tool)
{
    auto* window = qobject_cast<QQuickWindow*>(tool.GetQmlObject());
    auto* ok = window == nullptr ? nullptr : window->findChild<QQuickItem*>(QStringLiteral("okButton"));
    if (ok == nullptr || !window->isVisible() || !QTest::qWaitForWindowExposed(window)) {
        return false;
    }
    QTest::mouseClick(
        window, Qt::LeftButton, {}, ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
    return true;
}

// A player that, once it has moved to the changelog `losingAt` names (on the
// GUI thread), leaves a plain file where its show folder was: whatever lists the
// folder after that load fails. `Restore()` puts the folder back.
class FolderLosingPlayer : public mivo::Bellwyn2Interface {
public:
    using Bellwyn2Interface::Bellwyn2Interface;

    std::string losingAt;
    fs::path folder;

    Player& GetPlayer() override
    {
        if (!losingAt.empty() && QThread::currentThread() == QCoreApplication::instance()->thread()
            && GetChangelogFilename() == losingAt) {
            losingAt.clear();
            fs::rename(folder, Away());
            std::ofstream(folder) << "not a folder";
        }
        return Bellwyn2Interface::GetPlayer();
    }

    void Restore()
    {
        if (fs::exists(Away())) {
            fs::remove(folder);
            fs::rename(Away(), folder);
        }
    }

private:
    fs::path Away() const { return fs::path(folder).concat(".away"); }
};

class FolderLosingProduct : public RecordingProduct {
public:
    FolderLosingPlayer* player = nullptr;

protected:
    std::unique_ptr<Interface> MakePlayer(const std::string& showFolder, const std::string& dataFolder,
        std::shared_ptr<mivo::PlayerOscCallback> oscCallback, BellwynPlayerOptions options) override
    {
        auto made = std::make_unique<FolderLosingPlayer>(
            showFolder, dataFolder, std::move(oscCallback), std::move(options));
        made->folder = showFolder;
        player = made.get();
        return made;
    }
};

} // namespace

class MainWindowEditsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(workDir->isValid());
        qputenv("XDG_DATA_HOME", workDir->filePath(QStringLiteral("data")).toLocal8Bit());
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        product = std::make_unique<RecordingProduct>();
    }

    void cleanup()
    {
        created.reset();
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine.reset();
        product.reset();
        if (service) {
            QVERIFY(service->Output().indexOf(networking_test::kToken) == -1);
        }
        service.reset();
        workDir.reset();
    }

    // The window's edit buttons carry the selection's ticks; each opens its tool
    // on the bars there.
    void eachEditButtonOpensItsToolAtTheSelection_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("region");
        QTest::newRow("caesura") << "caesuraButtonPressed"
                                 << "CaesuraTool" << false;
        QTest::newRow("marker") << "markerButtonPressed"
                                << "MarkerTool" << false;
        QTest::newRow("click") << "clickButtonPressed"
                               << "ClickTool" << true;
        QTest::newRow("cut") << "cutButtonPressed"
                             << "CutTool" << true;
        QTest::newRow("repeat") << "repeatButtonPressed"
                                << "RepeatTool" << true;
        QTest::newRow("skip") << "skipButtonPressed"
                              << "SkipTool" << true;
        QTest::newRow("tempo") << "tempoButtonPressed"
                               << "TempoTool" << true;
        QTest::newRow("transpose") << "transposeButtonPressed"
                                   << "TransposeTool" << true;
        QTest::newRow("vamp") << "vampButtonPressed"
                              << "VampTool" << true;
    }

    void eachEditButtonOpensItsToolAtTheSelection()
    {
        QFETCH(QString, signal);
        QFETCH(QString, tool);
        QFETCH(bool, region);
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const auto [start, end] = Selection();
        const QByteArray name = signal.toLatin1();
        if (region) {
            QVERIFY(
                QMetaObject::invokeMethod(Window(), name.constData(), Q_ARG(int, start), Q_ARG(int, end)));
        } else {
            QVERIFY(QMetaObject::invokeMethod(Window(), name.constData(), Q_ARG(int, start)));
        }
        auto* opened = qobject_cast<EditToolController*>(Created(tool));
        QVERIFY(opened != nullptr);
        QObject* window = opened->GetQmlObject();
        QVERIFY(window->property("visible").toBool());
        const bool click = tool == QLatin1String("ClickTool");
        const auto expected = player->GetBarBeatByTick(start, !click, click);
        QCOMPARE(
            window->findChild<QObject*>(QStringLiteral("inBarInput"))->property("displayText").toString(),
            QString::fromStdString(expected.bar_number()));
        if (region) {
            const auto expectedEnd = player->GetBarBeatByTick(end, !click, click);
            QCOMPARE(window->findChild<QObject*>(QStringLiteral("outBarInput"))
                         ->property("displayText")
                         .toString(),
                QString::fromStdString(expectedEnd.bar_number()));
        }
    }

    void okOnTheCutToolMakesTheEditThatThePlayerPlays()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const auto [start, end] = Selection();
        controller->onCutButton(start, end);
        auto* cut = qobject_cast<EditToolController*>(Created(QStringLiteral("CutTool")));
        QVERIFY(cut != nullptr);
        QVERIFY(!HasEvent(*player, 'B', player->GetBarBeatByTick(start).tick));
        QVERIFY(ClickOk(*cut));
        QTRY_VERIFY(HasEvent(*player, 'B', player->GetBarBeatByTick(start).tick));
        QVERIFY(controller->HasUnsavedEdits());
        // Played from just before the cut, the player leaves its start for its end.
        player->Seek(player->GetBarBeatByTick(start).tick - 1);
        player->Play();
        QVERIFY(product->Clock()->AdvanceBySeconds(2.0));
        QTRY_VERIFY(player->GetTickIndex() >= player->GetBarBeatByTick(end).tick);
        QTRY_VERIFY(RecordingProduct::NoteOns(*player) > 0);
    }

    // Without a selection the window gives the playhead twice: the tool opens on
    // the bar there, and its OK makes the edit rather than a refusal.
    void aRegionToolOpenedAtThePlayheadTakesItsBarAndOkMakesTheEdit()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const int at = static_cast<int>(player->GetCurrentStartTickIndex());
        QVERIFY(QMetaObject::invokeMethod(Window(), "repeatButtonPressed", Q_ARG(int, at), Q_ARG(int, at)));
        auto* repeat = qobject_cast<EditToolController*>(Created(QStringLiteral("RepeatTool")));
        QVERIFY(repeat != nullptr);
        const auto nextBar = player->GetBarBeatByTick(static_cast<unsigned>(at) + 1920);
        QCOMPARE(repeat->GetQmlObject()
                     ->findChild<QObject*>(QStringLiteral("outBarInput"))
                     ->property("displayText")
                     .toString(),
            QString::fromStdString(nextBar.bar_number()));
        QVERIFY(ClickOk(*repeat));
        QTRY_VERIFY(HasEvent(*player, 'A', static_cast<unsigned>(at)));
        QVERIFY(DialogTitle() != QStringLiteral("Edit Failed"));
    }

    // The history spans the show: an undo that changes another song than the one
    // shown brings that song up.
    void undoOfAnEditInAnotherSongBringsThatSongUp()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const std::string first = player->GetCurrentSongNumber();
        const auto [start, end] = Selection();
        controller->onCutButton(start, end);
        QVERIFY(ClickOk(*qobject_cast<EditToolController*>(Created(QStringLiteral("CutTool")))));
        const unsigned cutStart = player->GetBarBeatByTick(start).tick;
        QTRY_VERIFY(HasEvent(*player, 'B', cutStart));
        QTRY_VERIFY(!Window()->property("songTitle").toString().isEmpty());
        const QString firstTitle = Window()->property("songTitle").toString();

        player->LoadSong("2A");
        QTRY_COMPARE(player->GetCurrentSongNumber(), std::string("2A"));
        QTRY_VERIFY(Window()->property("songTitle").toString() != firstTitle);
        QObject* menu = Window()->property("menu").value<QObject*>();
        QVERIFY(QMetaObject::invokeMethod(menu, "undo"));
        QTRY_COMPARE(player->GetCurrentSongNumber(), first);
        QTRY_COMPARE(Window()->property("songTitle").toString(), firstTitle);
        QVERIFY(!HasEvent(*player, 'B', cutStart));
    }

    // A range made into an edit is done with, and belongs to its song only.
    void theSelectionGoesOnceAnEditIsMadeOfItOrAnotherSongComesUp()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        QObject* timeline = Window()->property("timelineControl").value<QObject*>();
        QVERIFY(timeline != nullptr);
        const auto selection = Selection();
        const int start = selection.first;
        const int end = selection.second;
        const auto select = [&] {
            return QMetaObject::invokeMethod(Window(), "setSelectionStart", Q_ARG(QVariant, start))
                && QMetaObject::invokeMethod(Window(), "setSelectionEnd", Q_ARG(QVariant, end))
                && timeline->property("selectionActive").toBool();
        };
        QVERIFY(select());
        QVERIFY(QMetaObject::invokeMethod(Window(), "cutButtonPressed", Q_ARG(int, start), Q_ARG(int, end)));
        QVERIFY(ClickOk(*qobject_cast<EditToolController*>(Created(QStringLiteral("CutTool")))));
        QTRY_VERIFY(HasEvent(*player, 'B', player->GetBarBeatByTick(start).tick));
        QTRY_VERIFY(!timeline->property("selectionActive").toBool());

        QVERIFY(select());
        player->LoadSong("2A");
        QTRY_COMPARE(player->GetCurrentSongNumber(), std::string("2A"));
        QTRY_VERIFY(!timeline->property("selectionActive").toBool());
    }

    void toolsOfDifferentKindsOpenTogetherAndOneOfAKindReplacesIts()
    {
        Make();
        const auto [start, end] = Selection();
        controller->onCutButton(start, end);
        QPointer<QObject> firstCut = Created(QStringLiteral("CutTool"));
        controller->onVampButton(start, end);
        QPointer<QObject> vamp = Created(QStringLiteral("VampTool"));
        QVERIFY(firstCut != nullptr && vamp != nullptr);
        QVERIFY(Shown(firstCut) && Shown(vamp));

        controller->onCutButton(start, end);
        QVERIFY(firstCut.isNull());
        QPointer<QObject> secondCut = Created(QStringLiteral("CutTool"));
        QVERIFY(Shown(secondCut) && Shown(vamp));

        // Closing a tool's window lets the tool go; the next button makes a fresh one.
        qobject_cast<QQuickWindow*>(qobject_cast<EditToolController*>(secondCut.data())->GetQmlObject())
            ->close();
        QTRY_VERIFY(secondCut.isNull());
        QVERIFY(!vamp.isNull());
    }

    // Which tool an existing edit opens, by its code.
    void editButtonRoutesByTheEventsCode()
    {
        Make();
        const auto [start, end] = Selection();
        const std::vector<std::pair<unsigned char, QString>> routes { { '@', "VampTool" },
            { 'A', "RepeatTool" }, { 'B', "CutTool" }, { 'C', "TransposeTool" }, { 'D', "TempoTool" },
            { 'E', "MarkerTool" }, { 'L', "ClickTool" }, { 'M', "SkipTool" }, { 'N', "CaesuraTool" },
            { 'S', "OscTool" }, { 'Q', "" }, { 'R', "" } };
        for (const auto& [code, tool] : routes) {
            std::unique_ptr<cmn::MivoEvent> event = CL::MakeMivoEvent(code);
            event->SetStart(static_cast<std::uint32_t>(start));
            event->SetEnd(static_cast<std::uint32_t>(end));
            const qsizetype before = created->count();
            controller->onEditButton(event.get());
            if (tool.isEmpty()) {
                QCOMPARE(created->count(), before);
            } else {
                QVERIFY2(created->count() > before, qPrintable(tool));
                QCOMPARE(created->last().at(0).toString(), tool);
            }
        }
        const qsizetype before = created->count();
        controller->onEditButton(nullptr);
        QCOMPARE(created->count(), before);
    }

    void aDragThatWouldTurnARegionInsideOutMovesNothing()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const auto [start, end] = Selection();
        controller->onCutButton(start, end);
        QVERIFY(ClickOk(*qobject_cast<EditToolController*>(Created(QStringLiteral("CutTool")))));
        const unsigned cutStart = player->GetBarBeatByTick(start).tick;
        QTRY_VERIFY(HasEvent(*player, 'B', cutStart));
        std::unique_ptr<cmn::MivoEvent> cut;
        for (auto& event : player->GetChangeLogPanelEvents()) {
            if (event->code() == 'B' && event->start() == cutStart) {
                cut = std::move(event);
            }
        }
        QVERIFY(cut != nullptr);
        const std::string song = player->GetCurrentSongNumber();
        const unsigned cutEnd = cut->end();
        // The left edge dragged past the right one: nothing moves.
        controller->onMivoEditDragged(
            cut.get(), static_cast<int>(cutEnd) + 480, static_cast<int>(cutEnd), true, false);
        QVERIFY(HasEvent(*player, 'B', cutStart));
        QVERIFY(DialogTitle() != QStringLiteral("Edit Failed"));
        for (const auto& event : player->GetChangeLogPanelEvents()) {
            if (event->code() == 'B' && event->start() == cutStart) {
                QCOMPARE(event->end(), cutEnd);
            }
        }
        // A whole region dragged before the song's start keeps its length.
        const int length = static_cast<int>(cut->end() - cut->start());
        controller->onMivoEditDragged(cut.get(), -5000, -5000 + length, false, false);
        const unsigned songStart = player->GetSongStartTickIndex(song);
        QTRY_VERIFY(HasEvent(*player, 'B', songStart));
        QVERIFY(!HasEvent(*player, 'B', cutStart));
    }

    void latestLocalVersionComparesNumbers()
    {
        Make();
        const fs::path folder = controller->GetShowFolder();
        for (const fs::path& entry : fs::directory_iterator(folder)) {
            if (entry.extension() == ".logdata") {
                fs::remove(entry);
            }
        }
        std::uint16_t major = 9;
        std::uint16_t minor = 9;
        QVERIFY(!controller->FindLatestLogVersion(major, minor));
        QCOMPARE(major, 0);
        QCOMPARE(minor, 0);
        for (const char* name :
            { "Song-2.3.logdata", "Song-2.10.logdata", "show-9.2-old.logdata", "7.7.logdata" }) {
            QFile(QString::fromStdString((folder / name).string())).open(QIODevice::WriteOnly);
        }
        QVERIFY(controller->FindLatestLogVersion(major, minor));
        QCOMPARE(major, 2);
        QCOMPARE(minor, 10);
        QCOMPARE(controller->FindLatestLogFile(), QStringLiteral("Song-2.10.logdata"));
    }

    void saveWritesTheNextVersionThatReloadsWithTheEdit()
    {
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const auto [start, end] = Selection();
        controller->onCutButton(start, end);
        QVERIFY(ClickOk(*qobject_cast<EditToolController*>(Created(QStringLiteral("CutTool")))));
        const unsigned cutStart = player->GetBarBeatByTick(start).tick;
        QTRY_VERIFY(HasEvent(*player, 'B', cutStart));
        const std::vector<std::string> before = mivo_test::ChangelogFileNames(controller->GetShowFolder());

        QSignalSpy saved(controller.get(), &MusicalMainController::SaveCompleted);
        controller->onSaveButton();
        QCOMPARE(saved.count(), 1);
        QVERIFY(!controller->HasUnsavedEdits());
        QCOMPARE(DialogTitle(), QStringLiteral("Save Complete"));
        std::vector<std::string> after = mivo_test::ChangelogFileNames(controller->GetShowFolder());
        QCOMPARE(after.size(), before.size() + 1);
        const std::string written = player->GetChangelogFilename();
        QVERIFY(std::find(before.begin(), before.end(), written) == before.end());
        QVERIFY(std::find(after.begin(), after.end(), written) != after.end());

        controller->ReloadShow_();
        QCOMPARE(controller->GetPlayer()->GetChangelogFilename(), written);
        QVERIFY(HasEvent(*controller->GetPlayer(), 'B', cutStart));
    }

    void shareUploadsTheNextMajorAndTheVersionManagerListsIt()
    {
        InstallServedShow({ { "Lantern-3.0.logdata", ChangelogBytes(3, 0) } });
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        controller->GetEditController()->MarkChangeLogModified();
        QVERIFY(controller->HasUnsavedEdits());

        controller->onSaveAndUploadButton();
        QTRY_COMPARE_WITH_TIMEOUT(DialogTitle(), QStringLiteral("Share Complete"), 60000);
        QVERIFY(!controller->HasUnsavedEdits());
        QCOMPARE(player->GetLogVersion(), std::string("4.0"));
        const QString uploaded = service->ShowFolder(networking_test::kShowId) + QStringLiteral("/logs/")
            + QString::fromStdString(player->GetChangelogFilename());
        QVERIFY2(QFile::exists(uploaded), qPrintable(uploaded));

        controller->ShowChangelogManager_();
        auto* versions = qobject_cast<mivo::qt::ChangelogManagerController*>(
            Created(QStringLiteral("ChangelogManager")));
        QVERIFY(versions != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(versions->GetServerModel()->rowCount() > 0, 60000);
        QStringList listed;
        for (int row = 0; row < versions->GetServerModel()->rowCount(); ++row) {
            listed << versions->GetServerModel()->GetVersionString(static_cast<std::size_t>(row));
        }
        QVERIFY2(listed.contains(QStringLiteral("4.0")), qPrintable(listed.join(QLatin1Char(' '))));
    }

    void aShareThatFailsLeavesTheEditsDue()
    {
        InstallServedShow({}, false); // the address leads nowhere
        Make();
        controller->GetEditController()->MarkChangeLogModified();
        controller->onSaveAndUploadButton();
        QTRY_COMPARE_WITH_TIMEOUT(DialogTitle(), QStringLiteral("Server Error on Save"), 60000);
        QVERIFY(controller->HasUnsavedEdits());
    }

    // The service fails the upload (HTTP 500, or hangs up on it): the saved
    // versions are as they were, Share still offers the edits, and the message
    // says so.
    void aShareWhoseUploadFailsLeavesTheSavedVersionsAsTheyWere_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("said");
        QTest::newRow("HTTP 500") << QStringLiteral("error")
                                  << QStringLiteral("server error: The service is having a bad day.");
        QTest::newRow("hangs up") << QStringLiteral("close") << QString();
    }

    void aShareWhoseUploadFailsLeavesTheSavedVersionsAsTheyWere()
    {
        QFETCH(QString, mode);
        QFETCH(QString, said);
        InstallServedShow({ { "Lantern-3.0.logdata", ChangelogBytes(3, 0) } }, true,
            WebServiceProcess::Misbehave(mode.toLatin1().constData(), "POST",
                "/shows/" + std::string(networking_test::kShowId) + "/logs/"));
        Make();
        const std::vector<std::string> before = mivo_test::ChangelogFileNames(controller->GetShowFolder());
        const std::string inUse = controller->GetPlayer()->GetChangelogFilename();
        controller->GetEditController()->MarkChangeLogModified();

        controller->onSaveAndUploadButton();
        QTRY_COMPARE_WITH_TIMEOUT(DialogTitle(), QStringLiteral("Save and Share Failed"), 60000);
        const QString text = controller->GetDialogController()->GetQmlObject()->property("text").toString();
        QVERIFY2(text.startsWith(QStringLiteral("The edits failed to upload. Upload returned an error. ")),
            qPrintable(text));
        QVERIFY2(text.contains(said), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("saved versions are as they were")), qPrintable(text));
        QVERIFY(service->Output().contains("POST /shows/"));
        QCOMPARE(mivo_test::ChangelogFileNames(controller->GetShowFolder()), before);
        QCOMPARE(controller->GetPlayer()->GetChangelogFilename(), inUse);
        QVERIFY(controller->HasUnsavedEdits());
        QVERIFY(controller->GetEditController()->GetEditModel()->needsUpload);
        for (const auto& entry : fs::directory_iterator(controller->GetShowFolder())) {
            QVERIFY2(entry.path().filename().string().find("tmp") == std::string::npos,
                entry.path().string().c_str());
        }
    }

    // The show's newest version fails to read when the window opens (a disk
    // that fails): neither Save nor Share writes a version after it, nothing
    // reaches the service, and the edits are kept in a file of their own.
    void noSaveOrShareFollowsAVersionThatCouldNotBeRead()
    {
        if (!fs_faults::Loaded()) {
            QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
        }
        InstallServedShow({ { "Lantern-3.0.logdata", ChangelogBytes(3, 0) } });
        const fs::path data = workDir->filePath(QStringLiteral("data/bellwyn")).toStdString();
        std::string newest;
        for (const auto& show : fs::directory_iterator(data)) {
            if (!show.is_directory()) {
                continue;
            }
            for (const auto& entry : fs::directory_iterator(show.path())) {
                if (entry.path().extension() == ".logdata") {
                    newest = entry.path().filename().string();
                }
            }
        }
        QVERIFY(!newest.empty());
        fs_faults::FailReadsOf(newest.c_str(), 0);
        const auto healed = qScopeGuard([] { fs_faults::FailReadsOf(""); });
        Make();
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("0.0"));
        QCOMPARE(DialogTitle(), QStringLiteral("Loading Edits Failed"));
        controller->GetDialogController()->GetQmlObject()->setProperty("visible", false);
        const std::vector<std::string> before = mivo_test::ChangelogFileNames(controller->GetShowFolder());
        controller->GetEditController()->MarkChangeLogModified();

        QSignalSpy saved(controller.get(), &MusicalMainController::SaveCompleted);
        controller->onSaveButton();
        QCOMPARE(saved.count(), 0);
        QTRY_COMPARE(DialogTitle(), QStringLiteral("Save Failed"));
        controller->GetDialogController()->GetQmlObject()->setProperty("visible", false);

        controller->onSaveAndUploadButton();
        QTRY_COMPARE_WITH_TIMEOUT(DialogTitle(), QStringLiteral("Save and Share Failed"), 60000);
        const QString text = controller->GetDialogController()->GetQmlObject()->property("text").toString();
        QVERIFY2(text.contains(QStringLiteral("could not be read when the show opened")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Unsaved edits 1.kept")), qPrintable(text));
        QVERIFY(!service->Output().contains("POST /shows/"));
        QCOMPARE(mivo_test::ChangelogFileNames(controller->GetShowFolder()), before);
        QVERIFY(controller->HasUnsavedEdits());
        QCOMPARE(controller->GetPlayer()->GetKeptEditsFiles(),
            std::vector<std::string>({ "Unsaved edits 1.kept" }));
    }

    // The demo show names no web service: a share says that, not that the
    // connection failed, and saves nothing.
    void aShareWithoutAWebServiceSaysSo()
    {
        Make();
        const std::string before = controller->GetPlayer()->GetChangelogFilename();
        controller->GetEditController()->MarkChangeLogModified();
        controller->onSaveAndUploadButton();
        QCOMPARE(DialogTitle(), QStringLiteral("Save and Share Failed"));
        const QString text = controller->GetDialogController()->GetQmlObject()->property("text").toString();
        QVERIFY2(text.contains(QLatin1String("no web-service address")), qPrintable(text));
        QVERIFY(controller->HasUnsavedEdits());
        QCOMPARE(controller->GetPlayer()->GetChangelogFilename(), before);
    }

    // The song list shows the fetched version's attacca states, not the old ones.
    void latestLogIsFetchedIntoTheShowFolderAndPlayed()
    {
        InstallServedShow({ { "Lantern-7.2.logdata", ChangelogBytes(7, 2, "10") } });
        Make();
        QCOMPARE(SongStatus(QStringLiteral("10")), QStringLiteral("plays"));
        controller->GetLatestLogClicked_();
        QTRY_COMPARE_WITH_TIMEOUT(controller->GetPlayer()->GetLogVersion(), std::string("7.2"), 60000);
        QVERIFY(fs::exists(fs::path(controller->GetShowFolder()) / "Lantern-7.2.logdata"));
        QCOMPARE(DialogTitle(), QStringLiteral("Download successful"));
        QCOMPARE(SongStatus(QStringLiteral("10")), QStringLiteral("x"));
    }

    // A version chosen from the server's list: it plays, the song list shows its
    // attacca states and the window closes.
    void choosingAServerVersionPlaysIt()
    {
        InstallServedShow({ { "Lantern-5.1.logdata", ChangelogBytes(5, 1, "10") } });
        Make();
        controller->ShowChangelogManager_();
        QPointer<mivo::qt::ChangelogManagerController> versions
            = qobject_cast<mivo::qt::ChangelogManagerController*>(
                Created(QStringLiteral("ChangelogManager")));
        QVERIFY(versions != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(versions->GetServerModel()->rowCount(), 1, 60000);
        controller->ChangelogServerSelected_(0);
        QTRY_COMPARE_WITH_TIMEOUT(controller->GetPlayer()->GetLogVersion(), std::string("5.1"), 60000);
        QCOMPARE(SongStatus(QStringLiteral("10")), QStringLiteral("x"));
        QTRY_VERIFY(versions.isNull());
    }

    // The server's version has loaded when tidying the older files up fails (the
    // show folder cannot be listed): it plays, the song is loaded again with it,
    // so no timeline item of the old version is left, and the failure is told as
    // what it is.
    void aServerVersionThatCannotTidyUpStillReloadsTheSong()
    {
        InstallServedShow({ { "Lantern-5.1.logdata", ChangelogBytes(5, 1, "10") } });
        auto losing = std::make_unique<FolderLosingProduct>();
        FolderLosingProduct* losingProduct = losing.get();
        product = std::move(losing);
        Make();
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const auto [start, end] = Selection();
        controller->onCutButton(start, end);
        QVERIFY(ClickOk(*qobject_cast<EditToolController*>(Created(QStringLiteral("CutTool")))));
        const mivo::qt::TimelineController* timeline = controller->GetTimelineController();
        QTRY_VERIFY(!timeline->GetRegions().empty());
        std::vector<QPointer<QObject>> oldItems;
        for (const auto& region : timeline->GetRegions()) {
            oldItems.emplace_back(region.get());
        }

        controller->ShowChangelogManager_();
        QPointer<mivo::qt::ChangelogManagerController> versions
            = qobject_cast<mivo::qt::ChangelogManagerController*>(
                Created(QStringLiteral("ChangelogManager")));
        QVERIFY(versions != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(versions->GetServerModel()->rowCount(), 1, 60000);
        losingProduct->player->losingAt = "Lantern-5.1.logdata";
        controller->ChangelogServerSelected_(0);
        // The cut is not saved: once the version is at hand, the switch asks,
        // and it is let go.
        QTRY_VERIFY_WITH_TIMEOUT(Created(QStringLiteral("UnsavedChanges")) != nullptr, 60000);
        auto* prompt
            = qobject_cast<mivo::qt::InputDialogController*>(Created(QStringLiteral("UnsavedChanges")));
        QVERIFY(prompt != nullptr && prompt->GetQmlObject() != nullptr);
        QVERIFY(QMetaObject::invokeMethod(prompt->GetQmlObject(), "cancelAndClose"));
        const bool folderWasLost = losingProduct->player->losingAt.empty();
        losingProduct->player->Restore();
        QVERIFY(folderWasLost);

        QCOMPARE(DialogTitle(), QStringLiteral("Past Logs Not Pruned"));
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("5.1"));
        QCOMPARE(SongStatus(QStringLiteral("10")), QStringLiteral("x"));
        QTRY_VERIFY(
            std::all_of(oldItems.begin(), oldItems.end(), [](const auto& item) { return item.isNull(); }));
        QVERIFY(!HasEvent(*player, 'B', player->GetBarBeatByTick(start).tick));
        QTRY_VERIFY(versions.isNull());
    }

    // A local version chosen in the version window plays; versions compare as
    // numbers, so 2.3 is not taken for 12.3.
    void choosingALocalVersionPlaysIt()
    {
        Make();
        const fs::path folder = controller->GetShowFolder();
        for (const auto& [name, bytes] : { std::pair { "Lantern-12.3.logdata", ChangelogBytes(12, 3) },
                 { "Lantern-2.3.logdata", ChangelogBytes(2, 3) } }) {
            QFile file(QString::fromStdString((folder / name).string()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        auto open = [this] {
            controller->ShowChangelogManager_();
            return qobject_cast<mivo::qt::ChangelogManagerController*>(
                Created(QStringLiteral("ChangelogManager")));
        };
        auto rowOf = [](mivo::qt::ChangelogManagerController* versions, const QString& version) {
            for (int row = 0; row < versions->GetLocalModel()->rowCount(); ++row) {
                if (versions->GetLocalModel()->GetVersionString(static_cast<std::size_t>(row)) == version) {
                    return row;
                }
            }
            return -1;
        };
        QPointer<mivo::qt::ChangelogManagerController> versions = open();
        QVERIFY(versions != nullptr);
        QSignalSpy attacca(controller.get(), &MusicalMainController::SignalAttaccaUpdate);
        // The list fills once the files' headers are read, off the GUI thread.
        QTRY_VERIFY(rowOf(versions, QStringLiteral("2.3")) >= 0);
        controller->ChangelogLocalSelected_(rowOf(versions, QStringLiteral("2.3")));
        QCOMPARE(controller->GetPlayer()->GetChangelogFilename(), std::string("Lantern-2.3.logdata"));
        QCOMPARE(controller->GetPlayer()->GetLogVersion(), std::string("2.3"));
        QCOMPARE(attacca.count(), 1);
        QTRY_VERIFY(versions.isNull());

        // A version whose file went meanwhile changes nothing; the window stays.
        versions = open();
        QTRY_VERIFY(rowOf(versions, QStringLiteral("12.3")) >= 0);
        fs::remove(folder / "Lantern-12.3.logdata");
        controller->ChangelogLocalSelected_(rowOf(versions, QStringLiteral("12.3")));
        QCOMPARE(controller->GetPlayer()->GetChangelogFilename(), std::string("Lantern-2.3.logdata"));
        QCoreApplication::processEvents();
        QVERIFY(!versions.isNull());
        QCOMPARE(attacca.count(), 1);
    }

    void exportWritesTheReport()
    {
        Make();
        const QString target = workDir->filePath(QStringLiteral("report.pdf"));
        controller->ExportChangelogRequested_(QUrl::fromLocalFile(target));
        QFile report(target);
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(report.read(5) == "%PDF-");
    }

private:
    void Make()
    {
        // The welcome notice stays away: it would stand before the messages of
        // what these tests do, each of which waits its turn.
        const fs::path data = workDir->filePath(QStringLiteral("data/bellwyn")).toStdString();
        fs::create_directories(data);
        QFile settings(QString::fromStdString((data / "general_settings.mivo").string()));
        if (!settings.exists() && settings.open(QIODevice::WriteOnly)) {
            settings.write("[Dialogs]\nShowRehearsalNotice=false\n");
            settings.close();
        }
        controller = std::make_unique<MusicalMainController>(engine.get(), product.get());
        QVERIFY(controller->GetQmlObject() != nullptr);
        created = std::make_unique<QSignalSpy>(controller.get(), &MusicalMainController::controllerCreated);
    }

    // The demo show installed as a show of the test web service, with its token.
    void InstallServedShow(const std::vector<std::pair<std::string, QByteArray>>& logs, bool serviceUp = true,
        const QStringList& serviceArguments = {})
    {
        service = std::make_unique<WebServiceProcess>();
        for (const auto& [name, bytes] : logs) {
            service->AddLog(networking_test::kShowId, name, bytes);
        }
        if (serviceUp) {
            QVERIFY2(service->StartWithToken(networking_test::kToken, serviceArguments),
                service->Output().constData());
        }
        const fs::path data = workDir->filePath(QStringLiteral("data/bellwyn")).toStdString();
        fs::create_directories(data);
        const std::string folder
            = mivo::InstalledShow::InstallDemoShow(data, mivo::InstalledShow::DemoShowSource());
        const fs::path showJson = data / folder / "show.json";
        QFile file(QString::fromStdString(showJson.string()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject show = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        show.insert(QStringLiteral("showId"), QString::fromLatin1(networking_test::kShowId));
        show.insert(QStringLiteral("webServiceBase"),
            serviceUp ? QString::fromStdString(service->BaseAddress())
                      : QStringLiteral("http://127.0.0.1:9/api"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(show).toJson());
        file.close();
        mivo::networking::ShowCredentials::WriteToken((data / folder).string(), networking_test::kToken);
    }

    std::pair<int, int> Selection() const
    {
        std::shared_ptr<Interface> player = controller->GetPlayer();
        const int songStart = static_cast<int>(player->GetCurrentStartTickIndex());
        return { songStart + 2 * 1920, songStart + 4 * 1920 };
    }

    QObject* Created(const QString& name) const
    {
        for (auto it = created->crbegin(); it != created->crend(); ++it) {
            if (it->at(0).toString() == name) {
                return it->at(1).value<QObject*>();
            }
        }
        return nullptr;
    }

    static bool Shown(QObject* tool)
    {
        auto* controllerOfTool = qobject_cast<mivo::qt::QmlController*>(tool);
        return controllerOfTool != nullptr && controllerOfTool->GetQmlObject() != nullptr
            && controllerOfTool->GetQmlObject()->property("visible").toBool();
    }

    QString DialogTitle() const
    {
        mivo::qt::DialogController* dialog = controller->GetDialogController();
        return dialog == nullptr || dialog->GetQmlObject() == nullptr
            ? QString()
            : dialog->GetQmlObject()->property("title").toString();
    }

    QObject* Window() const { return controller->GetQmlObject(); }

    // The attacca state the song list shows for a song ("plays", "continue", "x").
    QString SongStatus(const QString& songNumber) const
    {
        const QAbstractItemModel* songs = controller->GetEditController()->GetSongListModel();
        const QHash<int, QByteArray> roles = songs->roleNames();
        const int numberRole = roles.key("song_number");
        const int statusRole = roles.key("status");
        for (int row = 0; row < songs->rowCount(); ++row) {
            if (songs->index(row, 0).data(numberRole).toString() == songNumber) {
                return songs->index(row, 0).data(statusRole).toString();
            }
        }
        return {};
    }

    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<WebServiceProcess> service;
    std::unique_ptr<RecordingProduct> product;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<MusicalMainController> controller;
    std::unique_ptr<QSignalSpy> created;
};

QTEST_MAIN(MainWindowEditsTest)
#include "tst_main_window_edits.moc"
