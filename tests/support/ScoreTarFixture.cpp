/*
 * Builds tar archives, compressed streams and PNG images byte by byte in memory, for tests. Header
 * lays out a 512-byte ustar block with Put and Octal and seals it with Checksum. Tar and
 * SparseEntry join such blocks with Padded content; SparseEntry changes fields after Header has
 * run, so it must checksum again. Compressed passes bytes through a libarchive filter into a
 * string via Append, and Bzip2, Gzip and ZerosThenEntries build on it. Png assembles chunks from
 * Chunk, Crc32, BigEndian and a Zlib stream of stored blocks.
 */
#include "ScoreTarFixture.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace score_fixture {

namespace {

constexpr std::size_t kBlock = 512;

// Overwrites at most `width` bytes at `at` and keeps the block's length, because the count
// replaced equals the length inserted. Longer text is cut. Shorter text leaves the rest of the
// field as it was, which is zeros in a fresh block.
void Put(std::string& block, std::size_t at, const std::string& text, std::size_t width)
{
    block.replace(at, std::min(text.size(), width), text.substr(0, width));
}

// Zero-padded octal of at least `digits` digits, e.g. Octal(8, 3) gives "010". A value that needs
// more digits comes out longer, and Put then cuts it to the field.
std::string Octal(std::uint64_t value, int digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*llo", digits, static_cast<unsigned long long>(value));
    return text;
}

// The sum is taken with the checksum field counted as eight spaces, as tar readers check it. It is
// at most 512 × 255 = 130560, under 8^6, so six octal digits always hold it, followed by a NUL and
// a space.
void Checksum(std::string& block)
{
    block.replace(148, 8, 8, ' ');
    unsigned sum = 0;
    for (const char c : block) {
        sum += static_cast<unsigned char>(c);
    }
    Put(block, 148, Octal(sum, 6), 6);
    block[154] = '\0';
    block[155] = ' ';
}

std::string Padded(const std::string& bytes)
{
    std::string out = bytes;
    // Rounds up to whole 512-byte blocks: 1 byte becomes 512, 513 becomes 1024, and empty content
    // adds nothing.
    out.resize((bytes.size() + kBlock - 1) / kBlock * kBlock, '\0');
    return out;
}

// libarchive write callback. `data` is the std::string handed to archive_write_open, and the whole
// length is reported as taken.
la_ssize_t Append(archive*, void* data, const void* buffer, size_t length)
{
    static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

// Writes `bytes` as the single entry of libarchive's raw format, which emits the data with no
// archive header, so `out` gets only the filter's stream. One byte per last block keeps libarchive
// from padding the output to its block size. Any failing step throws with libarchive's message.
std::string Compressed(const std::string& bytes, int (*filter)(archive*), const char* level)
{
    std::string out;
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), &archive_write_free);
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(
        archive_entry_new(), &archive_entry_free);
    archive_entry_set_pathname(entry.get(), "content");
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    if (archive_write_set_format_raw(a.get()) != ARCHIVE_OK || filter(a.get()) != ARCHIVE_OK
        || archive_write_set_filter_option(a.get(), nullptr, "compression-level", level) != ARCHIVE_OK
        // No time stamp, so the same tar always compresses to the same bytes.
        || (filter == &archive_write_add_filter_gzip
            && archive_write_set_filter_option(a.get(), "gzip", "timestamp", nullptr) != ARCHIVE_OK)
        || archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK
        || archive_write_open(a.get(), &out, nullptr, &Append, nullptr) != ARCHIVE_OK
        || archive_write_header(a.get(), entry.get()) != ARCHIVE_OK
        || archive_write_data(a.get(), bytes.data(), bytes.size()) != static_cast<la_ssize_t>(bytes.size())
        || archive_write_close(a.get()) != ARCHIVE_OK) {
        throw std::runtime_error(std::string("cannot compress: ") + archive_error_string(a.get()));
    }
    return out;
}

// Table-driven CRC-32 as carried by PNG chunks. The table is built once, on the first call, and
// the register starts and ends inverted.
std::uint32_t Crc32(const std::string& bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xffffffffu;
    for (const char c : bytes) {
        crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xff] ^ (crc >> 8);
    }
    return crc ^ 0xffffffffu;
}

// Most significant byte first, as PNG wants: 13 gives 00 00 00 0D.
std::string BigEndian(std::uint32_t value)
{
    return { static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
        static_cast<char>(value) };
}

// A PNG chunk: the data length (type and CRC not counted), the four-character type, the data, then
// the CRC over type and data only. IHDR with 13 data bytes takes 25 bytes.
std::string Chunk(const std::string& type, const std::string& data)
{
    return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string Zlib(const std::string& bytes)
{
    std::string out = "\x78\x01";
    std::size_t at = 0;
    // Each stored block holds at most 65535 bytes: a byte marking the last block, then the length
    // little-endian and its ones' complement, then the bytes. The do-while makes empty input still
    // yield one empty last block.
    do {
        const std::size_t n = std::min<std::size_t>(bytes.size() - at, 65535);
        const bool last = at + n == bytes.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(n & 0xff);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xff);
        out += static_cast<char>((~n >> 8) & 0xff);
        out.append(bytes, at, n);
        at += n;
    } while (at < bytes.size());
    // The trailer is the Adler-32 of the uncompressed bytes, big-endian, as the zlib format
    // requires.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char c : bytes) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return out + BigEndian((b << 16) | a);
}

} // namespace

