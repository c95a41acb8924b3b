/*
 * Tests a show manager built over a player made on a temporary three-song show. In each test,
 * `init` writes the show, the test builds a `ShowManager` from `MakePlayer`, checks what the
 * manager exposes, and calls `Shutdown` before the manager is destroyed. The tests cover song
 * ordering, refusing a second player, pausing for editing, and the order, text format and lifetime
 * of the notice windows that come from a repaired changelog. `NoticeTexts` reads the notices the
 * way a user meets them, closing each one and waiting for its deletion, so the order checks rely
 * on the manager opening the next notice only after the previous one has gone.
 */
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <kit/Path.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_player_core/Interface.h>

#include <memory>
#include <stdexcept>

#include "FrameTestShow.h"
#include "InterfaceTestShow.h"
#include "ShowManager.h"

// Registers the statically linked UI plugin's QML module, so the notice views can load their QML
// types in this test binary.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)

namespace {

// The third notice's text is this prefix followed by the player's inverted loop description; the
// tests rebuild it by concatenation.
const QString kLoopIntroduction = QStringLiteral(
    "We have detected and automatically fixed some unusual change log edits. Please review the following "
    "changes to ensure that they work as you expect.\n\n");

// The notices' texts as their user meets them: one window at a time, each
// read and closed before the next opens. Empty where two stand at once.
QStringList NoticeTexts(const mivo::ShowManager& manager)
{
    QStringList texts;
    for (;;) {
        // Views closed earlier may only be queued for deletion; flushing deferred deletes here
        // keeps a closed notice from being counted as still open.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const std::vector<QQuickView*> open = manager.GetOpenNotices();
        if (open.empty()) {
            return texts;
        }
        // With two notices up at once no reading order exists, so the empty list makes the
        // caller's comparison fail.
        if (open.size() > 1) {
            qWarning() << "notices on screen at once:" << open.size();
            return {};
        }
        QQuickView* view = open.front();
        // A hidden notice, or one tied to another window as its transient parent, is not a window
        // the user meets on its own.
        if (!view->isVisible() || view->transientParent() != nullptr) {
            qWarning() << "a notice not on screen on its own:" << view->title();
            return {};
        }
        texts.append(view->rootObject()->property("text").toString());
        // The guarded pointer becomes null once the view is deleted, so the wait succeeds only
        // when closing actually destroys the notice.
        QPointer<QQuickView> closed = view;
        view->close();
        if (!QTest::qWaitFor([&closed] { return closed.isNull(); })) {
            qWarning() << "a closed notice stayed:" << view->title();
            return {};
        }
    }
}

} // namespace

