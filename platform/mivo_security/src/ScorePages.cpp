#include "mivo_security/ScorePages.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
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

// Links and folders carry no image bytes of their own: as pages they would be
// blank.
bool IsRegularFile(archive_entry* entry)
{
    return archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr;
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

std::string MiB(std::size_t bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

// Two readers: the first only unpacks the content (whatever filter it uses),
// the second reads the tar from what the first unpacked. Everything the tar
// reader consumes, including what it passes over inside its own header reading
// (entries that are no pages, special headers), comes through one callback
// that counts it, so no entry can make the reading unpack without bound.
class PageReader {
public:
    PageReader(std::istream& plain, const ScorePageLimits& limits, const std::atomic<bool>* stop)
        : limits_(limits)
        , stop_(stop)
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
        unpacker_.reset(archive_read_new());
        reader_.reset(archive_read_new());
        if (!unpacker_ || !reader_) {
            return Failed("There is not enough memory to read the score package.");
        }
        if (archive_read_support_format_raw(unpacker_.get()) != ARCHIVE_OK
            || archive_read_support_filter_all(unpacker_.get()) != ARCHIVE_OK
            || archive_read_support_format_tar(reader_.get()) != ARCHIVE_OK) {
            return Failed("The score package cannot be read on this system.");
        }
        archive_entry* unpacked = nullptr;
        if (archive_read_open(unpacker_.get(), source_.get(), nullptr, &ReadPiece, nullptr) != ARCHIVE_OK
            || archive_read_next_header(unpacker_.get(), &unpacked) != ARCHIVE_OK) {
            return Failed("The score package holds no readable pages (" + Reason(unpacker_.get()) + ").");
        }
        if (archive_read_open(reader_.get(), this, nullptr, &ReadUnpacked, nullptr) != ARCHIVE_OK) {
            return Failed(refusal_.empty()
                    ? "The score package holds no readable pages (" + Reason(reader_.get()) + ")."
                    : refusal_);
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
            if (!IsRegularFile(entry_)) {
                pages_.skipped.push_back("The entry \"" + std::string(path)
                    + "\" of the score package is no file and is left out.");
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
        if (!refusal_.empty()) {
            return Failed(refusal_);
        }
        if ((result != ARCHIVE_EOF || fatal_) && pages_.error.empty()) {
            pages_.error = pages_.pages.empty() ? "The score package holds no readable pages."
                                                : "Some pages of the score package cannot be read.";
        }
        return std::move(pages_);
    }

private:
    // The tar reader's source: what the unpacker gives, counted against the
    // bound. Past the bound (or when told to stop) the tar reader gets an error
    // and `refusal_` says why.
    static la_ssize_t ReadUnpacked(archive* tar, void* data, const void** buffer)
    {
        auto* self = static_cast<PageReader*>(data);
        if (self->stop_ != nullptr && self->stop_->load(std::memory_order_relaxed)) {
            return self->Refuse(tar, "Reading the score package was stopped.");
        }
        size_t size = 0;
        la_int64_t offset = 0;
        const int result = archive_read_data_block(self->unpacker_.get(), buffer, &size, &offset);
        if (result == ARCHIVE_EOF) {
            return 0;
        }
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
            archive_set_error(
                tar, archive_errno(self->unpacker_.get()), "%s", Reason(self->unpacker_.get()).c_str());
            return ARCHIVE_FATAL;
        }
        self->unpackedBytes_ += size;
        if (self->unpackedBytes_ > self->limits_.maxUnpackedBytes) {
            return self->Refuse(
                tar, "The score package unpacks to more than " + MiB(self->limits_.maxUnpackedBytes) + ".");
        }
        return static_cast<la_ssize_t>(size);
    }

    la_ssize_t Refuse(archive* tar, const std::string& why)
    {
        refusal_ = why;
        archive_set_error(tar, ECANCELED, "%s", why.c_str());
        return ARCHIVE_FATAL;
    }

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
                Fail("The pages of the score package come to more than " + MiB(limits_.maxTotalBytes) + ".");
                return false;
            }
        }
        if (!refusal_.empty()) {
            Fail(refusal_);
            return false;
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
        return "The page \"" + name + "\" of the score package is larger than " + MiB(limits_.maxPageBytes)
            + ".";
    }

    ScorePages Failed(const std::string& error)
    {
        Fail(error);
        return std::move(pages_);
    }

    const ScorePageLimits limits_;
    const std::atomic<bool>* stop_;
    std::unique_ptr<Source> source_;
    // Declared before the tar reader, so it is freed after it: the tar reader
    // may still hold a block of the unpacker's.
    std::unique_ptr<archive, ArchiveFree> unpacker_;
    std::unique_ptr<archive, ArchiveFree> reader_;
    archive_entry* entry_ = nullptr;
    ScorePages pages_;
    std::size_t total_ = 0;
    std::size_t unpackedBytes_ = 0;
    std::string refusal_;
    bool fatal_ = false;
};

} // namespace

ScorePages ReadScorePages(std::istream& plain, const ScorePageLimits& limits, const std::atomic<bool>* stop)
{
    try {
        return PageReader(plain, limits, stop).Read();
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
