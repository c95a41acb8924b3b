#pragma once

#include <atomic>
#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace mivo_sec {

// Bounds on what a score package's pages may take. A real score (a few hundred
// pages of some hundred kilobytes each) stays far below them; a package built
// to inflate (an entry that unpacks to gigabytes, or claims to) is stopped at
// them rather than read on.
struct ScorePageLimits {
    std::size_t maxPageBytes = std::size_t { 16 } << 20;
    std::size_t maxPages = 2000;
    std::size_t maxTotalBytes = std::size_t { 256 } << 20;
    // Everything the tar unpacks to: headers, pages and the entries that are no
    // pages, which must be unpacked as well to be passed over.
    std::size_t maxUnpackedBytes = std::size_t { 512 } << 20;
};

struct ScorePage {
    std::string name; // the entry's path in the archive
    std::string png; // its bytes
};

struct ScorePages {
    std::vector<ScorePage> pages; // in archive order
    // One line for each damaged entry that was left out.
    std::vector<std::string> skipped;
    // Empty when the archive was read to its end. When a limit is passed or the
    // content is no archive, `pages` is empty; when the archive breaks off
    // after some pages, those pages stay.
    std::string error;
};

// Reads the pages out of a score package's plain content: 16 header bytes, then
// a tar, plain or compressed with bzip2, gzip, xz, zstd or lz4, whose pages are
// the regular files named "*.png" that are not hidden (a name starting with
// '.'); links and folders of such names are left out with one line each. Only
// decompressors inside this process are used: any other compression (lrzip,
// lzop, grzip, lzip, ...) is refused with a sentence naming it, and reading
// never starts a program. The content is read from `plain` in pieces, never
// whole. When `stop` becomes true, reading ends soon after with no pages.
// Never throws.
ScorePages ReadScorePages(
    std::istream& plain, const ScorePageLimits& limits = {}, const std::atomic<bool>* stop = nullptr);

} // namespace mivo_sec
