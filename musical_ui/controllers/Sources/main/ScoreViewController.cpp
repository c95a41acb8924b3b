#include "ScoreViewController.h"

#include <QByteArray>
#include <QMetaObject>
#include <QRegularExpression>
#include <QVariant>
#include <QtDebug>

#include <mivo_player_core/Interface.h>
#include <mivo_security/TwoFishCipherStream.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

namespace mivo::qt {

namespace {

const char* const kUnreadableTitle = "Score";

// The show's package: the first "*.score" file of the show folder by name, so a
// folder that holds two always gives the same one.
std::filesystem::path FindScorePackage(const std::filesystem::path& showFolder)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(showFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& path = it->path();
        std::error_code typeError;
        if (path.extension() == ".score" && it->is_regular_file(typeError)) {
            found.push_back(path);
        }
    }
    if (found.empty()) {
        return {};
    }
    return *std::min_element(found.begin(), found.end(),
        [](const auto& a, const auto& b) { return a.filename().native() < b.filename().native(); });
}

} // namespace

ScoreViewController::ScoreViewController(
    QObject* scoreView, std::shared_ptr<Interface> player, QQmlEngine* engine)
    : QmlController(scoreView, engine)
    , player(std::move(player))
{
    if (scoreView != nullptr) {
        connect(scoreView, SIGNAL(pageChanged(int)), this, SLOT(currentPageChanged_(int)));
    }
}

ScoreViewController::~ScoreViewController() = default;

void ScoreViewController::LoadImages()
{
    pages.clear();
    imageUrls.clear();
    QObject* view = GetQmlObject();
    if (!DecryptScoreFile()) {
        qDebug("No .score file found.");
        if (view != nullptr) {
            view->setProperty("imageListModel", QVariant::fromValue(QStringList {}));
        }
        return;
    }
    try {
        if (!scoreStream->IsValid()) {
            ReportUnreadable(scoreStream->ErrorMessage());
        } else {
            GenerateArchive();
            ReadPages();
        }
    } catch (const std::bad_alloc&) {
        // A show still loads and plays without its score.
        pages.clear();
        ReportUnreadable("There is not enough memory to show the score.");
    }
    scoreStream.reset();
    archivePages = {};

    // Equal numbers keep their archive order, so the same package always gives
    // the same pages.
    std::stable_sort(pages.begin(), pages.end(),
        [](const std::pair<int, QString>& a, const std::pair<int, QString>& b) { return a.first < b.first; });
    for (const auto& page : pages) {
        imageUrls.append(page.second);
    }
    if (view != nullptr) {
        view->setProperty("imageListModel", QVariant::fromValue(imageUrls));
        QMetaObject::invokeMethod(view, "updateImages");
    }
}

bool ScoreViewController::DecryptScoreFile()
{
    if (!player) {
        return false;
    }
    const std::filesystem::path package = FindScorePackage(player->GetShowDirectory());
    if (package.empty()) {
        return false;
    }
    // The key comes from the show's key file beside the package.
    scoreStream = std::make_unique<mivo_sec::TwoFishCipherStream>(package.string());
    return true;
}

void ScoreViewController::GenerateArchive()
{
    archivePages = mivo_sec::ReadScorePages(scoreStream->GetStream());
}

void ScoreViewController::ReadPages()
{
    for (const std::string& line : archivePages.skipped) {
        qWarning("%s", line.c_str());
    }
    for (mivo_sec::ScorePage& page : archivePages.pages) {
        const QByteArray image
            = QByteArray::fromRawData(page.png.data(), static_cast<qsizetype>(page.png.size()));
        pages.append({ GetPageNumber(QString::fromUtf8(page.name.c_str())),
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(image.toBase64()) });
        // Each page's bytes go as soon as its text is made, so the two are
        // never held whole at once.
        page.png = std::string();
    }
    if (!archivePages.error.empty()) {
        ReportUnreadable(archivePages.error);
    }
}

void ScoreViewController::ReportUnreadable(const std::string& reason)
{
    qWarning("%s", reason.c_str());
    emit error("The score cannot be shown. " + reason, kUnreadableTitle);
}

int ScoreViewController::GetPageNumber(const QString& path)
{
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
        view->setProperty("currentIndex", page - 1);
    }
}

void ScoreViewController::currentPageChanged_(int page)
{
    if (!player) {
        return;
    }
    bool wasPlaying = false;
    try {
        wasPlaying = player->GetIsPlaying();
        if (wasPlaying) {
            player->Pause(false);
        }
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
        if (!player->GetIsPlaying()) {
            player->Play();
        }
    } catch (const std::exception& e) {
        qWarning("Playback could not go on after the failed page turn: %s", e.what());
    }
}

} // namespace mivo::qt
