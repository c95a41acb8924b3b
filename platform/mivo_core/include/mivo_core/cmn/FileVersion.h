#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace cmn {

// A version read from a file name or a file header. Lenient on purpose: callers
// scan folders of files that others named, so a text that is not "major" or
// "major.minor" in decimal gives the zero version 0.0 instead of an error.
class FileVersion {
public:
    FileVersion() = default;
    explicit FileVersion(const std::string& text);
    FileVersion(std::uint32_t majorPart, std::uint32_t minorPart);

    std::uint32_t GetMajor() const { return major_; }
    std::uint32_t GetMinor() const { return minor_; }
    std::string GetAsString() const;

    friend bool operator==(const FileVersion&, const FileVersion&) = default;
    friend std::strong_ordering operator<=>(const FileVersion&, const FileVersion&) = default;

private:
    std::uint32_t major_ = 0;
    std::uint32_t minor_ = 0;
};

} // namespace cmn
