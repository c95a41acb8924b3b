#include "mivo_security/ScorePages.h"

#include "BackgroundRelease.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string_view>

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

// The compressions a package may use, unpacked inside this process. The rest of
// what libarchive knows either runs another program (lrzip, lzop, grzip) or is
// nothing a score is sent in; a filter this libarchive could only run as a
// program (it says so with ARCHIVE_WARN) is not registered either.
using SupportFilter = int (*)(archive*);
constexpr SupportFilter kInProcessFilters[] = {
    &archive_read_support_filter_bzip2,
    &archive_read_support_filter_gzip,
    &archive_read_support_filter_xz,
    &archive_read_support_filter_zstd,
    &archive_read_support_filter_lz4,
};

struct ArchiveFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

bool SupportInProcessFilters(archive* unpacker)
{
    if (archive_read_support_filter_none(unpacker) != ARCHIVE_OK) {
        return false;
    }
    for (const SupportFilter support : kInProcessFilters) {
        // Tried on a reader of its own first: a filter registered with a
        // warning would be registered all the same, program and all.
        std::unique_ptr<archive, ArchiveFree> probe(archive_read_new());
        if (probe && support(probe.get()) == ARCHIVE_OK && support(unpacker) != ARCHIVE_OK) {
            return false;
        }
    }
    return true;
}

// Enough leading bytes for a tar header, and so for any signature below.
constexpr std::size_t kHeadBytes = 512;

// Whether `head` begins with a tar header: one whose checksum checks out (as a
// tar reader takes it, summed over unsigned or signed bytes), or that carries
// the ustar magic. Its first bytes are an entry's name, which may be anything,
// signatures included: content that begins so is a tar, not compressed.
bool IsTarHeader(std::string_view head)
{
    if (head.size() < kHeadBytes) {
        return false;
    }
    if (head.substr(257, 5) == "ustar") {
        return true;
    }
    constexpr std::size_t kChecksumAt = 148;
    constexpr std::size_t kChecksumBytes = 8;
    long unsignedSum = 0;
    long signedSum = 0;
    for (std::size_t i = 0; i < kHeadBytes; ++i) {
        const char byte = i >= kChecksumAt && i < kChecksumAt + kChecksumBytes ? ' ' : head[i];
        unsignedSum += static_cast<unsigned char>(byte);
        signedSum += static_cast<signed char>(byte);
    }
    // The stored sum: octal digits, after any spaces, up to a space or NUL.
    std::size_t at = kChecksumAt;
    const std::size_t end = kChecksumAt + kChecksumBytes;
    while (at < end && head[at] == ' ') {
        ++at;
    }
    if (at == end || head[at] < '0' || head[at] > '7') {
        return false;
    }
    long stored = 0;
    for (; at < end && head[at] >= '0' && head[at] <= '7'; ++at) {
        stored = stored * 8 + (head[at] - '0');
    }
    return stored == unsignedSum || stored == signedSum;
}

// The compression whose signature `head` (no tar header) starts with, when it
// is still there after the registered filters: one this program does not read
// (or, for the known ones, one this libarchive cannot unpack in-process). Null
// otherwise.
const char* ForeignCompression(const std::string& head)
{
    struct Signature {
        std::string_view bytes;
        const char* name;
    };
    using namespace std::string_view_literals;
    static constexpr Signature kSignatures[] = {
        // After the magic comes a version byte (lrzip's major version is 0,
        // lzip's 1).
        { "LRZI\0"sv, "lrzip" },
        { "\x89LZO\0\r\n\x1a\n"sv, "lzop" },
        { "GRZipII\0\x02\x04:)"sv, "grzip" },
        { "LZIP\x01"sv, "lzip" },
        { "\x1f\x9d"sv, "compress (.Z)" },
        { "\x1f\x8b"sv, "gzip" },
        { "\xfd"
          "7zXZ\0"sv,
            "xz" },
        { "\x28\xb5\x2f\xfd"sv, "zstd" },
        { "\x04\x22\x4d\x18"sv, "lz4" },
        { "\x02\x21\x4c\x18"sv, "lz4" },
    };
    for (const Signature& signature : kSignatures) {
        if (std::string_view(head).substr(0, signature.bytes.size()) == signature.bytes) {
            return signature.name;
        }
    }
    // bzip2: "BZh", the block size digit, then the first block's magic.
    if (head.size() >= 10 && head.compare(0, 3, "BZh") == 0 && head[3] >= '1' && head[3] <= '9'
        && head.compare(4, 6, "1AY&SY") == 0) {
        return "bzip2";
    }
    // lzma (alone) has no magic: a properties byte of 0x5d and a dictionary
    // size of a power of two, as its writers leave them.
    if (head.size() >= 5 && static_cast<unsigned char>(head[0]) == 0x5d) {
        std::uint32_t dictionary = 0;
        for (int i = 4; i >= 1; --i) {
            dictionary = (dictionary << 8) | static_cast<unsigned char>(head[static_cast<std::size_t>(i)]);
        }
        if (dictionary >= 4096 && (dictionary & (dictionary - 1)) == 0) {
            return "lzma";
        }
    }
    return nullptr;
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
        // A tar as it is gets no filter: libarchive's own detection would take
        // a first entry named like a compression's signature for that
        // compression.
        std::string head(kHeadBytes, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
        in.clear();
        in.seekg(kPlainHeaderBytes);
        const bool plainTar = IsTarHeader(head);
        unpacker_.reset(archive_read_new());
        reader_.reset(archive_read_new());
        if (!unpacker_ || !reader_) {
            return Failed("There is not enough memory to read the score package.");
        }
        if (archive_read_support_format_raw(unpacker_.get()) != ARCHIVE_OK
            || !(plainTar ? archive_read_support_filter_none(unpacker_.get()) == ARCHIVE_OK
                          : SupportInProcessFilters(unpacker_.get()))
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
            if (!self->CheckHead(nullptr, 0)) {
                return self->Refuse(tar, self->refusal_);
            }
            return 0;
        }
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
            archive_set_error(
                tar, archive_errno(self->unpacker_.get()), "%s", Reason(self->unpacker_.get()).c_str());
            return ARCHIVE_FATAL;
        }
        if (!self->CheckHead(static_cast<const char*>(*buffer), size)) {
            return self->Refuse(tar, self->refusal_);
        }
        self->unpackedBytes_ += size;
        if (self->unpackedBytes_ > self->limits_.maxUnpackedBytes) {
            return self->Refuse(
                tar, "The score package unpacks to more than " + MiB(self->limits_.maxUnpackedBytes) + ".");
        }
        return static_cast<la_ssize_t>(size);
    }

    // The first bytes the unpacker gives, gathered until they are enough to
    // tell a compression no registered filter took off. With `size` 0 (the end)
    // what there is decides. False, with `refusal_` set, for a foreign one.
    bool CheckHead(const char* bytes, std::size_t size)
    {
        if (headChecked_) {
            return true;
        }
        head_.append(bytes != nullptr ? bytes : "", std::min(size, kHeadBytes - head_.size()));
        if (head_.size() < kHeadBytes && size != 0) {
            return true;
        }
        headChecked_ = true;
        if (IsTarHeader(head_)) {
            return true;
        }
        if (const char* name = ForeignCompression(head_)) {
            refusal_ = std::string("The score package is compressed with ") + name
                + ", which this program does not read.";
            return false;
        }
        return true;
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
        for (ScorePage& page : pages_.pages) {
            detail::ReleaseInBackground(std::move(page.png));
        }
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
    std::string head_;
    bool headChecked_ = false;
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
