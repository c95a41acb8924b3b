// Writes the seeds of fuzz_score_package that reach each bound of the page
// reader under the target's own small bounds (a page 64 KiB, 8 pages, 256 KiB
// of pages, 512 KiB unpacked): compressed tars of a few hundred bytes each, which
// mutations of plain tars with intact checksums would never come to. Run by hand
// when the bounds or the fixture change:
//
//   build/tests/fuzz/fuzz_score_package_seeds tests/fuzz/corpus/score_package

#include "ScoreTarFixture.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace score_fixture;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    std::vector<TarEntry> ninePages;
    for (int page = 1; page <= 9; ++page) {
        ninePages.push_back(File(std::to_string(page) + ".png", Png(4, 4)));
    }
    std::vector<TarEntry> fivePagesOf60KiB;
    for (int page = 1; page <= 5; ++page) {
        fivePagesOf60KiB.push_back(File(std::to_string(page) + ".png", std::string(60 << 10, '\0')));
    }
    const std::pair<const char*, std::string> seeds[] = {
        { "bound_page_declared", Gzip(Header("1.png", 1 << 20) + std::string(1024, '\0')) },
        { "bound_page_streamed", Gzip(SparseEntry("1.png", 100, 1 << 17, "late") + std::string(1024, '\0')) },
        { "bound_page_count", Gzip(Tar(ninePages)) },
        { "bound_page_total", Bzip2(Tar(fivePagesOf60KiB)) },
        { "bound_unpacked_filler", ZerosThenEntries(2 << 20, { File("1.png", Png(4, 4)) }) },
        { "bound_unpacked_pax_header",
            // (libarchive itself refuses a pax header over 1 MiB unread)
            Gzip(Tar({ PaxGlobal(std::string(1000000, '\0')), File("1.png", Png(4, 4)) })) },
        // Unpacked in pieces of 64 KiB: the ninth piece, past the bound, is
        // asked for within the page.
        { "bound_unpacked_within_page",
            Gzip(Tar({ File("filler.bin", std::string(470 << 10, '\0')),
                File("1.png", std::string(60 << 10, '\0')) })) },
        { "links_named_as_pages",
            Gzip(Tar({ File("1.png", Png(4, 4)), Symlink("2.png", "1.png"), Hardlink("3.png", "1.png"),
                Folder("4.png") })) },
    };
    for (const auto& [name, tar] : seeds) {
        const std::string path = std::string(argv[1]) + "/" + name;
        std::ofstream out(path, std::ios::binary);
        // The first byte picks the target's page reading (3).
        out << '\3' << PlainContent(tar);
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
