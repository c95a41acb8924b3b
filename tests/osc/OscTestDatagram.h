#pragma once

// Builds OSC datagrams byte by byte, independently of the library's own
// builder, so that parser and processor tests need no Qt.

#include <bit>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace osc_test {

// An argument that is its type tag alone: 'T', 'F', 'N' or 'I'.
struct Tag {
    char tag;
};

using Arg = std::variant<std::int32_t, float, std::string, std::int64_t, double, Tag>;

inline void AppendString(std::string& out, const std::string& text)
{
    out += text;
    out.append(4 - text.size() % 4, '\0');
}

inline void AppendWord(std::string& out, std::uint32_t word)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((word >> shift) & 0xFF));
    }
}

inline std::string Datagram(const std::string& address, const std::vector<Arg>& args = {})
{
    std::string out;
    AppendString(out, address);
    // The type-tag string is always there, "," alone without arguments.
    std::string tags = ",";
    for (const Arg& arg : args) {
        static constexpr char kTags[] = "ifshd";
        tags += arg.index() < 5 ? kTags[arg.index()] : std::get<Tag>(arg).tag;
    }
    AppendString(out, tags);
    for (const Arg& arg : args) {
        if (const auto* i = std::get_if<std::int32_t>(&arg)) {
            AppendWord(out, static_cast<std::uint32_t>(*i));
        } else if (const auto* f = std::get_if<float>(&arg)) {
            AppendWord(out, std::bit_cast<std::uint32_t>(*f));
        } else if (const auto* s = std::get_if<std::string>(&arg)) {
            AppendString(out, *s);
        } else if (const auto* h = std::get_if<std::int64_t>(&arg)) {
            AppendWord(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(*h) >> 32));
            AppendWord(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(*h)));
        } else if (const auto* d = std::get_if<double>(&arg)) {
            const auto bits = std::bit_cast<std::uint64_t>(*d);
            AppendWord(out, static_cast<std::uint32_t>(bits >> 32));
            AppendWord(out, static_cast<std::uint32_t>(bits));
        }
    }
    return out;
}

} // namespace osc_test