// Fields go at their ustar offsets on a zeroed block. Owner, group and time are written as zero,
// so equal input always gives equal bytes.
std::string Header(const std::string& name, std::uint64_t size, char type, const std::string& link)
{
    std::string block(kBlock, '\0');
    Put(block, 0, name, 100);
    Put(block, 100, "0000644", 8);
    Put(block, 108, "0000000", 8);
    Put(block, 116, "0000000", 8);
    // Eleven octal digits reach 8^11 − 1 = 2^33 − 1. From 2^33 on, the size field gets a high-bit
    // flag in its first byte and the size as big-endian bytes in its last eight (offsets 128 to
    // 135).
    if (size < (std::uint64_t { 1 } << 33)) {
        Put(block, 124, Octal(size, 11), 12);
    } else {
        block[124] = static_cast<char>(0x80);
        for (int i = 0; i < 8; ++i) {
            block[135 - i] = static_cast<char>((size >> (8 * i)) & 0xff);
        }
    }
    Put(block, 136, Octal(0, 11), 12);
    block[156] = type;
    Put(block, 157, link, 100);
    Put(block, 257,
        std::string("ustar\0"
                    "00",
            8),
        8);
    Checksum(block);
    return block;
}

std::string Tar(const std::vector<TarEntry>& entries)
{
    std::string out;
    for (const TarEntry& e : entries) {
        switch (e.kind) {
        case TarEntry::Kind::File:
            out += Header(e.name, e.bytes.size()) + Padded(e.bytes);
            break;
        case TarEntry::Kind::Symlink:
            out += Header(e.name, 0, '2', e.target);
            break;
        case TarEntry::Kind::Hardlink:
            out += Header(e.name, 0, '1', e.target);
            break;
        case TarEntry::Kind::Folder:
            out += Header(e.name, 0, '5');
            break;
        case TarEntry::Kind::PaxGlobal:
            out += Header(e.name, e.bytes.size(), 'g') + Padded(e.bytes);
            break;
        }
    }
    // Two zero blocks, 1024 bytes, end the archive; an empty entry list gives just those.
    return out + std::string(2 * kBlock, '\0');
}

std::string SparseEntry(
    const std::string& name, std::uint64_t declaredSize, std::uint64_t offset, const std::string& bytes)
{
    // Header has already set the stored size to the piece's length and checksummed the block. The
    // old-GNU magic and sparse fields below change it, so Checksum runs again; it resets its own
    // field before summing.
    std::string block = Header(name, bytes.size(), 'S');
    Put(block, 257, std::string("ustar  \0", 8), 8);
    // The first sparse slot: the piece's offset at 386 and its length at 398. The full size goes
    // at 483.
    Put(block, 386, Octal(offset, 11), 12);
    Put(block, 398, Octal(bytes.size(), 11), 12);
    Put(block, 483, Octal(declaredSize, 11), 12);
    Checksum(block);
    return block + Padded(bytes);
}

std::string Bzip2(const std::string& tar)
{
    return Compressed(tar, &archive_write_add_filter_bzip2, "9");
}

std::string Gzip(const std::string& tar)
{
    return Compressed(tar, &archive_write_add_filter_gzip, "9");
}

std::string ZerosThenEntries(std::uint64_t zeroBytes, const std::vector<TarEntry>& entries)
{
    // 4 MiB of zeros fits one bzip2 block at level 1, quick to make.
    constexpr std::size_t kPiece = std::size_t { 4 } << 20;
    // The 4 MiB piece is compressed once and appended as many times as needed.
    const std::string piece = Compressed(std::string(kPiece, '\0'), &archive_write_add_filter_bzip2, "1");
    // The filler's header is its own stream. The zeros and then the entries' tar, with its two end
    // blocks, follow as further streams, so the whole decompresses to one tar.
    std::string out = Bzip2(Header("filler.bin", zeroBytes));
    // The zeros are the header's content rounded to whole blocks: 10 GiB gives 2560 pieces and no
    // rest, and 1000 bytes gives no piece and one stream of 1024 zeros.
    std::uint64_t left = (zeroBytes + kBlock - 1) / kBlock * kBlock;
    for (; left >= kPiece; left -= kPiece) {
        out += piece;
    }
    if (left > 0) {
        out += Compressed(std::string(left, '\0'), &archive_write_add_filter_bzip2, "1");
    }
    return out + Bzip2(Tar(entries));
}

std::string PlainContent(const std::string& tar)
{
    // Sixteen marker characters go before the tar.
    return "MIVO-SCORE-V0001" + tar;
}

std::vector<unsigned char> Bytes(const std::string& text)
{
    return { text.begin(), text.end() };
}

std::string Png(std::uint32_t width, std::uint32_t height)
{
    // 8-bit grey; a picture of more than a million pixels carries its first
    // row only, which is all a reader that refuses its size looks at.
    const std::uint64_t pixels = std::uint64_t { width } * height;
    const std::uint32_t rows = pixels <= 1000000 ? height : 1;
    std::string raw;
    for (std::uint32_t y = 0; y < rows; ++y) {
        // Each row starts with its filter byte, zero for none, then one 0xe0 byte per pixel. A
        // 100000-wide row is 100001 bytes, which Zlib stores as blocks of 65535 and 34466.
        raw += '\0';
        raw.append(width, static_cast<char>(0xe0));
    }
    // IHDR data: width, height and five one-byte fields, 13 bytes in all.
    const std::string header = BigEndian(width) + BigEndian(height) + std::string("\x08\x00\x00\x00\x00", 5);
    // The PNG signature, then IHDR, one IDAT with the whole zlib stream, and an empty IEND.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", Zlib(raw))
        + Chunk("IEND", "");
}

} // namespace score_fixture
