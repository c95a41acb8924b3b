#include "ChangeLogReader.h"

#include "AtomicFile.h"
#include "EventKinds.h"
#include "Utf8Text.h"

#include <CL/ChangeLogVersionError.h>
#include <CL/CopyMivoEvent.h>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <unordered_set>
#include <vector>

namespace CL {

namespace {

using Value = rapidjson::Value;

// Where in the file a value sits, for the sentence of an error ("song 3, event 2").
class Reading {
public:
    Reading(std::string fileName, bool newerFormat)
        : fileName_(std::move(fileName))
        , newer_(newerFormat)
    {
    }

    [[noreturn]] void Fail(const std::string& where, const std::string& why) const
    {
        std::string text = "The changelog file \"" + fileName_ + "\" cannot be read: ";
        if (!where.empty()) {
            text += where + ": ";
        }
        text += why;
        if (newer_) {
            text += " (It was written by a newer version of the program; updating the program may help.)";
        }
        throw ChangeLogVersionError(text);
    }

    bool IsNewerFormat() const { return newer_; }
    void SetNewerFormat(bool newer) { newer_ = newer; }

    const Value* Member(const Value& object, const char* key, const std::string& where, bool required) const
    {
        auto it = object.FindMember(key);
        if (it == object.MemberEnd()) {
            if (required) {
                Fail(where, std::string("\"") + key + "\" is missing.");
            }
            return nullptr;
        }
        return &it->value;
    }

    std::string String(const Value& object, const char* key, const std::string& where, bool required,
        std::string fallback = {}) const
    {
        const Value* value = Member(object, key, where, required);
        if (!value) {
            return fallback;
        }
        if (!value->IsString()) {
            Fail(where, std::string("\"") + key + "\" must be a text.");
        }
        // An escape may still spell half a surrogate pair: that is replaced here,
        // so what was read can be saved and read again.
        return detail::ValidUtf8(std::string(value->GetString(), value->GetStringLength()));
    }

    std::int64_t Integer(const Value& object, const char* key, const std::string& where, bool required,
        std::int64_t low, std::int64_t high, std::int64_t fallback = 0) const
    {
        const Value* value = Member(object, key, where, required);
        if (!value) {
            return fallback;
        }
        if (!value->IsInt64() || value->GetInt64() < low || value->GetInt64() > high) {
            Fail(where,
                std::string("\"") + key + "\" must be a whole number from " + std::to_string(low) + " to "
                    + std::to_string(high) + ".");
        }
        return value->GetInt64();
    }

    double Number(const Value& object, const char* key, const std::string& where, double fallback) const
    {
        const Value* value = Member(object, key, where, false);
        if (!value) {
            return fallback;
        }
        if (!value->IsNumber() || !std::isfinite(value->GetDouble())) {
            Fail(where, std::string("\"") + key + "\" must be a number.");
        }
        return value->GetDouble();
    }

    bool Bool(const Value& object, const char* key, const std::string& where, bool fallback) const
    {
        const Value* value = Member(object, key, where, false);
        if (!value) {
            return fallback;
        }
        if (!value->IsBool()) {
            Fail(where, std::string("\"") + key + "\" must be true or false.");
        }
        return value->GetBool();
    }

    const Value* Array(const Value& object, const char* key, const std::string& where) const
    {
        const Value* value = Member(object, key, where, false);
        if (value && !value->IsArray()) {
            Fail(where, std::string("\"") + key + "\" must be a list.");
        }
        return value;
    }

    const Value* Object(const Value& object, const char* key, const std::string& where) const
    {
        const Value* value = Member(object, key, where, false);
        if (value && !value->IsObject()) {
            Fail(where, std::string("\"") + key + "\" must be an object.");
        }
        return value;
    }

