#include "ChangeLogReader.h"

#include "ChangeLogFileStream.h"
#include "EventKinds.h"
#include "JsonTokenLength.h"
#include "Utf8Text.h"

#include <mivo_core/CL/ChangeLogVersionError.h>
#include <mivo_core/CL/CopyMivoEvent.h>

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>
#include <kit/Json.h>
#include <kit/Path.h>

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <span>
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
// The sentence may be made only when it is needed: every event of a file has a
// place, and few are ever named.
class Where {
public:
    Where() = default;
    Where(const std::string& text)
        : text_(&text)
    {
    }
    Where(const char* text)
        : literal_(text)
    {
    }
    // `make(context)` says it.
    Where(std::string (*make)(const void*), const void* context)
        : make_(make)
        , context_(context)
    {
    }

    std::string Text() const
    {
        if (make_ != nullptr) {
            return make_(context_);
        }
        if (literal_ != nullptr) {
            return literal_;
        }
        return text_ != nullptr ? *text_ : std::string();
    }

private:
    const std::string* text_ = nullptr;
    const char* literal_ = nullptr;
    std::string (*make_)(const void*) = nullptr;
    const void* context_ = nullptr;
};

// Reads values, saying what is wrong with one and where.
class Reading {
public:
    Reading(std::string fileName, bool newerFormat)
        : fileName_(std::move(fileName))
        , newer_(newerFormat)
    {
    }

