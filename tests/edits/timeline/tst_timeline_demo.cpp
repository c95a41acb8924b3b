#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <mivo_player_core/Interface.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "BarsBeatsViewController.h"
#include "EditModel.h"
#include "InterfaceTestShow.h"
#include "Permissions.h"
#include "ShowManager.h"
#include "TimelineController.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

// The timeline panel with its controller on the demo show's first song, in a
// window as the main window shows it. With MIVO_TIMELINE_SNAPSHOT set to a file
// name, the window's picture is written there (to look at by eye).
class TimelineDemoTest : public QObject {
    Q_OBJECT
private slots:
    void demoShowFillsTheTimeline()
    {
        interface_test::TempFolder folder;
        const std::string show = interface_test::CopyDemoShow(folder);
        if (show.empty()) {
            QSKIP("this build has no demo show");
        }
        auto showManager = std::make_shared<mivo::ShowManager>(
            interface_test::MakePlayer(show, nullptr, mivo_midi::ManualTimeSource::Mode::Manual));
        const std::shared_ptr<Interface> player = showManager->GetPlayer();
        {
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
            QQuickWindow window;
            window.resize(1280, 240);
            QQmlComponent component(&engine,
                QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/TimeLineEditPanel.qml")));
            std::unique_ptr<QQuickItem> panel(qobject_cast<QQuickItem*>(component.create()));
            QVERIFY2(panel, qPrintable(component.errorString()));
            panel->setParentItem(window.contentItem());
            panel->setSize(QSizeF(1280, 220));
            QObject* timelineView = panel->property("timelineControl").value<QObject*>();
            QVERIFY(timelineView);

            auto editModel = std::make_shared<mivo::qt::EditModel>(showManager, false);
            const mivo::qt::Permissions permissions { true, true };
            mivo::qt::TimelineController timeline(
                timelineView, &engine, player, showManager, editModel, false, &permissions, false);
            const std::string song = player->GetCurrentSongNumber();
            timeline.OnSongLoaded(song);
            // As around an edit: the picture shows the views used a second time.
            timeline.ClearItems();
            timeline.RebuildTimeline();
            timeline.SetPlayheadTick(1920);

            // The demo's first song has edits, markers and its tempo and meter.
            QVERIFY(!timeline.GetRegions().empty() || !timeline.GetCaesuras().empty());
            QVERIFY(!timeline.GetTempos().empty());
            QVERIFY(!timeline.GetMeters().empty());
            QVERIFY(!timeline.GetBarsView()->GetLines().empty());
            QCOMPARE(timelineView->property("baseWidth").toInt(),
                static_cast<int>(
                    std::max(player->GetSongLength(song), editModel->GetSongAudioEndTick()) / 25.0 + 200));

            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The lines fade in.
            QTest::qWait(700);
            const QImage picture = window.grabWindow();
            QVERIFY(!picture.isNull());
            if (const char* target = std::getenv("MIVO_TIMELINE_SNAPSHOT")) {
                QVERIFY(picture.save(QString::fromLocal8Bit(target)));
            }
        }
        showManager->Shutdown();
    }
};

QTEST_MAIN(TimelineDemoTest)
#include "tst_timeline_demo.moc"
