#pragma once

// Tars for score package tests, built in memory: ordinary pages, links and
// folders named like pages, special headers, sparse entries, and compressed
// tars that unpack to far more than they hold (10 GiB of zeros in 120 KB),
// made in a fraction of a second. Qt-free (libarchive).

#include <cstdint>
#include <string>
#include <vector>

namespace score_fixture {

struct TarEntry {
    enum class Kind { File, Symlink, Hardlink, Folder, PaxGlobal };
    Kind kind;
    std::string name;
    std::string bytes; // a file's (or special header's) content
    std::string target; // a link's target
};

inline TarEntry File(const std::string& name, const std::string& bytes)
{
    return { TarEntry::Kind::File, name, bytes, "" };
}
inline TarEntry Symlink(const std::string& name, const std::string& target)
{
    return { TarEntry::Kind::Symlink, name, "", target };
}
inline TarEntry Hardlink(const std::string& name, const std::string& target)
{
    return { TarEntry::Kind::Hardlink, name, "", target };
}
inline TarEntry Folder(const std::string& name)
{
    return { TarEntry::Kind::Folder, name, "", "" };
}
// A pax global header: its body is passed over by readers that do not use it.
inline TarEntry PaxGlobal(const std::string& bytes)
{
    return { TarEntry::Kind::PaxGlobal, "pax_global_header", bytes, "" };
}

// A ustar header block for an entry of `size` bytes (a size past the octal
// field is written in base 256, as GNU tar does).
std::string Header(
    const std::string& name, std::uint64_t size, char type = '0', const std::string& link = "");

// A tar of the entries: their headers and padded content, then the two zero
// blocks that end it.
std::string Tar(const std::vector<TarEntry>& entries);

// An old-GNU sparse entry claiming `declaredSize` bytes whose one piece of data
// (`bytes`) stands at `offset`.
std::string SparseEntry(
    const std::string& name, std::uint64_t declaredSize, std::uint64_t offset, const std::string& bytes);

// `tar` compressed with bzip2, or with gzip.
std::string Bzip2(const std::string& tar);
std::string Gzip(const std::string& tar);

// A bzip2-compressed tar: a file "filler.bin" of `zeroBytes` zeros, then the
// entries. The zeros go as a run of small bzip2 streams, which readers take as
// one; so 10 GiB is some hundred kilobytes.
std::string ZerosThenEntries(std::uint64_t zeroBytes, const std::vector<TarEntry>& entries);

// The plain content of a score package: 16 header bytes, then `tar`.
std::string PlainContent(const std::string& tar);
std::vector<unsigned char> Bytes(const std::string& text);

// A real page image: a PNG of `width` x `height` pixels, one colour. Its pixel
// data is written as compressed rows of zeros, so a picture too large to show
// (100000 x 100000) is still only some hundred kilobytes.
std::string Png(std::uint32_t width, std::uint32_t height);

} // namespace score_fixture
