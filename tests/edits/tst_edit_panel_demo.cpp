/*
 * One test copies the demo show into a temporary folder, skipping when the build has none, and
 * builds a manually clocked player behind a ShowManager. It then wires the edit model and all four
 * controllers to an edit panel placed in a 1400 by 420 window. It checks that the song rows match
 * the player's songs with the first row current, that every event row has start and type text, and
 * that the marker rows match the model's markers. Then it shows the window and grabs its picture.
 * The inner block destroys the view, window, model and controllers before Shutdown runs.
 */
#include <QImage>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <mivo_player_core/Interface.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "EditModel.h"
#include "EditPanelFixture.h"
#include "EventListController.h"
#include "EventListModel.h"
#include "InterfaceTestShow.h"
#include "MarkerListController.h"
#include "MarkerListModel.h"
#include "ShowManager.h"
#include "SongListController.h"
#include "SongListModel.h"
#include "TimelineEditController.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

// The edit panel with all its controllers on the demo show, in a window, as the
// main window shows it. With MIVO_EDIT_PANEL_SNAPSHOT set to a file name, the
// window's picture is written there (to look at by eye).
class EditPanelDemoTest : public QObject {
    Q_OBJECT
private slots:
    void demoShowFillsThePanel()
    {
        interface_test::TempFolder folder;
        const std::string show = interface_test::CopyDemoShow(folder);
        // An empty path means no demo show could be copied.
        if (show.empty()) {
            QSKIP("this build has no demo show");
        }
        auto showManager = std::make_shared<mivo::ShowManager>(
            interface_test::MakePlayer(show, nullptr, mivo_midi::ManualTimeSource::Mode::Manual));
        const std::shared_ptr<Interface> player = showManager->GetPlayer();
        {
            edits_test::EditPanelView view;
            QQuickWindow window;
            window.resize(1400, 420);
            view.Panel()->setParentItem(window.contentItem());
            view.Panel()->setSize(QSizeF(1400, 420));
            // This matches the model below, which is built with OSC off.
            view.Panel()->setProperty("oscEnable", false);

            mivo::qt::EditModel model(showManager, false);
            mivo::qt::TimelineEditController bar(&model, view.Child("editBarControl"), view.Engine(), true);
            mivo::qt::SongListController songs(view.Child("songListControl"), player.get());
            mivo::qt::MarkerListController markers(view.Child("markerListControl"), &model);
            mivo::qt::EventListController events(view.Child("eventListControl"), &model);
            view.Panel()->setProperty(
                "logVersionText", QString::fromStdString("Log v" + player->GetLogVersion()));
            // Selecting the loaded song is what makes row 0 current in the check below.
            songs.SelectSong(player->GetCurrentSongNumber());
            bar.UpdateButtons();

            QCOMPARE(
                songs.GetModel()->rowCount(), static_cast<int>(player->GetSongNamesBySongNumber().size()));
            QCOMPARE(view.Child("songListControl")->property("currentIndex").toInt(), 0);
            // The demo's first song has edits.
            QVERIFY(events.GetModel()->rowCount() > 0);
            for (int row = 0; row < events.GetModel()->rowCount(); ++row) {
                const QModelIndex index = events.GetModel()->index(row);
                QVERIFY(!events.GetModel()->data(index, 257).toString().isEmpty());
                QVERIFY(!events.GetModel()->data(index, 259).toString().isEmpty());
            }
            QCOMPARE(static_cast<std::size_t>(markers.GetModel()->rowCount()), model.markers.size());

            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const QImage picture = window.grabWindow();
            QVERIFY(!picture.isNull());
            // The picture is written only when the variable is set; a failed save fails the test.
            if (const char* target = std::getenv("MIVO_EDIT_PANEL_SNAPSHOT")) {
                QVERIFY(picture.save(QString::fromLocal8Bit(target)));
            }
        }
        showManager->Shutdown();
    }
};

QTEST_MAIN(EditPanelDemoTest)
#include "tst_edit_panel_demo.moc"
