#include "ScoreImageReader.h"

#include <QByteArray>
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
        // The deciphered package goes before the pages are handed on.
        scoreStream.reset();
        ReadPages();
    } catch (const std::bad_alloc&) {
        // A show still loads and plays without its score.
        images.pages.clear();
        images.error = "There is not enough memory to show the score.";
    } catch (const std::exception& e) {
        images.pages.clear();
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
    scoreStream = std::make_unique<mivo_sec::TwoFishCipherStream>(package.string(), stop);
    return true;
}

void ScoreImageReader::GenerateArchive()
{
    archivePages = mivo_sec::ReadScorePages(scoreStream->GetStream(), {}, &stop);
}

void ScoreImageReader::ReadPages()
{
    std::vector<std::pair<int, QByteArray>> pages;
    pages.reserve(archivePages.pages.size());
    for (mivo_sec::ScorePage& page : archivePages.pages) {
        if (stop.load(std::memory_order_relaxed)) {
            return;
        }
        pages.emplace_back(ScoreViewController::GetPageNumber(QString::fromUtf8(page.name.c_str())),
            QByteArray(page.png.data(), static_cast<qsizetype>(page.png.size())));
        // Each page's bytes go as soon as they are copied, so a page is never
        // held twice but for a moment.
        page.png = std::string();
    }
    // Equal numbers keep their archive order, so the same package always gives
    // the same pages.
    std::stable_sort(pages.begin(), pages.end(),
        [](const std::pair<int, QByteArray>& a, const std::pair<int, QByteArray>& b) {
            return a.first < b.first;
        });
    images.pages.reserve(pages.size());
    for (auto& page : pages) {
        images.pages.push_back(std::move(page.second));
    }
    images.skipped = std::move(archivePages.skipped);
    images.error = std::move(archivePages.error);
}

} // namespace mivo::qt