    void RequireObject(const Value& value, const std::string& where) const
    {
        if (!value.IsObject()) {
            Fail(where, "it must be an object.");
        }
    }

private:
    std::string fileName_;
    bool newer_;
};

constexpr std::int64_t kUint32Max = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

SfxProperties ReadSfx(const Reading& r, const Value& sfx, const std::string& where)
{
    SfxProperties p;
    p.name = r.String(sfx, "name", where, false);
    p.sfxId = r.String(sfx, "sfxId", where, false);
    p.audioFile = r.String(sfx, "audioFile", where, false);
    p.outputPathId = r.String(sfx, "outputPathId", where, false);
    p.command = static_cast<int>(r.Integer(sfx, "command", where, false, kIntMin, kIntMax, 0));
    p.volume = r.Number(sfx, "volume", where, 1.0);
    p.pan = r.Number(sfx, "pan", where, 50.0);
    p.reverb = r.Number(sfx, "reverb", where, 50.0);
    p.fadeInMs = static_cast<int>(r.Integer(sfx, "fadeInMs", where, false, kIntMin, kIntMax, 0));
    p.fadeOutMs = static_cast<int>(r.Integer(sfx, "fadeOutMs", where, false, kIntMin, kIntMax, 0));
    p.loop = r.Bool(sfx, "loop", where, false);
    return p;
}

// Null for a kind this program does not know in a file of a newer format.
std::unique_ptr<cmn::MivoEvent> ReadEvent(const Reading& r, const Value& item, const std::string& where)
{
    r.RequireObject(item, where);
    std::string codeText = r.String(item, "code", where, true);
    if (codeText.size() != 1) {
        r.Fail(where, "\"code\" must be one character.");
    }
    auto code = static_cast<unsigned char>(codeText[0]);
    const auto* kind = detail::FindEventKind(code);
    if (!kind) {
        if (r.IsNewerFormat()) {
            return nullptr;
        }
        r.Fail(where, "there is no kind of event with " + detail::DescribeCode(code) + ".");
    }
    auto event = MakeMivoEvent(code);
    event->SetEventId(r.String(item, "id", where, true));
    event->SetStart(static_cast<std::uint32_t>(r.Integer(item, "start", where, true, 0, kUint32Max)));
    // A point event has no end; whatever a file says there means nothing.
    auto end = static_cast<std::uint32_t>(r.Integer(item, "end", where, false, 0, kUint32Max, 0));
    event->SetEnd(kind->paired ? end : 0);
    event->SetIntValue(static_cast<int>(r.Integer(item, "int", where, false, kIntMin, kIntMax, 0)));
    event->SetFloatValue(r.Number(item, "float", where, 0.0));
    event->SetValue(r.String(item, "text", where, false));
    event->SetVersionTarget(static_cast<int>(r.Integer(item, "target", where, false, kIntMin, kIntMax, 0)));
    // OSC and sound-effect settings belong to their own kinds; elsewhere they
    // mean nothing, and are not kept (the writer writes them for those kinds only).
    if (kind->valueKind == detail::ValueKind::Osc) {
        if (const Value* osc = r.Object(item, "osc", where)) {
            event->SetOscProperties(OscProperties(
                r.String(*osc, "message", where, false), r.String(*osc, "networkId", where, false)));
        }
    }
    if (kind->valueKind == detail::ValueKind::Sfx) {
        if (const Value* sfx = r.Object(item, "sfx", where)) {
            event->SetSfxProperties(ReadSfx(r, *sfx, where));
        }
    }
    return event;
}

void ReadSong(const Reading& r, const Value& item, const std::string& where, ChangeLog& changelog)
{
    r.RequireObject(item, where);
    std::string number = r.String(item, "number", where, true);
    std::string songWhere = "song \"" + number + "\"";
    if (changelog.FindSongLog(number)) {
        r.Fail(songWhere, "the song is listed twice.");
    }
    SongLog& songLog = changelog.GetOrAddSongLog(number);
    if (r.Member(item, "attacca", songWhere, false)) {
        songLog.SetAttaccaState(static_cast<UInt8>(r.Integer(item, "attacca", songWhere, false, 0, 255)));
    }
    const Value* events = r.Array(item, "events", songWhere);
    if (!events) {
        return;
    }
    std::vector<std::unique_ptr<cmn::MivoEvent>> read;
    read.reserve(events->Size());
    std::unordered_set<std::string> keys;
    keys.reserve(events->Size());
    rapidjson::SizeType index = 0;
    for (const auto& eventItem : events->GetArray()) {
        std::string eventWhere = songWhere + ", event " + std::to_string(++index);
        auto event = ReadEvent(r, eventItem, eventWhere);
        if (!event) {
            continue;
        }
        if (!keys.insert(static_cast<char>(event->code()) + event->EventId()).second) {
            r.Fail(eventWhere, "the song already holds a " + detail::DescribeEvent(*event) + ".");
        }
        read.push_back(std::move(event));
    }
    // In tick order every Add appends, whatever order the file lists them in.
    std::stable_sort(
        read.begin(), read.end(), [](const auto& a, const auto& b) { return SongLog::InTickOrder(*a, *b); });
    for (auto& event : read) {
        songLog.Add(std::move(event));
    }
}

} // namespace

ChangeLog ChangeLogReader::ReadFile(const std::string& path)
{
    std::string text = detail::ReadWholeFile(path, kMaxFileBytes);
    return ReadText(text, std::filesystem::path(path).filename().string());
}

ChangeLog ChangeLogReader::ReadText(const std::string& text, const std::string& fileName)
{
    Reading r(fileName, false);
    rapidjson::Document document;
    // Iterative parsing: deeply nested input cannot exhaust the stack. Invalid
    // UTF-8 is refused. Numbers are read to the last bit, so that saving and
    // reading again keeps every value.
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag
        | rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (document.HasParseError()) {
        r.Fail({},
            std::string("it is damaged or incomplete (")
                + rapidjson::GetParseError_En(document.GetParseError()) + " At byte "
                + std::to_string(document.GetErrorOffset()) + ").");
    }
    if (!document.IsObject()) {
        r.Fail({}, "it does not hold a changelog.");
    }
    const Value* dataVersion = r.Member(document, "dataVersion", {}, false);
    if (!dataVersion || !dataVersion->IsInt64() || dataVersion->GetInt64() < 1) {
        r.Fail({}, "it does not say which data format it uses, so it is no changelog this program knows.");
    }
    ChangeLog changelog;
    changelog.dataFormatVersion_ = static_cast<int>(std::min<std::int64_t>(dataVersion->GetInt64(), kIntMax));
    r.SetNewerFormat(changelog.IsReadOnly());

    const Value* version = r.Object(document, "version", {});
    if (!version) {
        r.Fail({}, "\"version\" is missing.");
    }
    changelog.SetVersion(
        cmn::MIVOVersion(static_cast<std::uint16_t>(r.Integer(*version, "major", "version", true, 0, 0xffff)),
            static_cast<std::uint16_t>(r.Integer(*version, "minor", "version", true, 0, 0xffff))));
    changelog.SetModificationTime(
        static_cast<std::uint32_t>(r.Integer(document, "modified", {}, false, 0, kUint32Max)));

    if (const Value* networks = r.Array(document, "networks", {})) {
        NetworkPathVectorT paths;
        rapidjson::SizeType index = 0;
        for (const auto& item : networks->GetArray()) {
            std::string where = "OSC destination " + std::to_string(++index);
            r.RequireObject(item, where);
            paths.emplace_back(r.String(item, "name", where, false), r.String(item, "id", where, true),
                r.String(item, "address", where, true),
                static_cast<int>(r.Integer(item, "port", where, true, 0, 65535)),
                r.Bool(item, "tcp", where, false));
        }
        changelog.SetNetworks(std::move(paths));
    }

    if (const Value* outputs = r.Array(document, "outputPaths", {})) {
        rapidjson::SizeType index = 0;
        for (const auto& item : outputs->GetArray()) {
            std::string where = "output path " + std::to_string(++index);
            r.RequireObject(item, where);
            std::string id = r.String(item, "id", where, true);
            if (changelog.GetOutputPaths().count(id)) {
                r.Fail(where, "the id \"" + id + "\" is listed twice.");
            }
            changelog.SetOutputPath(OutputPath(id, r.String(item, "name", where, false), {}));
        }
    }

    if (const Value* songs = r.Array(document, "songs", {})) {
        rapidjson::SizeType index = 0;
        for (const auto& item : songs->GetArray()) {
            ReadSong(r, item, "song " + std::to_string(++index), changelog);
        }
    }
    return changelog;
}

} // namespace CL
