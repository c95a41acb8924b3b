// The score package (the show's enciphered score). The first input byte picks
// what the rest is:
//   0  a package file as found on disk: it opens only if the tag matches, which
//      a made-up file never does under this process's own random key;
//   1  plain content: written as a package and opened again, it must come back;
//   2  changes (XOR) to a package written at start: a changed package must be
//      refused, an unchanged one must open;
//   3  plain content as the score view reads it: its pages out of the tar
//      (any compression), within the bounds on their number and size.
// Opening never throws; writing throws kit::IoError only for a bad key or size.
// Reading pages never throws and keeps to its bounds.

#include "FuzzSupport.h"

#include <kit/Exceptions.h>
#include <mivo_security/ScorePackage.h>
#include <mivo_security/ScorePages.h>
#include <mivo_security/TwoFishCipherStream.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// No key is built in: each process makes its own.
const Bytes& Key()
{
    static const Bytes key = mivo_sec::GenerateKey();
    return key;
}

const Bytes& StartContent()
{
    static const Bytes content = [] {
        Bytes bytes(300);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<unsigned char>(i * 7);
        }
        return bytes;
    }();
    return content;
}

const Bytes& StartPackage()
{
    static const Bytes package = [] {
        const auto path = (mivo_fuzz::ScratchFolder() / "start.score").string();
        mivo_sec::WriteScorePackage(path, StartContent(), Key());
        std::ifstream in(path, std::ios::binary);
        return Bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }();
    return package;
}

Bytes Open(const std::string& path, bool& valid)
{
    mivo_sec::TwoFishCipherStream cipher(path, Key(), {});
    valid = cipher.IsValid();
    std::istream& in = cipher.GetStream();
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Small bounds, so that inputs reach them (the seeds of score_package_seeds.cpp
// are made for these).
void ReadPages(const std::string& plain)
{
    const mivo_sec::ScorePageLimits limits { 1 << 16, 8, 1 << 18, 1 << 19 };
    std::istringstream in(plain);
    const mivo_sec::ScorePages read = mivo_sec::ReadScorePages(in, limits);
    std::size_t total = 0;
    for (const mivo_sec::ScorePage& page : read.pages) {
        if (page.png.size() > limits.maxPageBytes) {
            mivo_fuzz::Broken("no page is larger than the bound");
        }
        total += page.png.size();
    }
    if (read.pages.size() > limits.maxPages || total > limits.maxTotalBytes) {
        mivo_fuzz::Broken("the pages keep to the bounds on their number and total");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string path = (mivo_fuzz::ScratchFolder() / "fuzz.score").string();
    const Bytes rest(data + 1, data + size);
    bool valid = false;
    switch (data[0] % 4) {
    case 0: {
        mivo_fuzz::WriteFile(path, mivo_fuzz::AsText(data + 1, size - 1));
        const Bytes plain = Open(path, valid);
        if (!valid && !plain.empty()) {
            mivo_fuzz::Broken("a package that does not open yields nothing");
        }
        break;
    }
    case 1: {
        mivo_sec::WriteScorePackage(path, rest, Key());
        if (Open(path, valid) != rest || !valid) {
            mivo_fuzz::Broken("a written package opens to its content");
        }
        break;
    }
    case 3:
        ReadPages(std::string(mivo_fuzz::AsText(data + 1, size - 1)));
        break;
    default: {
        Bytes package = StartPackage();
        bool changed = false;
        for (std::size_t i = 0; i < rest.size() && i < package.size(); ++i) {
            package[i] ^= rest[i];
            changed = changed || rest[i] != 0;
        }
        mivo_fuzz::WriteFile(path, { reinterpret_cast<const char*>(package.data()), package.size() });
        const Bytes plain = Open(path, valid);
        if (changed ? (valid || !plain.empty()) : (!valid || plain != StartContent())) {
            mivo_fuzz::Broken("a changed package is refused, an unchanged one opens");
        }
        break;
    }
    }
    return 0;
}
