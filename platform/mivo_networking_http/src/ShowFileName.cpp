#include <mivo_networking_http/networking/ShowCredentials.h>
#include <mivo_networking_http/networking/ShowFileName.h>

#include <algorithm>
#include <array>
#include <filesystem>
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
    if (name.front() == '.' || name == ShowCredentials::kFileName) {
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
