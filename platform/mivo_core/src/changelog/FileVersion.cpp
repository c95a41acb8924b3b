/*
 * Parses and prints a major.minor file version. The text is split at its first dot. Each part must
 * be decimal digits only and fit 32 bits, and text without a dot gives minor 0.
 */
#include "mivo_core/cmn/FileVersion.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace cmn {

namespace {

std::optional<std::uint32_t> ParsePart(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The part fails if any byte is left unparsed, if the number overflows, or if there is a sign.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

FileVersion::FileVersion(std::uint32_t majorPart, std::uint32_t minorPart)
    : major_(majorPart)
    , minor_(minorPart)
{
}

// "3" gives 3.0 and "3.2" gives 3.2. For "3.", "3.x", "3.2.1" or " 3", neither member is assigned,
// so both keep their initial values.
FileVersion::FileVersion(const std::string& text)
{
    std::string_view view(text);
    auto dot = view.find('.');
    auto majorPart = ParsePart(view.substr(0, dot));
    std::optional<std::uint32_t> minorPart = 0u;
    if (dot != std::string_view::npos) {
        minorPart = ParsePart(view.substr(dot + 1));
    }
    if (majorPart && minorPart) {
        major_ = *majorPart;
        minor_ = *minorPart;
    }
}

std::string FileVersion::GetAsString() const
{
    return std::to_string(major_) + "." + std::to_string(minor_);
}

} // namespace cmn
