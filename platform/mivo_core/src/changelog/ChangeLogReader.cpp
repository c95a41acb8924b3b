#include "ChangeLogReader.h"

#include "AtomicFile.h"
#include "EventKinds.h"
#include "Utf8Text.h"

#include <mivo_core/CL/ChangeLogVersionError.h>
#include <mivo_core/CL/CopyMivoEvent.h>

#include <kit/Exceptions.h>
#include <kit/Json.h>
#include <kit/Path.h>

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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
        ChangeLogReader::ThrowUnreadable(fileName_, where, why, newer_);
    }

    bool IsNewerFormat() const { return newer_; }
    void SetNewerFormat(bool newer)
    {
        newer_ = newer;
        formatKnown_ = true;
    }
    // Whether the file's "dataVersion" has been read yet (the file is read in
    // one pass, and a file may list it after the songs).
    bool IsFormatKnown() const { return formatKnown_; }

    // A fault that only counts in a file of our own format, met before the
    // format was known: it fails the file once that is known (FailIfDeferred).
    void Defer(const std::string& where, const std::string& why)
    {
        if (!deferred_) {
            deferred_ = std::make_pair(where, why);
        }
    }
    void FailIfDeferred() const
    {
        if (deferred_ && !newer_) {
            Fail(deferred_->first, deferred_->second);
        }
    }

    // A value brought into range; said once for the file (SayClamped).
    void NoteClamped(std::string what)
    {
        if (clamped_++ == 0) {
            firstClamped_ = std::move(what);
        }
    }
    void SayClamped() const
    {
        if (clamped_ > 0) {
            std::cerr << ("The changelog file \"" + fileName_ + "\" holds " + std::to_string(clamped_)
                + " value(s) outside the range edits allow, read as the nearest allowed value (first: "
                + firstClamped_ + ").\n")
                      << std::flush;
        }
    }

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
    bool formatKnown_ = false;
    std::size_t clamped_ = 0;
    std::string firstClamped_;
    std::optional<std::pair<std::string, std::string>> deferred_;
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

// The player takes counts, transpositions and tempo scales as they are: a tempo
// scale of 1e87 would play at the largest tempo there is and end the song at
// once. Outside the range the editor keeps them in, they are brought into it,
// so that the file's other edits still open; the reader says so once.
void ClampValue(Reading& r, const detail::EventKind& kind, cmn::MivoEvent& event, const std::string& where)
{
    if (kind.valueKind == detail::ValueKind::Int
        && (event.int_value() < kind.minInt || event.int_value() > kind.maxInt)) {
        const int clamped = std::clamp(event.int_value(), kind.minInt, kind.maxInt);
        r.NoteClamped(where + ": " + kind.displayName + " " + std::to_string(event.int_value())
            + " is read as " + std::to_string(clamped));
        event.SetIntValue(clamped);
    }
    if (kind.valueKind == detail::ValueKind::Float
        && !(event.float_value() >= kind.minFloat && event.float_value() <= kind.maxFloat)) {
        const double clamped = std::clamp(event.float_value(), kind.minFloat, kind.maxFloat);
        char text[96];
        std::snprintf(text, sizeof text, " %g is read as %g", event.float_value(), clamped);
        r.NoteClamped(where + ": " + kind.displayName + text);
        event.SetFloatValue(clamped);
    }
}

