/*
 * Helpers shared by the security tests: a unique temporary folder that removes itself,
 * reproducible byte content from a seeded Mersenne Twister, whole-file binary reading and writing,
 * and draining a cipher stream from its current position. Tests create a TempFolder, build file
 * paths inside it with File, write packages, and compare what Drain returns with SomeBytes of the
 * same size and seed.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "mivo_security/CipherStream.h"

namespace mivo_sec_test {

// A fresh folder under the system's temporary folder, removed with its content.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mivo-sec-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer itself, so the string holds the
        // created path afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    // Copies are deleted so that only one object removes the folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Reproducible content of any length.
inline std::vector<unsigned char> SomeBytes(std::size_t size, unsigned seed = 1)
{
    std::mt19937 gen(seed);
    std::vector<unsigned char> bytes(size);
    for (auto& b : bytes) {
        // Each byte is the low eight bits of one generator output, so equal size and seed give
        // equal bytes, and a longer vector begins with a shorter one's bytes.
        b = static_cast<unsigned char>(gen());
    }
    return bytes;
}

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // Truncating makes a shorter content replace a longer file entirely.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Everything the stream yields from its current position.
inline std::vector<unsigned char> Drain(mivo_sec::CipherStream& cipher)
{
    std::istream& in = cipher.GetStream();
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace mivo_sec_test
