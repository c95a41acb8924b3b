/*
 * Loads a show's score pages and keeps page turns in step with playback. LoadImages finds the
 * show's ".score" package and opens it as a decrypting stream. It skips a plain header and copies
 * the rest into packageBytes, where libarchive reads it as a tar. Each PNG entry becomes a base64
 * data URL keyed by the page number in its name. The pages are sorted and handed to the view's
 * imageListModel. Going the other way, the view's pageChanged reaches currentPageChanged_, which
 * seeks the player to that page's song and tick. scoreStream, packageBytes, reader and pages carry
 * state from one step to the next, so the order above is required.
 */
#include "ScoreViewController.h"

#include <QByteArray>
#include <QMetaObject>
#include <QRegularExpression>
#include <QVariant>
#include <QtDebug>

#include <archive.h>
#include <archive_entry.h>

#include <mivo_player_core/Interface.h>
#include <mivo_sec/TwoFishCipherStream.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

namespace mivo::qt {

namespace {

// Bytes before the tar in a package's plain content; they carry nothing we use.
constexpr std::streamsize kPlainHeaderBytes = 16;

// The title of every error dialog that ReportUnreadable emits.
const char* const kUnreadableTitle = "Score";

// A page is a PNG entry that is not hidden (macOS leaves "._" twins in archives).
bool IsPageEntry(const char* path)
{
    // Rejects null, empty and dot-led names, and needs the exact lowercase suffix. "p1.png"
    // passes; "p1.PNG" and "._p1.png" do not.
    if (path == nullptr || path[0] == '\0' || path[0] == '.') {
        return false;
    }
    const std::size_t length = std::strlen(path);
    return length >= 4 && std::strcmp(path + length - 4, ".png") == 0;
}

// The show's package: the first "*.score" file of the show folder by name, so a
// folder that holds two always gives the same one.
std::filesystem::path FindScorePackage(const std::filesystem::path& showFolder)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // An error while opening or stepping the folder ends the scan quietly, keeping whatever was
    // found so far.
    for (std::filesystem::directory_iterator it(showFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& path = it->path();
        std::error_code typeError;
        // typeError keeps an entry whose type cannot be read from throwing; such an entry is
        // simply skipped.
        if (path.extension() == ".score" && it->is_regular_file(typeError)) {
            found.push_back(path);
        }
    }
    if (found.empty()) {
        return {};
    }
    // Names compare by their native characters, so "B.score" comes before "a.score".
    return *std::min_element(found.begin(), found.end(),
        [](const auto& a, const auto& b) { return a.filename().native() < b.filename().native(); });
}

} // namespace

void ScoreViewController::ArchiveFree::operator()(archive* r) const
{
    // The unique_ptr deleter, so reader.reset() always frees the reader through libarchive.
    archive_read_free(r);
}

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
    // Clearing first means a failed load never shows pages from an earlier show.
    pages.clear();
    imageUrls.clear();
    QObject* view = GetQmlObject();
    // With no package, the view gets an empty list and no error dialog; updateImages is not
    // invoked in this case.
    if (!DecryptScoreFile()) {
        qDebug("No .score file found.");
        if (view != nullptr) {
            view->setProperty("imageListModel", QVariant::fromValue(QStringList {}));
        }
        return;
    }
    // An invalid stream still falls through, so the view is given the empty page list.
    if (!scoreStream->IsValid()) {
        ReportUnreadable(scoreStream->ErrorMessage());
    } else {
        GenerateArchive();
        ReadPages();
    }

    // Equal numbers keep their archive order, so the same package always gives
    // the same pages.
    std::stable_sort(pages.begin(), pages.end(),
        [](const std::pair<int, QString>& a, const std::pair<int, QString>& b) { return a.first < b.first; });
    for (const auto& page : pages) {
        imageUrls.append(page.second);
    }
    if (view != nullptr) {
        view->setProperty("imageListModel", QVariant::fromValue(imageUrls));
        // The list is set first and updateImages called after it, so the view rebuilds from the
        // new list.
        QMetaObject::invokeMethod(view, "updateImages");
    }
}

