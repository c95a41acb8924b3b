/*
 * Drives the score view. LoadImages reads the show's score package off the GUI thread. TakeImages
 * stores the page bytes in the engine's ScorePageStore under a new set number and gives the view
 * one image URL per page. The provider decodes a page only when the view asks for it. Clearing or
 * replacing the set makes old URLs return nothing and stops their decoding. Page changes from the
 * view go the other way, moving the player to where that page starts.
 */
#include "ScoreViewController.h"

#include <QMetaObject>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QVariant>
#include <QtDebug>

#include <mivo_player_core/Interface.h>

#include <exception>
#include <filesystem>
#include <string>

#include "ScoreImageReader.h"
#include "ScorePageProvider.h"

namespace mivo::qt {

namespace {

const char* const kUnreadableTitle = "Score";
const char* const kLoadingText = "Loading the score\u2026";
const char* const kNoPagesText = "This show has no score pages.";
const char* const kUnreadableText = "The score could not be read.";

} // namespace

ScoreViewController::ScoreViewController(
    QObject* scoreView, std::shared_ptr<Interface> player, QQmlEngine* engine)
    : QmlController(scoreView, engine)
    , player(std::move(player))
{
    // One provider per engine: a controller made later for the same engine (the
    // next show) shares it.
    if (engine != nullptr) {
        if (auto* provider
            = dynamic_cast<ScorePageProvider*>(engine->imageProvider(ScorePageProvider::kId))) {
            pageStore = provider->Store();
        } else {
            pageStore = std::make_shared<ScorePageStore>();
            engine->addImageProvider(ScorePageProvider::kId, new ScorePageProvider(pageStore));
        }
    } else {
        // Without an engine no provider is registered, so the store is private to this controller.
        pageStore = std::make_shared<ScorePageStore>();
    }
    if (scoreView != nullptr) {
        connect(scoreView, SIGNAL(pageChanged(int)), this, SLOT(currentPageChanged_(int)));
    }
}

ScoreViewController::~ScoreViewController()
{
    // Clear drops pages only while pageSet is still the current set, so a newer controller's set
    // is left alone.
    StopReading();
    // A page being decoded for the view stops too.
    pageStore->Clear(pageSet);
}

void ScoreViewController::StopReading()
{
    reading.StopAndWait();
}

void ScoreViewController::LoadImages()
{
    // A running read is stopped and the old set's pages and URLs are dropped before a new read
    // starts, so the view asks for nothing stale.
    StopReading();
    imageUrls.clear();
    pageStore->Clear(pageSet);
    std::filesystem::path showFolder;
    // Without a player showFolder stays empty, the worker returns ScoreImages with hasPackage
    // false, and the view shows the no-pages message.
    if (player) {
        showFolder = player->GetShowDirectory();
    }
    ShowMessage(kLoadingText);
    // A package may take seconds to decipher and unpack: the window goes on
    // meanwhile, and the result comes back to this thread as an event.
    reading.Run<std::shared_ptr<ScoreImages>>(
        [showFolder](const OffGuiWork::Piece& piece) {
            auto images = std::make_shared<ScoreImages>();
            if (!showFolder.empty()) {
                *images = ScoreImageReader(showFolder, piece.StopFlag()).Read();
            }
            return images;
        },
        [this](std::shared_ptr<ScoreImages> images) { TakeImages(*images); });
}

void ScoreViewController::TakeImages(ScoreImages& images)
{
    for (const std::string& line : images.skipped) {
        qWarning("%s", line.c_str());
    }
    QObject* view = GetQmlObject();
    if (!images.hasPackage) {
        qDebug("No .score file found.");
        if (view != nullptr) {
            view->setProperty("imageListModel", QVariant::fromValue(QStringList {}));
        }
        ShowMessage(kNoPagesText);
        emit imagesLoaded();
        return;
    }
    pageSet = ScorePageStore::NewSet();
    for (qsizetype index = 0; index < static_cast<qsizetype>(images.pages.size()); ++index) {
        imageUrls.append(ScorePageProvider::PageUrl(pageSet, index));
    }
    pageStore->Set(pageSet, std::move(images.pages));
    if (view != nullptr) {
        view->setProperty("imageListModel", QVariant::fromValue(imageUrls));
        QMetaObject::invokeMethod(view, "updateImages");
    }
    // Pages present clear the message. No pages and no error show the no-pages text, while no
    // pages with an error show the unreadable text. An error is reported below even when some
    // pages were read.
    if (!imageUrls.isEmpty()) {
        ShowMessage("");
    } else {
        ShowMessage(images.error.empty() ? kNoPagesText : kUnreadableText);
    }
    if (!images.error.empty()) {
        ReportUnreadable(images.error);
    }
    emit imagesLoaded();
}

void ScoreViewController::ShowMessage(const char* message)
{
    if (QObject* view = GetQmlObject()) {
        view->setProperty("message", QString::fromUtf8(message));
    }
}

void ScoreViewController::ReportUnreadable(const std::string& reason)
{
    qWarning("%s", reason.c_str());
    emit error("The score cannot be shown. " + reason, kUnreadableTitle);
}

int ScoreViewController::GetPageNumber(const QString& path)
{
    // Takes the digits directly before the last extension: "page12.png" gives 12 and "p1.2.png"
    // gives 2. "score_3b.png" gives 0, as do names with no such digits and numbers too large for
    // int, so such pages sort ahead of numbered ones.
    static const QRegularExpression digitsBeforeExtension(QStringLiteral("(\\d+)(?=\\.\\w+$)"));
    const QRegularExpressionMatch match = digitsBeforeExtension.match(path);
    if (!match.hasMatch()) {
        return 0;
    }
    bool ok = false;
    const int page = match.captured(1).toInt(&ok, 10);
    return ok ? page : 0;
}

void ScoreViewController::SetCurrentPage(int page)
{
    if (QObject* view = GetQmlObject()) {
        // Pages count from 1, the view's index from 0.
        view->setProperty("currentIndex", page - 1);
    }
}

void ScoreViewController::currentPageChanged_(int page)
{
    if (!player) {
        return;
    }
    bool wasPlaying = false;
    // The seek or song load happens while paused, and play resumes only if the player was playing
    // before.
    try {
        wasPlaying = player->GetIsPlaying();
        if (wasPlaying) {
            player->Pause(false);
        }
        // The page maps to a song and tick: within the current song a seek is enough, otherwise
        // that song is loaded at the tick.
        const auto [songNumber, tick] = player->LookupPage(static_cast<unsigned int>(page));
        if (songNumber == player->GetCurrentSongNumber()) {
            player->Seek(tick);
        } else {
            player->LoadSongAtTime(songNumber, tick);
        }
        if (wasPlaying) {
            player->Play();
        }
        return;
    } catch (const std::exception& e) {
        qWarning("Could not turn to page %d: %s", page, e.what());
    } catch (...) {
        qWarning("Could not turn to page %d.", page);
    }
    // The turn failed: playback goes on as it was, rather than stopping silently.
    if (!wasPlaying) {
        return;
    }
    try {
        // Play is called only if the failed turn left the player stopped. A failure here is logged
        // rather than passed back to the QML signal.
        if (!player->GetIsPlaying()) {
            player->Play();
        }
    } catch (const std::exception& e) {
        qWarning("Playback could not go on after the failed page turn: %s", e.what());
    }
}

} // namespace mivo::qt