// Null for a kind this program does not know in a file of a newer format.
std::unique_ptr<cmn::MivoEvent> ReadEvent(Reading& r, const Value& item, const std::string& where)
{
    r.RequireObject(item, where);
    std::string codeText = r.String(item, "code", where, true);
    if (codeText.size() != 1) {
        r.Fail(where, "\"code\" must be one character.");
    }
    auto code = static_cast<unsigned char>(codeText[0]);
    const auto* kind = detail::FindEventKind(code);
    if (!kind) {
        const std::string why = "there is no kind of event with " + detail::DescribeCode(code) + ".";
        if (!r.IsFormatKnown()) {
            r.Defer(where, why);
            return nullptr;
        }
        if (r.IsNewerFormat()) {
            return nullptr;
        }
        r.Fail(where, why);
    }
    auto event = MakeMivoEvent(code);
    event->SetEventId(r.String(item, "id", where, true));
    event->SetStart(static_cast<std::uint32_t>(r.Integer(item, "start", where, true, 0, kUint32Max)));
    // A point event has no end; whatever a file says there means nothing.
    auto end = static_cast<std::uint32_t>(r.Integer(item, "end", where, false, 0, kUint32Max, 0));
    event->SetEnd(kind->paired ? end : 0);
    event->SetIntValue(static_cast<int>(r.Integer(item, "int", where, false, kIntMin, kIntMax, 0)));
    event->SetFloatValue(r.Number(item, "float", where, 0.0));
    ClampValue(r, *kind, *event, where);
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

// An event as read, with its place in the file's list for messages.
struct ReadEventEntry {
    std::size_t index;
    std::unique_ptr<cmn::MivoEvent> event;
};

void ReadSong(const Reading& r, const Value& item, const std::string& where,
    std::vector<ReadEventEntry> events, ChangeLog& changelog)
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
    r.Array(item, "events", songWhere);
    {
        // The first event, in file order, that repeats an earlier one's kind and
        // id: by sorting, which costs no allocation per event.
        std::vector<std::tuple<unsigned char, std::string_view, std::size_t, const cmn::MivoEvent*>> keys;
        keys.reserve(events.size());
        for (const auto& entry : events) {
            keys.emplace_back(entry.event->code(), entry.event->EventId(), entry.index, entry.event.get());
        }
        std::sort(keys.begin(), keys.end());
        const cmn::MivoEvent* repeated = nullptr;
        std::size_t repeatedIndex = 0;
        for (std::size_t i = 1; i < keys.size(); ++i) {
            const auto& [code, id, index, event] = keys[i];
            const bool sameAsBefore = std::get<0>(keys[i - 1]) == code && std::get<1>(keys[i - 1]) == id;
            const bool firstRepeat
                = i < 2 || std::get<0>(keys[i - 2]) != code || std::get<1>(keys[i - 2]) != id;
            if (sameAsBefore && firstRepeat && (!repeated || index < repeatedIndex)) {
                repeated = event;
                repeatedIndex = index;
            }
        }
        if (repeated) {
            r.Fail(songWhere + ", event " + std::to_string(repeatedIndex),
                "the song already holds a " + detail::DescribeEvent(*repeated) + ".");
        }
    }
    // In tick order every Add appends, whatever order the file lists them in.
    std::stable_sort(events.begin(), events.end(),
        [](const auto& a, const auto& b) { return SongLog::InTickOrder(*a.event, *b.event); });
    for (auto& entry : events) {
        songLog.Add(std::move(entry.event));
    }
}

// Takes the file's JSON as RapidJSON reads it (a SAX handler) and builds its
// values, but for the songs' events: each is read into its MivoEvent as soon as
// its object is complete and its JSON dropped, and each song goes into the
// changelog when complete. A large file so costs the memory of its events, not
// that of its text or of a tree of all of it.
class StreamingReader {
public:
    using Ch = char;

    StreamingReader(Reading& r, ChangeLog& changelog)
        : r_(r)
        , changelog_(changelog)
    {
    }