bool ScoreViewController::DecryptScoreFile()
{
    // DecryptScoreFile reports only whether a package was found; the stream's validity is checked
    // by LoadImages.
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
    // The reader reads straight from packageBytes, so it is released before that buffer is
    // cleared.
    reader.reset();
    packageBytes.clear();
    std::istream& plain = scoreStream->GetStream();
    // Clearing the flags and seeking to 0 lets a second load read the stream again from its start.
    plain.clear();
    plain.seekg(0);
    plain.ignore(kPlainHeaderBytes);
    // A plain content shorter than the 16-byte header holds no tar at all.
    if (plain.gcount() < kPlainHeaderBytes) {
        ReportUnreadable("The score package is too short to hold any page.");
        return;
    }
    // packageBytes has to outlive reader, because archive_read_open_memory does not copy it.
    packageBytes.assign(std::istreambuf_iterator<char>(plain), std::istreambuf_iterator<char>());

    reader.reset(archive_read_new());
    if (!reader) {
        ReportUnreadable("There is not enough memory to read the score package.");
        return;
    }
    // Each failure drops the reader, so ReadPages returns at once and no page is read.
    if (archive_read_support_format_tar(reader.get()) != ARCHIVE_OK) {
        qWarning("Failed to add TAR Support.");
        reader.reset();
        ReportUnreadable("The score package cannot be read on this system.");
        return;
    }
    if (archive_read_support_filter_all(reader.get()) != ARCHIVE_OK) {
        qWarning("Failed to add ALL Support.");
        reader.reset();
        ReportUnreadable("The score package cannot be read on this system.");
        return;
    }
    if (archive_read_open_memory(reader.get(), packageBytes.data(), packageBytes.size()) != ARCHIVE_OK) {
        const char* reason = archive_error_string(reader.get());
        qWarning("Failed to open in-memory archive: %s", reason ? reason : "unknown error");
        reader.reset();
        ReportUnreadable("The score package holds no readable pages.");
    }
}

void ScoreViewController::ReadPages()
{
    if (!reader) {
        return;
    }
    archive_entry* entry = nullptr;
    int result = ARCHIVE_OK;
    // Any result other than ARCHIVE_OK ends the walk, a warning as well as an error, and leads to
    // the report below.
    while ((result = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const char* path = archive_entry_pathname(entry);
        if (!IsPageEntry(path)) {
            continue;
        }
        QByteArray image;
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        // Blocks are appended in the order they arrive; the loop stops at the entry's end.
        while (archive_read_data_block(reader.get(), &block, &size, &offset) == ARCHIVE_OK) {
            image.append(static_cast<const char*>(block), static_cast<qsizetype>(size));
        }
        // The page number comes from the whole entry path; for example, "pages/p12.png" gives 12.
        pages.append({ GetPageNumber(QString::fromUtf8(path)),
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(image.toBase64()) });
    }
    if (result != ARCHIVE_EOF) {
        const char* reason = archive_error_string(reader.get());
        qWarning("The score package ends in a damaged entry: %s", reason ? reason : "unknown error");
        // The message depends on whether any page was read before the damaged entry.
        ReportUnreadable(pages.isEmpty() ? "The score package holds no readable pages."
                                         : "Some pages of the score package cannot be read.");
    }
}

void ScoreViewController::ReportUnreadable(const std::string& reason)
{
    qWarning("%s", reason.c_str());
    emit error("The score cannot be shown. " + reason, kUnreadableTitle);
}

int ScoreViewController::GetPageNumber(const QString& path)
{
    // Takes the digits right before the last extension: "p12.png" gives 12, "cover.png" gives 0,
    // and a run too large for an int also gives 0. Pages numbered 0 sort ahead of all others.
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
        // Turns a page number counted from 1 into the view's index counted from 0, so page 1
        // becomes currentIndex 0.
        view->setProperty("currentIndex", page - 1);
    }
}

// Pauses playback if it is running, looks up the song and tick for the page, and moves there. It
// seeks within the current song or loads another song at that tick, then resumes. If any call
// throws, the error is logged and playback, when it had been running, is started again.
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
        // Comparing song numbers avoids reloading the current song when only a seek is needed.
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
        // Play is called only if playback stopped, so a turn that failed after resuming does not
        // call Play twice.
        if (!player->GetIsPlaying()) {
            player->Play();
        }
    } catch (const std::exception& e) {
        qWarning("Playback could not go on after the failed page turn: %s", e.what());
    }
}

} // namespace mivo::qt
