#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cmn {

// The version of a changelog: a major number (raised when edits are shared) and a
// minor number (raised by every local save). Ordered by major, then minor.
class MIVOVersion {
public:
    MIVOVersion() = default;
    MIVOVersion(std::uint16_t majorPart, std::uint16_t minorPart);

    std::uint16_t GetMajor() const { return major_; }
    std::uint16_t GetMinor() const { return minor_; }
    void SetMajor(std::uint16_t value) { major_ = value; }
    void SetMinor(std::uint16_t value) { minor_ = value; }

    // "major.minor" in decimal, e.g. "2.11".
    std::string GetAsString() const;
    // Takes "major.minor" (decimal digits only, each part at most 65535). Anything
    // else throws std::invalid_argument and leaves the version unchanged.
    void SetWithString(const std::string& text);
    // The same parse without the exception.
    static std::optional<MIVOVersion> Parse(std::string_view text);

    friend bool operator==(const MIVOVersion&, const MIVOVersion&) = default;
    friend std::strong_ordering operator<=>(const MIVOVersion&, const MIVOVersion&) = default;

private:
    std::uint16_t major_ = 0;
    std::uint16_t minor_ = 0;
};

} // namespace cmn