    bool Null() { return Scalar(Value()); }
    bool Bool(bool b) { return Scalar(Value(b)); }
    bool Int(int i) { return Scalar(Value(i)); }
    bool Uint(unsigned u) { return Scalar(Value(u)); }
    bool Int64(std::int64_t i) { return Scalar(Value(i)); }
    bool Uint64(std::uint64_t u) { return Scalar(Value(u)); }
    bool Double(double d) { return Scalar(Value(d)); }
    bool String(const Ch* text, rapidjson::SizeType length, bool)
    {
        return Scalar(Value(text, length, Allocator()));
    }
    bool Key(const Ch* text, rapidjson::SizeType length, bool)
    {
        stack_.emplace_back(text, length, Allocator());
        return true;
    }
    bool StartObject() { return Open(true); }
    bool StartArray() { return Open(false); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    // The file's top value, without its songs, once the parse has ended.
    const Value& Root() const { return root_; }

private:
    enum class Role { Root, Songs, Song, Events, Event, Other };
    struct Level {
        std::size_t start; // of its members or elements in stack_
        bool object;
        Role role;
    };

    rapidjson::MemoryPoolAllocator<>& Allocator() { return eventLevel_ ? eventAllocator_ : allocator_; }

    // The key under which a value now arriving is stored, or null in an array.
    const Value* PendingKey() const
    {
        return !levels_.empty() && levels_.back().object && !stack_.empty() ? &stack_.back() : nullptr;
    }
    bool KeyIs(const char* name) const
    {
        const Value* key = PendingKey();
        return key && key->IsString() && std::strcmp(key->GetString(), name) == 0;
    }

    // Counts the elements of the song list and of an event list, for messages;
    // an event that is no object is refused at once.
    void Arrives(bool isObject)
    {
        if (levels_.empty()) {
            return;
        }
        if (levels_.back().role == Role::Songs) {
            ++songIndex_;
            songNumber_.reset();
            eventIndex_ = 0;
            if (!isObject) {
                r_.Fail("song " + std::to_string(songIndex_), "it must be an object.");
            }
        } else if (levels_.back().role == Role::Events) {
            ++eventIndex_;
            if (!isObject) {
                r_.Fail(EventWhere(), "it must be an object.");
            }
        }
    }

    bool Scalar(Value value)
    {
        Arrives(false);
        if (levels_.empty()) {
            root_ = std::move(value);
            return true;
        }
        const Role role = levels_.back().role;
        if (role == Role::Root && KeyIs("dataVersion")) {
            // Read as soon as it is met: events of kinds this program does not
            // know are skipped only in a file of a newer format.
            if (value.IsInt64() && value.GetInt64() >= 1) {
                r_.SetNewerFormat(value.GetInt64() > ChangeLog::kDataFormatVersion);
            }
        }
        if (role == Role::Song && KeyIs("number") && value.IsString()) {
            songNumber_ = std::string(value.GetString(), value.GetStringLength());
        }
        stack_.push_back(std::move(value));
        return true;
    }

    bool Open(bool object)
    {
        Arrives(object);
        Role role = Role::Other;
        const Role parent = levels_.empty() ? Role::Other : levels_.back().role;
        if (levels_.empty()) {
            role = object ? Role::Root : Role::Other;
        } else if (parent == Role::Root && !object && KeyIs("songs")) {
            role = Role::Songs;
        } else if (parent == Role::Songs && object) {
            role = Role::Song;
        } else if (parent == Role::Song && !object && KeyIs("events")) {
            role = Role::Events;
        } else if (parent == Role::Events) {
            role = Role::Event;
            eventLevel_ = true;
        }
        levels_.push_back({ stack_.size(), object, role });
        return true;
    }

    bool Close()
    {
        const Level level = levels_.back();
        levels_.pop_back();
        Value value(level.object ? rapidjson::kObjectType : rapidjson::kArrayType);
        if (level.object) {
            for (std::size_t i = level.start; i + 1 < stack_.size(); i += 2) {
                value.AddMember(stack_[i], stack_[i + 1], Allocator());
            }
        } else {
            value.Reserve(static_cast<rapidjson::SizeType>(stack_.size() - level.start), Allocator());
            for (std::size_t i = level.start; i < stack_.size(); ++i) {
                value.PushBack(stack_[i], Allocator());
            }
        }
        stack_.resize(level.start);
        if (level.role == Role::Event) {
            if (auto event = ReadEvent(r_, value, EventWhere())) {
                events_.push_back({ eventIndex_, std::move(event) });
                if (++eventCount_ > ChangeLogReader::kMaxEvents) {
                    r_.Fail(
                        {}, "it holds more than " + std::to_string(ChangeLogReader::kMaxEvents) + " events.");
                }
            }
            value = Value();
            eventAllocator_.Clear();
            eventLevel_ = false;
            return true;
        }
        if (level.role == Role::Song) {
            ReadSong(r_, value, "song " + std::to_string(songIndex_), std::move(events_), changelog_);
            events_.clear();
            return true;
        }
        if (levels_.empty()) {
            root_ = std::move(value);
        } else {
            stack_.push_back(std::move(value));
        }
        return true;
    }

    std::string EventWhere() const
    {
        const std::string song
            = songNumber_ ? "song \"" + *songNumber_ + "\"" : "song " + std::to_string(songIndex_);
        return song + ", event " + std::to_string(eventIndex_);
    }

    Reading& r_;
    ChangeLog& changelog_;
    rapidjson::MemoryPoolAllocator<> allocator_;
    // Holds one event's JSON at a time, in a buffer of its own that clearing
    // keeps: no allocation for an event's JSON unless it is a large one.
    alignas(8) char eventBuffer_[16 * 1024];
    rapidjson::MemoryPoolAllocator<> eventAllocator_ { eventBuffer_, sizeof eventBuffer_ };
    bool eventLevel_ = false;
    std::vector<Value> stack_;
    std::vector<Level> levels_;
    Value root_;
    std::size_t songIndex_ = 0;
    std::optional<std::string> songNumber_;
    std::size_t eventIndex_ = 0;
    std::size_t eventCount_ = 0;
    std::vector<ReadEventEntry> events_;
};

// Reads the parts of the file other than its songs, which are read already.
void ReadTop(Reading& r, const Value& document, ChangeLog& changelog)
{
    if (!document.IsObject()) {
        r.Fail({}, "it does not hold a changelog.");
    }
    const Value* dataVersion = r.Member(document, "dataVersion", {}, false);
    if (!dataVersion || !dataVersion->IsInt64() || dataVersion->GetInt64() < 1) {
        r.Fail({}, "it does not say which data format it uses, so it is no changelog this program knows.");
    }
    ChangeLogReader::SetDataFormatVersion(
        changelog, static_cast<int>(std::min<std::int64_t>(dataVersion->GetInt64(), kIntMax)));
    r.SetNewerFormat(changelog.IsReadOnly());
    r.FailIfDeferred();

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
    if (const Value* songs = r.Member(document, "songs", {}, false); songs && !songs->IsArray()) {
        r.Fail({}, "\"songs\" must be a list.");
    }
}

template <typename InputStream> ChangeLog Read(InputStream& in, std::size_t size, const std::string& fileName)
{
    Reading r(fileName, false);
    ChangeLog changelog;
    StreamingReader builder(r, changelog);
    kit::json::ExactNumbers<StreamingReader> handler(builder);
    rapidjson::Reader reader;
    // Iterative parsing: deeply nested input cannot exhaust the stack. Invalid
    // UTF-8 is refused. Numbers are read from their text, exactly.
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseIterativeFlag
        | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag>(in, handler);
    if (result.IsError()) {
        r.Fail({},
            "it is damaged or incomplete: " + kit::json::DescribeError(result, size, handler.NumberTooLarge())
                + ".");
    }
    ReadTop(r, builder.Root(), changelog);
    r.SayClamped();
    return changelog;
}

// A read stream over a file, for RapidJSON: the file is read in pieces, never
// whole.
class FileStream {
public:
    using Ch = char;

