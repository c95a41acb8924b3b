#include "ShowManager.h"

#include "NoticeKeeper.h"
#include "NoticeQueue.h"
#include "QmlController.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QUrl>

#include <mivo_core/CL/Editor.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_player_core/Interface.h>

#include <iostream>
#include <stdexcept>
#include <utility>

namespace mivo {

namespace {

const char* const kNoticeUrl = "qrc:/qt/qml/com/quillmere/mivo_ui/qml/MessageBox.qml";

} // namespace

ShowManager::ShowManager(std::shared_ptr<Interface> player, qt::NoticeQueue* notices)
    : notices(notices)
{
    if (notices == nullptr) {
        ownKeeper = std::make_unique<qt::NoticeKeeper>(nullptr);
        ownQueue = std::make_unique<qt::NoticeQueue>(*ownKeeper);
        this->notices = ownQueue.get();
    }
    SetPlayer(std::move(player));
}

ShowManager::~ShowManager()
{
    // Those still waiting are not made (the queue holds only a weak link to
    // the windows); the one on screen goes now, and the queue goes on.
    const std::shared_ptr<Views> made = std::exchange(views, nullptr);
    for (const QPointer<QQuickView>& view : *made) {
        delete view.data();
    }
}

void ShowManager::SetPlayer(std::shared_ptr<Interface> newPlayer)
{
    if (player) {
        throw std::runtime_error("You must delete the previous player before instantiating a new one!");
    }
    player = std::move(newPlayer);
    songs = player->GetSongNamesBySongNumber();
    songList.clear();
    for (const auto& [number, name] : songs) {
        songList.emplace_back(number, name);
    }
    showDirectory = player->GetShowDirectory();
    editor = player->GetChangeLogEditor();

    ShowTempoScaleWarnings();
    ShowModifiedClickEditNotice();
    ShowInvertedLoopNotice();
}

void ShowManager::LoadChangelog(const std::string& changelogName)
{
    player->SetChangelogFilename(changelogName);
    player->Pause(false);
    editor = player->GetChangeLogEditor();

    // Not the order of a show load: the changed click edits come first here.
    ShowModifiedClickEditNotice();
    ShowTempoScaleWarnings();
    ShowInvertedLoopNotice();
}

void ShowManager::LoadKeptEdits(const std::string& fileName)
{
    player->OpenKeptEdits(fileName);
    player->Pause(false);
    editor = player->GetChangeLogEditor();
    ShowModifiedClickEditNotice();
    ShowTempoScaleWarnings();
    ShowInvertedLoopNotice();
}

CL::Editor* ShowManager::GetEditorForEditing()
{
    player->Pause(false);
    return editor;
}

std::string ShowManager::GetCurrentSongNumber()
{
    return player->GetCurrentSongNumber();
}

std::string ShowManager::GetBarString(UInt32 tick)
{
    return player->GetBarString(tick);
}

std::vector<std::unique_ptr<cmn::MivoEvent>> ShowManager::GetChangeLogPanelEvents()
{
    return player->GetChangeLogPanelEvents();
}

std::string ShowManager::GetLogVersion()
{
    return player->GetLogVersion();
}

std::vector<cmn::MivoEvent*> ShowManager::GetMarkers()
{
    return player->GetMarkers("");
}

std::string ShowManager::GetMarkerLocation(UInt32 tick)
{
    // Bar and beat, as the timeline's "Bars:Beats" row names them: two markers in
    // one bar must not look alike.
    const TL::BarsBeats at = player->GetBarBeatByTick(tick, false, true);
    return at.bar_number() + ":" + std::to_string(at.beat);
}

UInt32 ShowManager::GetSongLength(const std::string& songNumber)
{
    return player->GetSongLength(songNumber);
}

UInt32 ShowManager::GetSongStartTickIndex(const std::string& songNumber)
{
    return player->GetSongStartTickIndex(songNumber);
}

void ShowManager::SelectSongLogForEditing(const std::string& songNumber)
{
    editor->SelectSongLogForEditing(songNumber);
}

void ShowManager::Shutdown()
{
    try {
        player->Shutdown();
    } catch (...) {
        return;
    }
    player.reset();
}

void ShowManager::ShowTempoScaleWarnings()
{
    const std::string text = player->GetTempoScaleWarnings();
    if (!text.empty()) {
        ShowNotice(text, "Tempo Scale Warnings");
    }
}

void ShowManager::ShowModifiedClickEditNotice()
{
    const std::string text = player->GetModifiedClickEditLog();
    if (!text.empty()) {
        ShowNotice(text, "Click Edits Changed");
    }
}

void ShowManager::ShowInvertedLoopNotice()
{
    if (player->GetInvertedLoopEventCount() <= 0) {
        return;
    }
    ShowNotice(std::string("We have detected and automatically fixed some unusual")
            + " change log edits. Please review the following changes to"
            + " ensure that they work as you expect.\n\n" + player->GetInvertedLoopEventDescription(),
        "Change Log Edits Fixed");
}

std::vector<QQuickView*> ShowManager::GetOpenNotices() const
{
    std::vector<QQuickView*> open;
    for (const QPointer<QQuickView>& view : *views) {
        if (view) {
            open.push_back(view.data());
        }
    }
    return open;
}

void ShowManager::ShowNotice(const std::string& text, const char* title)
{
    if (!notices) {
        return;
    }
    // Made only when its turn comes, in front of the window in front then.
    qt::NoticeKeeper* keeper = &notices->Keeper();
    notices->Add(
        [made = std::weak_ptr<Views>(views), keeper, text, title = QString::fromLatin1(title)](
            QObject* front, bool blocking) -> std::unique_ptr<qt::QmlController> {
            const std::shared_ptr<Views> views = made.lock();
            if (!views) {
                return nullptr;
            }
            // Forget the windows that were closed and have gone since the last notice.
            std::erase_if(*views, [](const QPointer<QQuickView>& view) { return view.isNull(); });

            auto* view = new QQuickView();
            // Qt 6.4 does not look for modules under the resource prefix by itself.
            view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
            view->setResizeMode(QQuickView::SizeViewToRootObject);
            view->setSource(QUrl(QString::fromLatin1(kNoticeUrl)));
            QQuickItem* root = view->rootObject();
            if (root == nullptr) {
                for (const QQmlError& error : view->errors()) {
                    std::cerr << error.toString().toLocal8Bit().constData() << '\n';
                }
                delete view;
                return nullptr;
            }
            // MessageBox shows its text as plain text: changelog contents are no markup.
            root->setProperty("text", QString::fromStdString(text));
            view->setTitle(title);
            views->emplace_back(view);
            // The keeper moves it (hides and shows it) as windows open and close
            // in front of it, so only its closing by the user counts.
            QObject::connect(keeper, &qt::NoticeKeeper::closed, view, [view](QWindow* closed) {
                if (closed == view) {
                    view->deleteLater();
                }
            });
            if (auto* window = qobject_cast<QWindow*>(front)) {
                // A dialog of the window in front, which the window manager keeps
                // in front of it.
                view->setFlags(Qt::Dialog);
                view->setTransientParent(window);
            }
            view->setModality(blocking ? Qt::ApplicationModal : Qt::NonModal);
            view->show();
            // The window stays the show manager's: it goes with the show.
            return std::make_unique<qt::QmlController>(view, view->engine(), false);
        },
        false);
}

} // namespace mivo