    [[noreturn]] void Fail(const Where& where, const std::string& why) const
    {
        ChangeLogReader::ThrowUnreadable(fileName_, where.Text(), why, newer_);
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
    void Defer(const Where& where, const std::string& why)
    {
        if (!deferred_) {
            deferred_ = std::make_pair(where.Text(), why);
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

    const Value* Member(const Value& object, const char* key, const Where& where, bool required) const
    {
        auto it = object.FindMember(key);
        return Present(it == object.MemberEnd() ? nullptr : &it->value, key, where, required);
    }

    std::string String(const Value& object, const char* key, const Where& where, bool required,
        std::string fallback = {}) const
    {
        return StringOf(Member(object, key, where, required), key, where, std::move(fallback));
    }

    std::int64_t Integer(const Value& object, const char* key, const Where& where, bool required,
        std::int64_t low, std::int64_t high, std::int64_t fallback = 0) const
    {
        return IntegerOf(Member(object, key, where, required), key, where, low, high, fallback);
    }

    double Number(const Value& object, const char* key, const Where& where, double fallback) const
    {
        return NumberOf(Member(object, key, where, false), key, where, fallback);
    }

    bool Bool(const Value& object, const char* key, const Where& where, bool fallback) const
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

    const Value* Array(const Value& object, const char* key, const Where& where) const
    {
        const Value* value = Member(object, key, where, false);
        if (value && !value->IsArray()) {
            Fail(where, std::string("\"") + key + "\" must be a list.");
        }
        return value;
    }

    const Value* Object(const Value& object, const char* key, const Where& where) const
    {
        return ObjectOf(Member(object, key, where, false), key, where);
    }

    // The same, of a member found already (null when it is not there).
    const Value* Present(const Value* value, const char* key, const Where& where, bool required) const
    {
        if (!value && required) {
            Fail(where, std::string("\"") + key + "\" is missing.");
        }
        return value;
    }

    std::string StringOf(
        const Value* value, const char* key, const Where& where, std::string fallback = {}) const
    {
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

    std::int64_t IntegerOf(const Value* value, const char* key, const Where& where, std::int64_t low,
        std::int64_t high, std::int64_t fallback = 0) const
    {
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

    double NumberOf(const Value* value, const char* key, const Where& where, double fallback) const
    {
        if (!value) {
            return fallback;
        }
        if (!value->IsNumber() || !std::isfinite(value->GetDouble())) {
            Fail(where, std::string("\"") + key + "\" must be a number.");
        }
        return value->GetDouble();
    }

    const Value* ObjectOf(const Value* value, const char* key, const Where& where) const
    {
        if (value && !value->IsObject()) {
            Fail(where, std::string("\"") + key + "\" must be an object.");
        }
        return value;
    }

    void RequireObject(const Value& value, const Where& where) const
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

SfxProperties ReadSfx(const Reading& r, const Value& sfx, const Where& where)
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
void ClampValue(Reading& r, const detail::EventKind& kind, cmn::MivoEvent& event, const Where& where)
{
    if (kind.valueKind == detail::ValueKind::Int
        && (event.int_value() < kind.minInt || event.int_value() > kind.maxInt)) {
        const int clamped = std::clamp(event.int_value(), kind.minInt, kind.maxInt);
        r.NoteClamped(where.Text() + ": " + kind.displayName + " " + std::to_string(event.int_value())
            + " is read as " + std::to_string(clamped));
        event.SetIntValue(clamped);
    }
    if (kind.valueKind == detail::ValueKind::Float
        && !(event.float_value() >= kind.minFloat && event.float_value() <= kind.maxFloat)) {
        const double clamped = std::clamp(event.float_value(), kind.minFloat, kind.maxFloat);
        char text[96];
        std::snprintf(text, sizeof text, " %g is read as %g", event.float_value(), clamped);
        r.NoteClamped(where.Text() + ": " + kind.displayName + text);
        event.SetFloatValue(clamped);
    }
}

// The members of an event as read, by their place in the list of an event's
// members (KnownMembers); null for one the event does not have.
enum EventMember : std::size_t {
    kCodeMember,
    kIdMember,
    kStartMember,
    kEndMember,
    kIntMember,
    kFloatMember,
    kTextMember,
    kTargetMember,
    kOscMember,
    kSfxMember,
    kEventMembers
};
using EventMembers = std::array<const Value*, kEventMembers>;

// Null for a kind this program does not know in a file of a newer format.
std::unique_ptr<cmn::MivoEvent> ReadEvent(Reading& r, const EventMembers& item, const Where& where)
{
    std::string codeText = r.StringOf(r.Present(item[kCodeMember], "code", where, true), "code", where);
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
    event->SetEventId(r.StringOf(r.Present(item[kIdMember], "id", where, true), "id", where));
    event->SetStart(static_cast<std::uint32_t>(
        r.IntegerOf(r.Present(item[kStartMember], "start", where, true), "start", where, 0, kUint32Max)));
    // A point event has no end; whatever a file says there means nothing.
    auto end = static_cast<std::uint32_t>(r.IntegerOf(item[kEndMember], "end", where, 0, kUint32Max, 0));
    event->SetEnd(kind->paired ? end : 0);
    event->SetIntValue(static_cast<int>(r.IntegerOf(item[kIntMember], "int", where, kIntMin, kIntMax, 0)));
    event->SetFloatValue(r.NumberOf(item[kFloatMember], "float", where, 0.0));
    ClampValue(r, *kind, *event, where);
    event->SetValue(r.StringOf(item[kTextMember], "text", where));
    event->SetVersionTarget(
        static_cast<int>(r.IntegerOf(item[kTargetMember], "target", where, kIntMin, kIntMax, 0)));
    // OSC and sound-effect settings belong to their own kinds; elsewhere they
    // mean nothing, and are not kept (the writer writes them for those kinds only).
    if (kind->valueKind == detail::ValueKind::Osc) {
        if (const Value* osc = r.ObjectOf(item[kOscMember], "osc", where)) {
            event->SetOscProperties(OscProperties(
                r.String(*osc, "message", where, false), r.String(*osc, "networkId", where, false)));
        }
    }
    if (kind->valueKind == detail::ValueKind::Sfx) {
        if (const Value* sfx = r.ObjectOf(item[kSfxMember], "sfx", where)) {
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

// The place in the file's list of the first event that repeats an earlier
// one's kind and id. Sought only once a song is known to hold a repeat: the
// song's index finds that as the events go in, and sorting keys of every event
// of every song took a large part of a load.
std::size_t FirstRepeat(
    const std::vector<const cmn::MivoEvent*>& events, const std::vector<ReadEventEntry>& entries)
{
    std::vector<std::tuple<unsigned char, std::string_view, std::size_t>> keys;
    keys.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        keys.emplace_back(events[i]->code(), events[i]->EventId(), entries[i].index);
    }
    std::sort(keys.begin(), keys.end());
    std::size_t first = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (std::get<0>(keys[i - 1]) == std::get<0>(keys[i])
            && std::get<1>(keys[i - 1]) == std::get<1>(keys[i])) {
            // The later of two in file order repeats the earlier one.
            first = std::min(first, std::get<2>(keys[i]));
        }
    }
    return first;
}

// Takes the song's events, read in file order, and leaves `events` empty with
// its room kept for the next song.
void ReadSong(const Reading& r, const Value& item, const Where& where, std::vector<ReadEventEntry>& events,
    ChangeLog& changelog)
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
    // In tick order every Add appends, whatever order the file lists them in.
    // Files are written in tick order, and then there is nothing to sort.
    const auto inTickOrder = [](const ReadEventEntry& a, const ReadEventEntry& b) {
        return SongLog::InTickOrder(*a.event, *b.event);
    };
    if (!std::is_sorted(events.begin(), events.end(), inTickOrder)) {
        std::stable_sort(events.begin(), events.end(), inTickOrder);
    }
    songLog.Reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (songLog.TryAdd(events[i].event)) {
            continue;
        }
        // The events added so far are the song's, in the order of `events`.
        std::vector<const cmn::MivoEvent*> all = songLog.GetEvents();
        for (std::size_t j = i; j < events.size(); ++j) {
            all.push_back(events[j].event.get());
        }
        const std::size_t index = FirstRepeat(all, events);
        const auto repeat = std::find_if(events.begin(), events.end(),
            [index](const ReadEventEntry& entry) { return entry.index == index; });
        r.Fail(songWhere + ", event " + std::to_string(index),
            "the song already holds a "
                + detail::DescribeEvent(*all[static_cast<std::size_t>(repeat - events.begin())]) + ".");
    }
    events.clear();
}

NetworkPath ReadNetwork(const Reading& r, const Value& item, const Where& where)
{
    r.RequireObject(item, where);
    return NetworkPath(r.String(item, "name", where, false), r.String(item, "id", where, true),
        r.String(item, "address", where, true),
        static_cast<int>(r.Integer(item, "port", where, true, 0, 65535)), r.Bool(item, "tcp", where, false));
}

void ReadOutputPath(const Reading& r, const Value& item, const Where& where, ChangeLog& changelog)
{
    r.RequireObject(item, where);
    std::string id = r.String(item, "id", where, true);
    if (changelog.GetOutputPaths().count(id)) {
        r.Fail(where, "the id \"" + id + "\" is listed twice.");
    }
    changelog.SetOutputPath(OutputPath(id, r.String(item, "name", where, false), {}));
}

// The file's data format, version and modification time, from its top object
// (or the members of it read so far).
void ReadHeader(Reading& r, const Value& document, ChangeLog& changelog)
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
}

// What the reader makes of an object or a list, by where it stands in the file.
enum class Role {
    Root,
    Version,
    Networks,
    Network,
    OutputPaths,
    OutputPath,
    Songs,
    Song,
    Events,
    Event,
    Osc,
    Sfx
};

// A member the reader reads. `child` is the role of its value when that is an
// object or list the reader reads into; a value of another type is kept as it is
// (a list or object in place of a text or number as an empty one) and refused by
// the checks that read it.
struct KnownMember {
    std::string_view name; // of a literal, so also a C string
    std::optional<Role> child;
};

// The members of each kind of object, as docs/changelog-format.md lists them.
// Any other member is skipped unread, as is a member listed again in one object
// (the first counts).
std::span<const KnownMember> KnownMembers(Role role)
{
    static constexpr KnownMember root[] = { { "dataVersion", {} }, { "version", Role::Version },
        { "modified", {} }, { "networks", Role::Networks }, { "outputPaths", Role::OutputPaths },
        { "songs", Role::Songs } };
    static constexpr KnownMember version[] = { { "major", {} }, { "minor", {} } };
    static constexpr KnownMember network[]
        = { { "name", {} }, { "id", {} }, { "address", {} }, { "port", {} }, { "tcp", {} } };
    static constexpr KnownMember outputPath[] = { { "id", {} }, { "name", {} } };
    static constexpr KnownMember song[] = { { "number", {} }, { "attacca", {} }, { "events", Role::Events } };
    static constexpr KnownMember event[]
        = { { "code", {} }, { "id", {} }, { "start", {} }, { "end", {} }, { "int", {} }, { "float", {} },
              { "text", {} }, { "target", {} }, { "osc", Role::Osc }, { "sfx", Role::Sfx } };
    // In the order of EventMember.
    static_assert(std::size(event) == kEventMembers && event[kOscMember].child == Role::Osc
        && event[kSfxMember].child == Role::Sfx);
    static constexpr KnownMember osc[] = { { "message", {} }, { "networkId", {} } };
    static constexpr KnownMember sfx[] = { { "name", {} }, { "sfxId", {} }, { "audioFile", {} },
        { "outputPathId", {} }, { "command", {} }, { "volume", {} }, { "pan", {} }, { "reverb", {} },
        { "fadeInMs", {} }, { "fadeOutMs", {} }, { "loop", {} } };
    switch (role) {
    case Role::Root:
        return root;
    case Role::Version:
        return version;
    case Role::Network:
        return network;
    case Role::OutputPath:
        return outputPath;
    case Role::Song:
        return song;
    case Role::Event:
        return event;
    case Role::Osc:
        return osc;
    case Role::Sfx:
        return sfx;
    default:
        return {};
    }
}

// Whether two texts of a few letters (keys) are the same: a call of memcmp for
// each known member each key was a part of a load worth counting.
bool SameShortText(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

bool IsList(Role role)
{
    return role == Role::Networks || role == Role::OutputPaths || role == Role::Songs || role == Role::Events;
}

// The role of each element of a list.
Role ElementOf(Role list)
{
    switch (list) {
    case Role::Networks:
        return Role::Network;
    case Role::OutputPaths:
        return Role::OutputPath;
    case Role::Songs:
        return Role::Song;
    default:
        return Role::Event;
    }
}

// Takes the file's JSON as RapidJSON reads it (a SAX handler) and builds values
// of the members it reads only; everything else is skipped as it passes, never
// built. Each element of the lists (songs, their events, OSC destinations, output
// paths) is read into the changelog as soon as it is complete and its JSON
// dropped. A large file so costs the memory of what it holds for the changelog,
// not that of its text or of a tree of it.
class StreamingReader {
public:
    using Ch = char;

    // Deepest nesting of lists and objects read (skipped ones included). The
    // format needs six levels; the rest is room for later versions.
    static constexpr std::size_t kMaxDepth = 1000;

    StreamingReader(Reading& r, ChangeLog& changelog, ChangeLogReader::Purpose purpose)
        : r_(r)
        , changelog_(changelog)
        , purpose_(purpose)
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
        if (skipDepth_ > 0) {
            return true;
        }
        // A text no member keeps is not copied.
        if (!levels_.empty() && !IsList(levels_.back().role) && pending_ != Pending::Keep) {
            pending_ = Pending::None;
            return true;
        }
        return Scalar(Value(text, length, Allocator()));
    }
    bool Key(const Ch* text, rapidjson::SizeType length, bool);
    bool StartObject() { return Open(true); }
    bool StartArray() { return Open(false); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    // The file's top value, with none of its lists' elements, once the parse
    // has ended.
    const Value& Root() const { return root_; }
    // The OSC destinations, read as they came.
    NetworkPathVectorT TakeNetworks() { return std::move(networks_); }
    // The parse stopped at a list or object nested deeper than kMaxDepth.
    bool TooDeep() const { return tooDeep_; }
    // A header read stopped the parse once the header was read and sound; the
    // changelog holds it.
    bool HeaderRead() const { return headerRead_; }

private:
    // What becomes of the value arriving after a key.
    enum class Pending {
        None, // no key waits (a list's element, or the top value)
        Keep, // a member read: key and value are kept
        Stream, // a list listed again (songs, events): its elements are read, nothing kept
        Skip, // a member not read
    };
    struct Level {
        std::size_t start; // of its members or elements in stack_
        Role role;
        bool keep; // as a member: its value goes into the object holding it
        std::uint32_t seen = 0; // known members met, by their place in KnownMembers
    };

    rapidjson::MemoryPoolAllocator<>& Allocator()
    {
        return itemDepth_ > 0 ? itemAllocator_ : songDepth_ > 0 ? songAllocator_ : allocator_;
    }

    // Counts the elements of the lists, for messages; an element that is no
    // object is refused at once.
    void Arrives(bool isObject)
    {
        if (levels_.empty() || !IsList(levels_.back().role)) {
            return;
        }
        const Role role = levels_.back().role;
        if (role == Role::Songs) {
            ++songIndex_;
            songNumber_.reset();
            eventIndex_ = 0;
            if (++songCount_ > ChangeLogReader::kMaxSongs) {
                r_.Fail({}, "it holds more than " + std::to_string(ChangeLogReader::kMaxSongs) + " songs.");
            }
        } else if (role == Role::Events) {
            ++eventIndex_;
        } else {
            ++itemIndex_;
        }
        if (!isObject) {
            r_.Fail(ElementWhere(role), "it must be an object.");
        }
    }

    bool Scalar(Value value)
    {
        if (skipDepth_ > 0) {
            return true;
        }
        Arrives(false);
        if (levels_.empty()) {
            root_ = std::move(value);
            return true;
        }
        const Pending pending = std::exchange(pending_, Pending::None);
        if (pending != Pending::Keep) {
            return true;
        }
        const Role role = levels_.back().role;
        // An event's keys are not on the stack (EventRead).
        const char* key = role == Role::Event ? "" : stack_.back().GetString();
        if (role == Role::Root && std::strcmp(key, "dataVersion") == 0) {
            // Read as soon as it is met: events of kinds this program does not
            // know are skipped only in a file of a newer format.
            if (value.IsInt64() && value.GetInt64() >= 1) {
                r_.SetNewerFormat(value.GetInt64() > ChangeLog::kDataFormatVersion);
            }
        }
        if (role == Role::Song && std::strcmp(key, "number") == 0 && value.IsString()) {
            songNumber_ = std::string(value.GetString(), value.GetStringLength());
        }
        stack_.push_back(std::move(value));
        return true;
    }

    bool Open(bool object);
    bool Close();

    // Skips the list or object now opening: an empty one of its type stands
    // for it where it is kept.
    bool SkipContainer(bool object, bool keep)
    {
        if (keep) {
            stack_.emplace_back(object ? rapidjson::kObjectType : rapidjson::kArrayType);
        }
        skipDepth_ = 1;
        return true;
    }

    std::string ElementWhere(Role list) const
    {
        switch (list) {
        case Role::Networks:
            return "OSC destination " + std::to_string(itemIndex_);
        case Role::OutputPaths:
            return "output path " + std::to_string(itemIndex_);
        case Role::Songs:
            return "song " + std::to_string(songIndex_);
        default:
            return EventWhere();
        }
    }

    std::string EventWhere() const
    {
        const std::string song
            = songNumber_ ? "song \"" + *songNumber_ + "\"" : "song " + std::to_string(songIndex_);
        return song + ", event " + std::to_string(eventIndex_);
    }

    void ItemRead(const Level& level, Value& value);
    void EventRead(std::uint32_t seen);
    bool HeaderSound();
    void LetSongEventsGo();

    Reading& r_;
    ChangeLog& changelog_;
    const ChangeLogReader::Purpose purpose_;
    // A header read has judged the header (once all of it had been met).
    bool headerJudged_ = false;
    bool headerRead_ = false;
    rapidjson::MemoryPoolAllocator<> allocator_;
    // One list element's JSON at a time (an event, an OSC destination, an output
    // path), in a buffer of its own that clearing keeps: no allocation for an
    // element's JSON unless it is a large one. The song's own members likewise.
    alignas(8) char itemBuffer_[16 * 1024];
    rapidjson::MemoryPoolAllocator<> itemAllocator_ { itemBuffer_, sizeof itemBuffer_ };
    alignas(8) char songBuffer_[1024];
    rapidjson::MemoryPoolAllocator<> songAllocator_ { songBuffer_, sizeof songBuffer_ };
    int itemDepth_ = 0;
    int songDepth_ = 0;
    std::vector<Value> stack_;
    std::vector<Level> levels_;
    Pending pending_ = Pending::None;
    // The member of the key read last, while pending_ is Keep or Stream.
    const KnownMember* pendingMember_ = nullptr;
    // Levels of a skipped list or object now open.
    std::size_t skipDepth_ = 0;
    bool tooDeep_ = false;
    Value root_;
    std::size_t songIndex_ = 0;
    std::size_t songCount_ = 0;
    std::optional<std::string> songNumber_;
    std::size_t eventIndex_ = 0;
    std::size_t eventCount_ = 0;
    std::size_t itemIndex_ = 0;
    std::vector<ReadEventEntry> events_;
    // Where on the stack the value of each member of the event being read lies
    // (when the event has the member).
    std::array<std::size_t, kEventMembers> eventValues_ {};
    NetworkPathVectorT networks_;
};

bool StreamingReader::Key(const Ch* text, rapidjson::SizeType length, bool)
{
    if (skipDepth_ > 0) {
        return true;
    }
    Level& level = levels_.back();
    // The top object's data format, version and modification time (the first
    // three of its members) are all complete once another of its keys comes.
    constexpr std::uint32_t kHeaderMembers = 0b111;
    if (purpose_ == ChangeLogReader::Purpose::Header && !headerJudged_ && levels_.size() == 1
        && (level.seen & kHeaderMembers) == kHeaderMembers) {
        headerJudged_ = true;
        if (HeaderSound()) {
            headerRead_ = true;
            return false;
        }
        // Read on as a check: what is wrong is said as a load says it.
    }
    const std::string_view key(text, length);
    const auto members = KnownMembers(level.role);
    const auto known = std::find_if(members.begin(), members.end(),
        [&](const KnownMember& member) { return SameShortText(key, member.name); });
    if (known == members.end()) {
        pending_ = Pending::Skip;
        return true;
    }
    pendingMember_ = &*known;
    const std::uint32_t bit = std::uint32_t { 1 } << (known - members.begin());
    if (level.seen & bit) {
        // Lists of songs and of events are read however often they are listed.
        pending_
            = known->child == Role::Songs || known->child == Role::Events ? Pending::Stream : Pending::Skip;
        return true;
    }
    level.seen |= bit;
    pending_ = Pending::Keep;
    if (level.role == Role::Event) {
        // An event's members are found by their place in the table: only
        // their values go on the stack, each where it is about to land.
        eventValues_[static_cast<std::size_t>(known - members.begin())] = stack_.size();
        return true;
    }
    stack_.emplace_back(
        rapidjson::StringRef(known->name.data(), static_cast<rapidjson::SizeType>(known->name.size())));
    return true;
}

bool StreamingReader::Open(bool object)
{
    if (levels_.size() + skipDepth_ >= kMaxDepth) {
        tooDeep_ = true;
        return false;
    }
    if (skipDepth_ > 0) {
        ++skipDepth_;
        return true;
    }
    Arrives(object);
    if (levels_.empty()) {
        if (!object) {
            return SkipContainer(false, false);
        }
        levels_.push_back({ stack_.size(), Role::Root, false });
        return true;
    }
    const Level& parent = levels_.back();
    std::optional<Role> role;
    bool keep = false;
    if (IsList(parent.role)) {
        role = ElementOf(parent.role);
    } else {
        const Pending pending = std::exchange(pending_, Pending::None);
        if (pending == Pending::Skip) {
            return SkipContainer(object, false);
        }
        keep = pending == Pending::Keep;
        const std::optional<Role> child = pendingMember_->child;
        if (child && IsList(*child) == !object) {
            role = child;
        } else {
            return SkipContainer(object, keep);
        }
    }
    if (role == Role::Networks || role == Role::OutputPaths) {
        itemIndex_ = 0;
    } else if (role == Role::Song) {
        ++songDepth_;
    } else if (role == Role::Event || role == Role::Network || role == Role::OutputPath) {
        ++itemDepth_;
    }
    levels_.push_back({ stack_.size(), *role, keep });
    return true;
}

bool StreamingReader::Close()
{
    if (skipDepth_ > 0) {
        --skipDepth_;
        return true;
    }
    const Level level = levels_.back();
    levels_.pop_back();
    if (IsList(level.role)) {
        // Its elements are read already.
        stack_.resize(level.start);
        if (level.keep) {
            stack_.emplace_back(rapidjson::kArrayType);
        }
        return true;
    }
    if (level.role == Role::Event) {
        // Read from its members where they lie: no object is built of them.
        EventRead(level.seen);
        stack_.resize(level.start);
        --itemDepth_;
        itemAllocator_.Clear();
        return true;
    }
    Value value(rapidjson::kObjectType);
    for (std::size_t i = level.start; i + 1 < stack_.size(); i += 2) {
        value.AddMember(stack_[i], stack_[i + 1], Allocator());
    }
    stack_.resize(level.start);
    switch (level.role) {
    case Role::Root:
        root_ = std::move(value);
        return true;
    case Role::Network:
    case Role::OutputPath:
        ItemRead(level, value);
        value = Value();
        --itemDepth_;
        itemAllocator_.Clear();
        return true;
    case Role::Song:
        ReadSong(r_, value, "song " + std::to_string(songIndex_), events_, changelog_);
        if (purpose_ != ChangeLogReader::Purpose::Load) {
            LetSongEventsGo();
        }
        value = Value();
        --songDepth_;
        songAllocator_.Clear();
        return true;
    default:
        stack_.push_back(std::move(value));
        return true;
    }
}

void StreamingReader::ItemRead(const Level& level, Value& value)
{
    if (level.role == Role::Network) {
        networks_.push_back(ReadNetwork(r_, value, ElementWhere(Role::Networks)));
    } else if (level.role == Role::OutputPath) {
        ReadOutputPath(r_, value, ElementWhere(Role::OutputPaths), changelog_);
    }
}

void StreamingReader::EventRead(std::uint32_t seen)
{
    EventMembers members {};
    for (std::size_t k = 0; k < kEventMembers; ++k) {
        if (seen & (std::uint32_t { 1 } << k)) {
            members[k] = &stack_[eventValues_[k]];
        }
    }
    const Where where(
        [](const void* reader) { return static_cast<const StreamingReader*>(reader)->EventWhere(); }, this);
    if (auto event = ReadEvent(r_, members, where)) {
        events_.push_back({ eventIndex_, std::move(event) });
        if (++eventCount_ > ChangeLogReader::kMaxEvents) {
            r_.Fail({}, "it holds more than " + std::to_string(ChangeLogReader::kMaxEvents) + " events.");
        }
    }
}

// The header as the members of the top object met so far say it, judged as the
// whole file's would be (on a copy of what the reading knows, so that a header
// found unsound leaves the reading as it was).
bool StreamingReader::HeaderSound()
{
    rapidjson::MemoryPoolAllocator<> allocator;
    Value top(rapidjson::kObjectType);
    for (std::size_t i = levels_.front().start; i + 1 < stack_.size(); i += 2) {
        top.AddMember(Value(stack_[i], allocator), Value(stack_[i + 1], allocator), allocator);
    }
    Reading judged = r_;
    try {
        ReadHeader(judged, top, changelog_);
    } catch (const ChangeLogVersionError&) {
        return false;
    }
    return true;
}

// A check keeps the song, so that one listed twice is still found, but not its
// events: they are judged already.
void StreamingReader::LetSongEventsGo()
{
    if (!songNumber_) {
        return;
    }
    if (SongLog* song = changelog_.FindSongLog(detail::ValidUtf8(*songNumber_))) {
        *song = SongLog(song->GetSongNumber());
    }
}

// Reads the parts of the file other than its lists' elements, which are read
// already.
void ReadTop(Reading& r, const Value& document, NetworkPathVectorT networks, ChangeLog& changelog)
{
    ReadHeader(r, document, changelog);

    if (r.Array(document, "networks", {})) {
        changelog.SetNetworks(std::move(networks));
    }
    r.Array(document, "outputPaths", {});
    if (const Value* songs = r.Member(document, "songs", {}, false); songs && !songs->IsArray()) {
        r.Fail({}, "\"songs\" must be a list.");
    }
}

// UTF-8 as RapidJSON checks it, with the check of a plain ASCII byte made in
// line: RapidJSON calls the check for every byte of every text (keys too), and
// a changelog's texts are nearly all ASCII.
struct CheckedUtf8 : rapidjson::UTF8<char> {
    template <typename InputStream, typename OutputStream>
    RAPIDJSON_FORCEINLINE static bool Validate(InputStream& in, OutputStream& out)
    {
        if ((static_cast<unsigned char>(in.Peek()) & 0x80) == 0) {
            out.Put(in.Take());
            return true;
        }
        return rapidjson::UTF8<char>::Validate(in, out);
    }
};

} // namespace
} // namespace CL

namespace rapidjson {

// A number's text (read as text) is copied as it is, as between UTF-8 and itself.
template <> struct Transcoder<UTF8<char>, CL::CheckedUtf8> : Transcoder<UTF8<char>, UTF8<char>> {
};

} // namespace rapidjson

namespace CL {
namespace {

// `in` ends where a token grew too long (detail::JsonTokenLength), and says so
// by `tooLong` once it has. `atEnd` says whether `in` has anything left to take.
template <typename InputStream, typename AtEnd>
ChangeLog Read(InputStream& in, std::size_t size, const std::string& fileName, const bool& tooLong,
    ChangeLogReader::Purpose purpose, const AtEnd& atEnd)
{
    Reading r(fileName, false);
    ChangeLog changelog;
    StreamingReader builder(r, changelog, purpose);
    kit::json::ExactNumbers<StreamingReader> handler(builder);
    rapidjson::GenericReader<CheckedUtf8, CheckedUtf8> reader;
    // Iterative parsing: deeply nested input cannot exhaust the stack. Invalid
    // UTF-8 is refused. Numbers are read from their text, exactly.
    rapidjson::ParseResult result = reader.Parse<rapidjson::kParseIterativeFlag
        | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag>(in, handler);
    if (builder.HeaderRead()) {
        return changelog;
    }
    // RapidJSON takes a '\0' for the end of the text: one in the file, and
    // whatever follows it, is text after the object as any other.
    if (!result.IsError() && !atEnd()) {
        result.Set(rapidjson::kParseErrorDocumentRootNotSingular, in.Tell());
    }
    if (result.IsError()) {
        const std::string at = " (at byte " + std::to_string(result.Offset()) + ")";
        std::string why;
        if (builder.TooDeep()) {
            why = "its lists and objects are nested more than " + std::to_string(StreamingReader::kMaxDepth)
                + " levels deep" + at;
        } else if (tooLong) {
            why = detail::JsonTokenLength::TooLongWhy(result.Offset());
        } else {
            why = kit::json::DescribeError(result, size, handler.NumberTooLarge());
        }
        r.Fail({}, "it is damaged or incomplete: " + why + ".");
    }
    ReadTop(r, builder.Root(), builder.TakeNetworks(), changelog);
    if (purpose == ChangeLogReader::Purpose::Load) {
        r.SayClamped();
    }
    return changelog;
}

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
    kit::RemoveStaleTemporaryFiles(path);
    return *ReadFile(path, Purpose::Load, nullptr);
}

std::optional<ChangeLog> ChangeLogReader::ReadFile(
    const std::string& path, Purpose purpose, const std::function<bool()>* stopRequested)
{
    auto stream = std::make_unique<detail::ChangeLogFileStream>(path);
    stream->StopWhen(stopRequested);
    std::optional<ChangeLog> changelog;
    const auto unreadable = [&stream] {
        return kit::IoError("The changelog file \"" + stream->Name()
            + "\" could not be read: " + std::strerror(stream->ReadError()) + ".");
    };
    try {
        changelog = Read(*stream, static_cast<std::size_t>(stream->Size()), stream->Name(), stream->TooLong(),
            purpose, [&stream] { return stream->AtEnd(); });
    } catch (const ChangeLogVersionError&) {
        // The text ended where a read failed, or where the reading was
        // stopped, not where the file does: nothing is known of the rest.
        if (stream->ReadError() != 0) {
            throw unreadable();
        }
        if (!stream->Stopped()) {
            throw;
        }
    }
    if (stream->ReadError() != 0) {
        throw unreadable();
    }
    if (stream->Stopped()) {
        return std::nullopt;
    }
    return changelog;
}

ChangeLog ChangeLogReader::ReadText(const std::string& text, const std::string& fileName)
{
    return ReadText(text, fileName, Purpose::Load);
}

ChangeLog ChangeLogReader::ReadText(const std::string& text, const std::string& fileName, Purpose purpose)
{
    // Read up to where a token grows too long.
    detail::JsonTokenLength tokens;
    const char* cut = tokens.Scan(text.data(), text.data() + text.size());
    const bool tooLong = cut != text.data() + text.size();
    const auto length = static_cast<std::size_t>(cut - text.data());
    rapidjson::MemoryStream bytes(text.data(), length);
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
    return Read(in, text.size(), fileName, tooLong, purpose, [&in, length] { return in.Tell() >= length; });
}

} // namespace CL