// The loaded show as the windows see it, over the product's player on shows the
// test writes.
class ShowManagerTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Each test gets a fresh temporary directory; `cleanup` deletes it with everything the
        // show wrote.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // The show lives in a `show` subdirectory that `WriteShow` fills.
        show = dir->filePath(QStringLiteral("show")).toStdString();
        // Song 10 between 1 and 2 in the file: text order is not what counts.
        frame_test::WriteShow(show, { "1", "10", "2" });
    }

    void cleanup() { dir.reset(); }

    void songsAreInNumericOrder()
    {
        mivo::ShowManager manager(MakePlayer());
        using Songs = std::vector<std::pair<std::string, std::string>>;
        // Text order would put "10" before "2"; the expected list proves the comparison is
        // numeric.
        QCOMPARE(
            manager.GetSongList(), (Songs { { "1", "Song 1" }, { "2", "Song 2" }, { "10", "Song 10" } }));
        QCOMPARE(manager.GetSongs().begin()->first, std::string("1"));
        QCOMPARE(manager.GetShowDirectory().string(), show);
        QVERIFY(manager.GetEditor() != nullptr);
        QVERIFY(manager.GetOpenNotices().empty());
        // The manager is shut down explicitly before it goes out of scope, as in every test here.
        manager.Shutdown();
    }

    void secondPlayerIsRefused()
    {
        mivo::ShowManager manager(MakePlayer());
        const std::shared_ptr<Interface> first = manager.GetPlayer();
        const std::shared_ptr<Interface> second = MakePlayer();
        try {
            // `SetPlayer` must throw while a player is held; if the call returns instead, `QFAIL`
            // ends the test.
            manager.SetPlayer(second);
            QFAIL("a second player was taken");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                QStringLiteral("You must delete the previous player before instantiating a new one!"));
        }
        // The refused player leaves the held one unchanged. The second player was never taken, so
        // the test shuts it down itself.
        QCOMPARE(manager.GetPlayer(), first);
        second->Shutdown();
        manager.Shutdown();
        // After `Shutdown` the manager no longer holds a player.
        QVERIFY(manager.GetPlayer() == nullptr);
    }

    void editorForEditingPausesPlayback_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("stopped") << QStringLiteral("stopped");
        QTest::newRow("paused") << QStringLiteral("paused");
        QTest::newRow("playing") << QStringLiteral("playing");
    }

    // In every start state, asking for the editor to edit returns the same editor as `GetEditor`
    // and leaves the player not playing; a started player ends up paused rather than stopped.
    void editorForEditingPausesPlayback()
    {
        QFETCH(QString, state);
        mivo::ShowManager manager(MakePlayer());
        const std::shared_ptr<Interface> player = manager.GetPlayer();
        if (state != QStringLiteral("stopped")) {
            player->Play();
            QVERIFY(player->GetIsPlaying());
        }
        if (state == QStringLiteral("paused")) {
            player->Pause(false);
            QVERIFY(player->GetIsPaused());
        }

        CL::Editor* editor = manager.GetEditorForEditing();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor, manager.GetEditor());
        QVERIFY(!player->GetIsPlaying());
        if (state != QStringLiteral("stopped")) {
            QVERIFY(player->GetIsPaused());
        }
        // And again: it pauses every time, whatever the state.
        QCOMPARE(manager.GetEditorForEditing(), editor);
        QVERIFY(!player->GetIsPlaying());
        manager.Shutdown();
    }

    void showLoadNoticesComeInLoadOrder()
    {
        // This changelog is repaired when the player loads it, which yields three notices: tempo
        // scale warnings, a modified click edit log and one inverted loop event.
        frame_test::WriteRepairingChangelog(kit::path::Join(show, "frame-1.0.logdata"));
        mivo::ShowManager manager(MakePlayer());
        const std::shared_ptr<Interface> player = manager.GetPlayer();
        // Each notice source is checked as non-empty first, so the text comparison below cannot
        // pass on empty strings.
        QVERIFY(!player->GetTempoScaleWarnings().empty());
        QVERIFY(!player->GetModifiedClickEditLog().empty());
        QCOMPARE(player->GetInvertedLoopEventCount(), 1);

        // At load the order is tempo warnings, then click edit log, then loop notice.
        QCOMPARE(NoticeTexts(manager),
            (QStringList { QString::fromStdString(player->GetTempoScaleWarnings()),
                QString::fromStdString(player->GetModifiedClickEditLog()),
                kLoopIntroduction + QString::fromStdString(player->GetInvertedLoopEventDescription()) }));
        manager.Shutdown();
    }

    void changelogSwitchNoticesComeInSwitchOrder()
    {
        frame_test::WriteRepairingChangelog(kit::path::Join(show, "frame-1.0.logdata"));
        mivo::ShowManager manager(MakePlayer());
        const std::shared_ptr<Interface> player = manager.GetPlayer();
        // The three load notices are drained first, so only the notices from the switch are read
        // below.
        QCOMPARE(NoticeTexts(manager).size(), 3);

        player->Play();
        // Loading a changelog while playing must stop playback and make the player's changelog
        // editor the manager's editor.
        manager.LoadChangelog("frame-1.0.logdata");
        QVERIFY(!player->GetIsPlaying());
        QCOMPARE(manager.GetEditor(), player->GetChangeLogEditor());
        // After a switch the first two notices come in the opposite order to the load: click edit
        // log first, then tempo warnings.
        QCOMPARE(NoticeTexts(manager),
            (QStringList { QString::fromStdString(player->GetModifiedClickEditLog()),
                QString::fromStdString(player->GetTempoScaleWarnings()),
                kLoopIntroduction + QString::fromStdString(player->GetInvertedLoopEventDescription()) }));
        manager.Shutdown();
    }

    void noticesAreDeletedWhenClosedAndWithTheShowManager()
    {
        frame_test::WriteRepairingChangelog(kit::path::Join(show, "frame-1.0.logdata"));
        auto manager = std::make_unique<mivo::ShowManager>(MakePlayer());
        // Three notices are pending, but only one is open.
        QCOMPARE(manager->GetOpenNotices().size(), std::size_t(1));
        QPointer<QQuickView> closed = manager->GetOpenNotices().front();
        closed->close();
        QTRY_VERIFY(closed.isNull());
        // The next one has come in its place.
        QTRY_COMPARE(manager->GetOpenNotices().size(), std::size_t(1));
        QPointer<QQuickView> left = manager->GetOpenNotices().front();
        QVERIFY(left->isVisible());

        // The one on screen goes with the show manager, and the one still
        // waiting never comes.
        manager->Shutdown();
        // Destroying the manager deletes the visible notice. The wait and the deferred-delete
        // flush then give any queued notice time to appear, and no top-level window may remain.
        manager.reset();
        QVERIFY(left.isNull());
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QGuiApplication::topLevelWindows().isEmpty());
    }

    void noticeTextIsPlainText()
    {
        frame_test::WriteRepairingChangelog(kit::path::Join(show, "frame-1.0.logdata"));
        mivo::ShowManager manager(MakePlayer());
        QQuickView* view = manager.GetOpenNotices().front();
        // Plain text format makes markup-like characters in a message show as written rather than
        // being interpreted.
        auto* text = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("messageText"));
        QVERIFY(text != nullptr);
        QCOMPARE(text->property("textFormat").toInt(), 0); // Text.PlainText
        manager.Shutdown();
    }

private:
    std::shared_ptr<Interface> MakePlayer()
    {
        // Every player here reads the test's show directory with a manual time source.
        return interface_test::MakePlayer(show, nullptr, mivo_midi::ManualTimeSource::Mode::Manual);
    }

    // Owns the temporary directory for one test; `init` creates it and `cleanup` releases it.
    std::unique_ptr<QTemporaryDir> dir;
    // Path of the show directory inside `dir`, set by `init` and used by `MakePlayer`.
    std::string show;
};

QTEST_MAIN(ShowManagerTest)
#include "tst_show_manager.moc"
