#include <mivo_networking_http/networking/ShowFileName.h>

#include <QChar>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace mivo::networking {

namespace {

struct KindRule {
    std::string_view kind;
    std::array<std::string_view, 2> extensions;
    std::string_view subfolder;
};

constexpr std::array<KindRule, 6> kRules { {
    { "SHOW", { ".json", {} }, {} },
    { "SONG", { ".mid", {} }, "songs" },
    { "SCORE", { ".score", {} }, {} },
    { "KEY", { ".key", {} }, {} },
    { "ART", { ".jpg", ".png" }, {} },
    { "LOG", { ".logdata", {} }, {} },
} };

// Files this program writes itself, in the show folder or beside it: the
// team's settings and learned commands, never the service's to replace. Any
// case: on a file system that ignores it, "MidiCommands.json" is the same file.
constexpr std::array<std::string_view, 8> kProgramsOwnFiles { {
    "credentials.json",
    "midicommands.json",
    "outputpathdevices.json",
    "mixersettings",
    "current_show.json",
    "current_show.json.lock",
    "general_settings.mivo",
    "osc_settings.mivo",
} };

bool IsProgramsOwnFile(std::string_view name)
{
    const auto sameIgnoringCase = [name](std::string_view own) {
        return own.size() == name.size()
            && std::equal(own.begin(), own.end(), name.begin(), [](char a, char b) {
                   const auto lower
                       = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
                   return lower(a) == lower(b);
               });
    };
    return std::any_of(kProgramsOwnFiles.begin(), kProgramsOwnFiles.end(), sameIgnoringCase);
}

const KindRule* RuleOf(const std::string& kind)
{
    const auto it
        = std::find_if(kRules.begin(), kRules.end(), [&](const KindRule& r) { return r.kind == kind; });
    return it == kRules.end() ? nullptr : &*it;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

// The code point that starts at `at` of valid UTF-8 (shortest form, no
// surrogate, at most U+10FFFF), moving `at` past it; nothing when the bytes
// there are no such code point.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < static_cast<std::size_t>(length)) {
        return std::nullopt;
    }
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    at += static_cast<std::size_t>(length);
    return c;
}

// Valid UTF-8 of characters that print as themselves: no control characters,
// no format characters (a right-to-left override shows a name other than the
// file's), no line or paragraph separators (which break the name over lines).
bool HasOnlyPrintingCharacters(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto c = NextCodePoint(text, at);
        if (!c) {
            return false;
        }
        switch (QChar::category(*c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
    }
    return true;
}

} // namespace

bool ShowFileName::IsAcceptable(const std::string& name, const std::string& kind)
{
    const KindRule* rule = RuleOf(kind);
    if (rule == nullptr || name.empty() || name.size() > 255 || name == "." || name == "..") {
        return false;
    }
    if (name.find_first_of(std::string_view("/\\\0:", 4)) != std::string::npos) {
        return false;
    }
    if (name.front() == '.' || IsProgramsOwnFile(name) || !HasOnlyPrintingCharacters(name)) {
        return false;
    }
    return std::any_of(rule->extensions.begin(), rule->extensions.end(),
        [&](std::string_view ext) { return !ext.empty() && EndsWith(name, ext); });
}

std::optional<std::string> ShowFileName::TargetPath(
    const std::string& showFolder, const std::string& name, const std::string& kind)
{
    if (!IsAcceptable(name, kind)) {
        return std::nullopt;
    }
    std::filesystem::path path(showFolder);
    const KindRule* rule = RuleOf(kind);
    if (!rule->subfolder.empty()) {
        path /= std::string(rule->subfolder);
    }
    return (path / name).string();
}

} // namespace mivo::networking
