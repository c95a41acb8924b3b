#include "ScoreImageReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <mivo_security/TwoFishCipherStream.h>

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "ScoreViewController.h"

namespace mivo::qt {

namespace {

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

ScoreImageReader::ScoreImageReader(std::filesystem::path showFolder, const std::atomic<bool>& stop)
    : showFolder(std::move(showFolder))
    , stop(stop)
{
}

ScoreImageReader::~ScoreImageReader() = default;

ScoreImages ScoreImageReader::Read()
{
    try {
        if (!DecryptScoreFile()) {
            return std::move(images);
        }
        images.hasPackage = true;
        if (!scoreStream->IsValid()) {
            images.error = scoreStream->ErrorMessage();
            return std::move(images);
        }
        GenerateArchive();
        // The deciphered package goes before the pages are made into text.
        scoreStream.reset();
        ReadPages();
    } catch (const std::bad_alloc&) {
        // A show still loads and plays without its score.
        images.urls.clear();
        images.error = "There is not enough memory to show the score.";
    } catch (const std::exception& e) {
        images.urls.clear();
        images.error = std::string("The score cannot be read: ") + e.what();
    }
    return std::move(images);
}

bool ScoreImageReader::DecryptScoreFile()
{
    const std::filesystem::path package = FindScorePackage(showFolder);
    if (package.empty()) {
        return false;
    }
    // The key comes from the show's key file beside the package.
    scoreStream = std::make_unique<mivo_sec::TwoFishCipherStream>(package.string());
    return true;
}

void ScoreImageReader::GenerateArchive()
{
    archivePages = mivo_sec::ReadScorePages(scoreStream->GetStream(), {}, &stop);
}

void ScoreImageReader::ReadPages()
{
    QList<std::pair<int, QString>> pages;
    for (mivo_sec::ScorePage& page : archivePages.pages) {
        if (stop.load(std::memory_order_relaxed)) {
            return;
        }
        const QByteArray image
            = QByteArray::fromRawData(page.png.data(), static_cast<qsizetype>(page.png.size()));
        pages.append({ ScoreViewController::GetPageNumber(QString::fromUtf8(page.name.c_str())),
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(image.toBase64()) });
        // Each page's bytes go as soon as its text is made, so the two are
        // never held whole at once.
        page.png = std::string();
    }
    // Equal numbers keep their archive order, so the same package always gives
    // the same pages.
    std::stable_sort(pages.begin(), pages.end(),
        [](const std::pair<int, QString>& a, const std::pair<int, QString>& b) { return a.first < b.first; });
    for (auto& page : pages) {
        images.urls.append(std::move(page.second));
    }
    images.skipped = std::move(archivePages.skipped);
    images.error = std::move(archivePages.error);
}

} // namespace mivo::qt