    explicit FileStream(int fd)
        : fd_(fd)
    {
        Fill();
    }

    Ch Peek() const { return pos_ < end_ ? buffer_[pos_] : '\0'; }
    Ch Take()
    {
        const Ch c = Peek();
        if (pos_ < end_ && ++pos_ == end_) {
            Fill();
        }
        return c;
    }
    std::size_t Tell() const { return consumed_ + pos_; }
    bool Failed() const { return failed_; }

    // Not used by a reader.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) { }
    void Flush() { }
    std::size_t PutEnd(Ch*) { return 0; }

private:
    void Fill()
    {
        consumed_ += end_;
        pos_ = 0;
        end_ = 0;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                failed_ = true;
            } else {
                end_ = static_cast<std::size_t>(n);
            }
            return;
        }
    }

    int fd_;
    char buffer_[1 << 16];
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t consumed_ = 0;
    bool failed_ = false;
};

} // namespace

void ChangeLogReader::ThrowUnreadable(
    const std::string& fileName, const std::string& where, const std::string& why, bool newerFormat)
{
    std::string text = "The changelog file \"" + fileName + "\" cannot be read: ";
    if (!where.empty()) {
        text += where + ": ";
    }
    text += why;
    if (newerFormat) {
        text += " (It was written by a newer version of the program; updating the program may help.)";
    }
    throw ChangeLogVersionError(text);
}

ChangeLog ChangeLogReader::ReadFile(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    detail::RemoveStaleTemporaryFiles(path);
    const std::uintmax_t size = kit::path::RegularFileSize(path, "The changelog file");
    if (size > kMaxFileBytes) {
        throw kit::IoError("The changelog file \"" + name + "\" is larger than "
            + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB and is not read.");
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw kit::IoError(
            "Could not open the changelog file \"" + name + "\": " + std::strerror(errno) + ".");
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };
    auto stream = std::make_unique<FileStream>(fd);
    ChangeLog changelog = Read(*stream, static_cast<std::size_t>(size), name);
    if (stream->Failed()) {
        throw kit::IoError("The changelog file \"" + name + "\" could not be read.");
    }
    return changelog;
}

ChangeLog ChangeLogReader::ReadText(const std::string& text, const std::string& fileName)
{
    rapidjson::MemoryStream bytes(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
    return Read(in, text.size(), fileName);
}

} // namespace CL
