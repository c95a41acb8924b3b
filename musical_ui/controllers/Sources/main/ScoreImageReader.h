#pragma once

#include <QByteArray>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <mivo_security/ScorePages.h>

namespace mivo_sec {
class CipherStream;
}

namespace mivo::qt {

// What reading a show's score package gives the score view.
struct ScoreImages {
    bool hasPackage = false;
    std::vector<QByteArray> pages; // the page images' bytes, in page order
    std::vector<std::string> skipped; // one line for each entry left out
    std::string error; // why the package, or some of it, cannot be shown
};

// One reading of the score package of a show folder: finds the package,
// deciphers it and reads its pages within the bounds on their number and size,
// sorted by page number. It holds everything it reads itself, so it runs on
// any thread, and every stage (reading the file, checking and deciphering it,
// unpacking the pages) ends early, with no pages, when `stop` becomes true.
class ScoreImageReader {
public:
    ScoreImageReader(std::filesystem::path showFolder, const std::atomic<bool>& stop);
    ~ScoreImageReader();

    ScoreImageReader(const ScoreImageReader&) = delete;
    ScoreImageReader& operator=(const ScoreImageReader&) = delete;

    // Never throws.
    ScoreImages Read();

    // Opens the show's package; false when the show has none.
    bool DecryptScoreFile();
    // Reads the pages out of the opened package.
    void GenerateArchive();

private:
    void ReadPages();

    const std::filesystem::path showFolder;
    const std::atomic<bool>& stop;
    std::unique_ptr<mivo_sec::CipherStream> scoreStream;
    mivo_sec::ScorePages archivePages;
    ScoreImages images;
};

} // namespace mivo::qt
