/*
 * Holds a version as two 16-bit parts, major and minor, writes it as "major.minor" and reads it
 * back. Parse splits the text at the first dot and checks each side with ParsePart, and
 * SetWithString wraps Parse but throws where Parse would return nothing.
 */
#include "mivo_core/cmn/MIVOVersion.h"

#include <charconv>
#include <stdexcept>

namespace cmn {

namespace {

// Decimal digits only (no sign, no blanks), at most `limit`.
std::optional<std::uint32_t> ParsePart(std::string_view text, std::uint32_t limit)
{
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars does not skip blanks and stops at the first non-digit, so the end check refuses
    // "12a" or " 12". A number past the uint32 range comes back as an error.
    if (error != std::errc() || end != text.data() + text.size() || value > limit) {
        return std::nullopt;
    }
    return value;
}

} // namespace

MIVOVersion::MIVOVersion(std::uint16_t majorPart, std::uint16_t minorPart)
    : major_(majorPart)
    , minor_(minorPart)
{
}

std::string MIVOVersion::GetAsString() const
{
    return std::to_string(major_) + "." + std::to_string(minor_);
}

std::optional<MIVOVersion> MIVOVersion::Parse(std::string_view text)
{
    auto dot = text.find('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    auto majorPart = ParsePart(text.substr(0, dot), 0xffff);
    // Only the first dot splits, so "1.2.3" leaves "2.3" as the minor part, and ParsePart refuses
    // it.
    auto minorPart = ParsePart(text.substr(dot + 1), 0xffff);
    if (!majorPart || !minorPart) {
        return std::nullopt;
    }
    return MIVOVersion(static_cast<std::uint16_t>(*majorPart), static_cast<std::uint16_t>(*minorPart));
}

void MIVOVersion::SetWithString(const std::string& text)
{
    auto parsed = Parse(text);
    if (!parsed) {
        throw std::invalid_argument("\"" + text + "\" is not a version of the form major.minor.");
    }
    *this = *parsed;
}

} // namespace cmn
