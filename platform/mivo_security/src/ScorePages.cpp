#include "mivo_security/ScorePages.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

namespace mivo_sec {

namespace {

// Bytes before the tar in a package's plain content; they carry nothing we use.
constexpr std::streamsize kPlainHeaderBytes = 16;
constexpr std::size_t kPieceBytes = 1 << 16;

// A page is a PNG entry that is not hidden (macOS leaves "._" twins in archives).
bool IsPageEntry(const char* path)
{
    if (path == nullptr || path[0] == '\0' || path[0] == '.') {
        return false;
    }
    const std::size_t length = std::strlen(path);
    return length >= 4 && std::strcmp(path + length - 4, ".png") == 0;
}

// Hands libarchive the plain content a piece at a time.
struct Source {
    std::istream& in;
    char piece[kPieceBytes];
};

la_ssize_t ReadPiece(archive* /*reader*/, void* data, const void** buffer)
{
    auto* source = static_cast<Source*>(data);
    source->in.read(source->piece, sizeof source->piece);
    *buffer = source->piece;
    return static_cast<la_ssize_t>(source->in.gcount());
}

struct ArchiveFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

std::string Reason(archive* reader)
{
    const char* reason = archive_error_string(reader);
    return reason ? reason : "unknown error";
}

class PageReader {
public:
    PageReader(std::istream& plain, const ScorePageLimits& limits)
        : limits_(limits)
        , source_(std::make_unique<Source>(Source { plain, {} }))
    {
    }

    ScorePages Read()
    {
        std::istream& in = source_->in;
        in.clear();
        in.seekg(0);
        in.ignore(kPlainHeaderBytes);
        if (in.gcount() < kPlainHeaderBytes) {
            return Failed("The score package is too short to hold any page.");
        }
        reader_.reset(archive_read_new());
        if (!reader_) {
            return Failed("There is not enough memory to read the score package.");
        }
        if (archive_read_support_format_tar(reader_.get()) != ARCHIVE_OK
            || archive_read_support_filter_all(reader_.get()) != ARCHIVE_OK) {
            return Failed("The score package cannot be read on this system.");
        }
        if (archive_read_open(reader_.get(), source_.get(), nullptr, &ReadPiece, nullptr) != ARCHIVE_OK) {
            return Failed("The score package holds no readable pages (" + Reason(reader_.get()) + ").");
        }
        int result = ARCHIVE_OK;
        bool inDamage = false;
        for (;;) {
            result = archive_read_next_header(reader_.get(), &entry_);
            if (result == ARCHIVE_RETRY) {
                // A header that does not check out: libarchive looks for the
                // next one. A run of them is one damaged place, said once.
                if (!inDamage) {
                    pages_.skipped.push_back(
                        "A damaged entry of the score package is left out: " + Reason(reader_.get()));
                }
                inDamage = true;
                continue;
            }
            inDamage = false;
            if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
                break;
            }
            const char* path = archive_entry_pathname(entry_);
            if (!IsPageEntry(path)) {
                continue;
            }
            if (pages_.pages.size() == limits_.maxPages) {
                return Failed(
                    "The score package holds more than " + std::to_string(limits_.maxPages) + " pages.");
            }
            if (!ReadPage(path)) {
                if (!pages_.error.empty()) {
                    return std::move(pages_);
                }
                if (fatal_) {
                    break;
                }
            }
        }
        if ((result != ARCHIVE_EOF || fatal_) && pages_.error.empty()) {
            pages_.error = pages_.pages.empty() ? "The score package holds no readable pages."
                                                : "Some pages of the score package cannot be read.";
        }
        return std::move(pages_);
    }

private:
    // False when the page is left out: damaged (one line in `skipped`), or a
    // limit passed (`error`).
    bool ReadPage(const char* path)
    {
        const std::string name = path;
        // The size an entry claims is not trusted for anything but refusing early.
        if (archive_entry_size_is_set(entry_) && archive_entry_size(entry_) > 0
            && static_cast<std::uint64_t>(archive_entry_size(entry_)) > limits_.maxPageBytes) {
            Fail(PageTooLarge(name));
            return false;
        }
        std::string png;
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int result = ARCHIVE_OK;
        while ((result = archive_read_data_block(reader_.get(), &block, &size, &offset)) == ARCHIVE_OK
            || result == ARCHIVE_WARN) {
            if (offset < 0 || static_cast<std::uint64_t>(offset) + size > limits_.maxPageBytes) {
                Fail(PageTooLarge(name));
                return false;
            }
            // Sparse entries leave holes, which read as zeros.
            png.resize(static_cast<std::size_t>(offset));
            png.append(static_cast<const char*>(block), size);
            if (total_ + png.size() > limits_.maxTotalBytes) {
                Fail("The pages of the score package come to more than "
                    + std::to_string(limits_.maxTotalBytes >> 20) + " MiB.");
                return false;
            }
        }
        if (result != ARCHIVE_EOF) {
            fatal_ = result == ARCHIVE_FATAL;
            pages_.skipped.push_back("The page \"" + name
                + "\" of the score package is damaged and left out: " + Reason(reader_.get()));
            return false;
        }
        total_ += png.size();
        pages_.pages.push_back({ name, std::move(png) });
        return true;
    }

    void Fail(const std::string& error)
    {
        pages_.pages.clear();
        pages_.error = error;
    }

    std::string PageTooLarge(const std::string& name) const
    {
        return "The page \"" + name + "\" of the score package is larger than "
            + std::to_string(limits_.maxPageBytes >> 20) + " MiB.";
    }

    ScorePages Failed(const std::string& error)
    {
        Fail(error);
        return std::move(pages_);
    }

    const ScorePageLimits limits_;
    std::unique_ptr<Source> source_;
    std::unique_ptr<archive, ArchiveFree> reader_;
    archive_entry* entry_ = nullptr;
    ScorePages pages_;
    std::size_t total_ = 0;
    bool fatal_ = false;
};

} // namespace

ScorePages ReadScorePages(std::istream& plain, const ScorePageLimits& limits)
{
    try {
        return PageReader(plain, limits).Read();
    } catch (const std::bad_alloc&) {
        ScorePages none;
        none.error = "There is not enough memory to read the score package.";
        return none;
    } catch (const std::exception& e) {
        ScorePages none;
        none.error = std::string("The score package cannot be read: ") + e.what();
        return none;
    }
}

} // namespace mivo_sec
