/*
 * Loads a show folder: parses and checks the show file into a ShowInfo and a list of SongInfo,
 * then reads the MIDI files the songs name and builds one SongData per song. ParseShowJson does
 * every JSON check through Fields, which reads typed members and throws kit::IoError messages that
 * name the file and the object. Read then resolves each midiFile under the songs folder and reads
 * each distinct file once into a MidiFileData, kept in a map by name. ReadSong checks each song
 * against its file. Running totals of MIDI bytes and of beats and timeline changes cap what the
 * whole show may hold.
 */
#include <mivo_core/mivo_midi/ShowDataReader.h>

#include <mivo_core/mivo_midi/MidiFileReader.h>

#include <kit/Exceptions.h>
#include <kit/Json.h>
#include <kit/NumericStringCompare.h>
#include <kit/Path.h>
#include <kit/WholeFile.h>

#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

namespace mivo_midi {
namespace {

// Upper size given to kit::ReadWholeFile for the show file: 4 MiB.
constexpr std::size_t kMaxShowFileBytes = 4u * 1024u * 1024u;
// ParseShowJson rejects a songs list longer than this.
constexpr std::size_t kMaxSongs = 1000;
// A song "number" must be 1 to 32 bytes long.
constexpr std::size_t kMaxNumberBytes = 32;
// What a whole show may hold, so that a show.json naming huge songs many times
// over cannot exhaust memory: the MIDI files it reads (each once) and, summed over
// its songs, the beats and the key, tempo and meter changes (16 bytes each).
// A real show stays far below either.
constexpr std::uintmax_t kMaxShowMidiBytes = 128u * 1024u * 1024u;
// 2^23 = 8,388,608 entries; at 16 bytes each that is 128 MiB, the same as kMaxShowMidiBytes.
constexpr std::size_t kMaxShowEntries = std::size_t { 1 } << 23;
// Longer than any musical plays.
constexpr double kMaxSongSeconds = 12 * 3600;

// Reads the fields of one JSON object, naming the file and the object in every
// complaint.
class Fields {
public:
    // Holds references to the object and the file name, so a Fields must not outlive either; only
    // the location text is copied.
    Fields(const rapidjson::Value& object, const std::string& file, std::string where)
        : object_(object)
        , file_(file)
        , where_(std::move(where))
    {
    }

    // Builds messages such as: The show file "x.json" has no "title" in song entry 3. With an
    // empty location, the " in ..." part is left out.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw kit::IoError(
            "The show file \"" + file_ + "\" " + what + (where_.empty() ? "" : " in " + where_) + ".");
    }

    const rapidjson::Value* Find(const char* key) const
    {
        auto it = object_.FindMember(key);
        return it == object_.MemberEnd() ? nullptr : &it->value;
    }

    // A missing key throws when required and otherwise gives the fallback; a present key of any
    // non-string type always throws. The length comes from GetStringLength, so embedded NUL bytes
    // are kept in the result.
    std::string Text(const char* key, bool required, const std::string& fallback = {}) const
    {
        const auto* value = Find(key);
        if (!value) {
            if (required) {
                Fail(std::string("has no \"") + key + "\"");
            }
            return fallback;
        }
        if (!value->IsString()) {
            Fail(std::string("has a \"") + key + "\" that is not text");
        }
        return std::string(value->GetString(), value->GetStringLength());
    }

    // Accepts only JSON integers that fit in 32 unsigned bits; negatives, fractions and larger
    // values throw, and a missing key gives nullopt.
    std::optional<std::uint32_t> Tick(const char* key) const
    {
        const auto* value = Find(key);
        if (!value) {
            return std::nullopt;
        }
        if (!value->IsUint()) {
            Fail(std::string("has a \"") + key + "\" that is not a whole number from 0 to 4294967295");
        }
        return value->GetUint();
    }

    // The bounds are inclusive, so Int("first", -9999, 9999) accepts both -9999 and 9999.
    std::optional<int> Int(const char* key, int low, int high) const
    {
        const auto* value = Find(key);
        if (!value) {
            return std::nullopt;
        }
        if (!value->IsInt() || value->GetInt() < low || value->GetInt() > high) {
            Fail(std::string("has a \"") + key + "\" that is not a whole number from " + std::to_string(low)
                + " to " + std::to_string(high));
        }
        return value->GetInt();
    }

    bool Bool(const char* key, bool fallback) const
    {
        const auto* value = Find(key);
        if (!value) {
            return fallback;
        }
        if (!value->IsBool()) {
            Fail(std::string("has a \"") + key + "\" that is neither true nor false");
        }
        return value->GetBool();
    }

    // Returns nullptr when the key is missing, so callers treat a missing list as empty; a value
    // that is not an array throws.
    const rapidjson::Value* Array(const char* key) const
    {
        const auto* value = Find(key);
        if (value && !value->IsArray()) {
            Fail(std::string("has a \"") + key + "\" that is not a list");
        }
        return value;
    }

    // Returns nullptr when the key is missing; a value that is not an object throws.
    const rapidjson::Value* Object(const char* key) const
    {
        const auto* value = Find(key);
        if (value && !value->IsObject()) {
            Fail(std::string("has a \"") + key + "\" that is not an object");
        }
        return value;
    }

    const std::string& File() const { return file_; }
    const std::string& Where() const { return where_; }

private:
    const rapidjson::Value& object_;
    const std::string& file_;
    std::string where_;
};

// File names from show.json are names inside the show folder, never paths.
void CheckBareName(const Fields& fields, const char* key, const std::string& name)
{
    // Rejects "", "." and "..", anything holding '/' or '\\', and NUL bytes that Text may have
    // kept. For example "../a.mid" fails on its slash.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
        || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) {
        fields.Fail(std::string("has a \"") + key + "\" that is not a plain file name");
    }
}

// Without a "bars" object the default naming is returned. Otherwise "first" defaults to 1 and
// "pickupBeats" to 0.
TL::BarNaming ReadBarNaming(const Fields& song)
{
    TL::BarNaming naming;
    const auto* bars = song.Object("bars");
    if (!bars) {
        return naming;
    }
    Fields fields(*bars, song.File(), "the bars of " + song.Where());
    naming.firstBarNumber = fields.Int("first", -9999, 9999).value_or(1);
    naming.pickupBeats = fields.Int("pickupBeats", 0, 255).value_or(0);
    if (const auto* inserted = fields.Array("inserted")) {
        for (rapidjson::SizeType i = 0; i < inserted->Size(); ++i) {
            if (!(*inserted)[i].IsObject()) {
                fields.Fail("has an inserted bar that is not an object");
            }
            Fields bar(
                (*inserted)[i], song.File(), "inserted bar " + std::to_string(i + 1) + " of " + song.Where());
            // Both "after" and "name" are required. "after" is not matched against bar labels
            // here; BuildBarsBeats reports an entry whose "after" never comes up.
            TL::BarNaming::InsertedBar entry { bar.Text("after", true), bar.Text("name", true) };
            if (entry.name.empty() || !TL::BarsBeats::LabelFits(entry.name)) {
                bar.Fail("has a \"name\" that is empty or longer than "
                    + std::to_string(TL::BarsBeats::kMaxLabelBytes) + " bytes");
            }
            naming.insertedBars.push_back(std::move(entry));
        }
    }
    return naming;
}

// index is zero-based; messages count from 1.
SongInfo ReadSongInfo(const rapidjson::Value& value, const std::string& file, std::size_t index)
{
    if (!value.IsObject()) {
        throw kit::IoError("The show file \"" + file + "\" has a song entry " + std::to_string(index + 1)
            + " that is not an object.");
    }
    // Until the number is known and checked, complaints name the entry by its position in the
    // list.
    Fields song(value, file, "song entry " + std::to_string(index + 1));
    SongInfo info;
    info.number = song.Text("number", true);
    if (info.number.empty() || info.number.size() > kMaxNumberBytes) {
        song.Fail("has a song \"number\" that is empty or longer than " + std::to_string(kMaxNumberBytes)
            + " bytes");
    }
    // From here on, complaints name the song by its number, for example: song "12".
    Fields named(value, file, "song \"" + info.number + "\"");
    info.title = named.Text("title", true);
    info.midiFile = named.Text("midiFile", true);
    CheckBareName(named, "midiFile", info.midiFile);
    // startTick and minStartTick default to 0. The two audio ticks stay unset when absent.
    info.startTick = named.Tick("startTick").value_or(0);
    info.minStartTick = named.Tick("minStartTick").value_or(0);
    info.audioStartTick = named.Tick("audioStartTick");
    info.audioEndTick = named.Tick("audioEndTick");
    info.attaccaDefault = named.Bool("attacca", false);
    if (info.minStartTick > info.startTick) {
        named.Fail("has a \"minStartTick\" after its \"startTick\"");
    }
    // The audio ticks are compared only when both are given.
    if (info.audioStartTick && info.audioEndTick && *info.audioStartTick > *info.audioEndTick) {
        named.Fail("has an \"audioStartTick\" after its \"audioEndTick\"");
    }
    if (const auto* pages = named.Array("pages")) {
        for (rapidjson::SizeType i = 0; i < pages->Size(); ++i) {
            if (!(*pages)[i].IsObject()) {
                named.Fail("has a page entry that is not an object");
            }
            Fields page((*pages)[i], file,
                "page entry " + std::to_string(i + 1) + " of song \"" + info.number + "\"");
            // Page numbers start at 1. Duplicates across the whole show are caught in
            // ParseShowJson, and ticks past the song's end are caught in ReadSong.
            const auto number = page.Int("page", 1, std::numeric_limits<int>::max());
            const auto tick = page.Tick("tick");
            if (!number || !tick) {
                page.Fail("needs both a \"page\" and a \"tick\"");
            }
            info.pages.push_back({ static_cast<unsigned>(*number), *tick });
        }
    }
    info.barNaming = ReadBarNaming(named);
    return info;
}

// "77:40:28": hours, minutes and seconds, the seconds rounded up.
std::string Duration(double seconds)
{
    // Rounds up first. For example, 3661.2 seconds becomes 3662, which prints as "1:01:02";
    // kMaxSongSeconds prints as "12:00:00".
    const auto whole = static_cast<std::uint64_t>(std::ceil(seconds));
    char text[40];
    std::snprintf(text, sizeof text, "%llu:%02u:%02u", static_cast<unsigned long long>(whole / 3600),
        static_cast<unsigned>(whole / 60 % 60), static_cast<unsigned>(whole % 60));
    return text;
}

// A MIDI file as the songs that name it use it: read once, its tracks' events
// shared by every song (a reprise may name the file of an earlier song).
struct MidiFileData {
    std::string path;
    std::uint16_t ticksPerQuarter = 0;
    std::uint32_t endTick = 0;
    std::vector<VoiceTrack> tracks;
    TL::Timeline timeline;
};

// Each track becomes a VoiceTrack whose id is its index in the file. Names, events and the key,
// tempo and meter lists are moved out of the parsed file, which is discarded afterwards.
MidiFileData ReadMidiFile(const std::string& path)
{
    StandardMidiFile midi = MidiFileReader::ReadFile(path);
    MidiFileData data;
    data.path = path;
    data.ticksPerQuarter = midi.ticksPerQuarter;
    data.endTick = midi.EndTick();
    data.tracks.reserve(midi.tracks.size());
    for (std::size_t i = 0; i < midi.tracks.size(); ++i) {
        data.tracks.emplace_back(
            static_cast<unsigned short>(i), std::move(midi.tracks[i].name), std::move(midi.tracks[i].events));
    }
    data.timeline = TL::Timeline(std::move(midi.keys), std::move(midi.tempos), std::move(midi.meters));
    return data;
}

// The checks run before the SongData is built, in this order: resolution, length, start tick, then
// page ticks.
SongData ReadSong(const MidiFileData& midi, const ShowInfo& show, SongInfo info)
{
    const std::string& path = midi.path;
    if (midi.ticksPerQuarter != show.ticksPerQuarterNote) {
        throw kit::IoError("The MIDI file \"" + path + "\" counts " + std::to_string(midi.ticksPerQuarter)
            + " ticks per quarter note, but the show counts " + std::to_string(show.ticksPerQuarterNote)
            + ".");
    }
    const std::uint32_t endTick = midi.endTick;
    const std::string song = "Song \"" + info.number + "\" (\"" + path + "\")";
    ShowDataReader::CheckSongLength(midi.timeline, endTick, midi.ticksPerQuarter, song);
    if (info.startTick > endTick) {
        throw kit::IoError(song + " starts at tick " + std::to_string(info.startTick)
            + ", after its end at tick " + std::to_string(endTick) + ".");
    }
    for (const ScorePage& page : info.pages) {
        if (page.tick > endTick) {
            throw kit::IoError(song + " places page " + std::to_string(page.page) + " at tick "
                + std::to_string(page.tick) + ", after its end at tick " + std::to_string(endTick) + ".");
        }
    }
    try {
        // The file's track list and timeline are passed by value, so each song builds from its own
        // copies, and the shared MidiFileData stays unchanged for later songs.
        return SongData(std::move(info), midi.ticksPerQuarter, midi.tracks, midi.timeline, endTick);
    } catch (const std::invalid_argument& e) {
        // BuildBarsBeats reports bad meters, pickups, labels, beat counts and unused inserted bars
        // as invalid_argument; this turns them into an IoError that names the song.
        throw kit::IoError(song + " cannot be divided into bars: " + e.what());
    }
}

} // namespace

// name is used only in messages. No file is opened here, so the parser works on any JSON text.
std::pair<ShowInfo, std::vector<SongInfo>> ShowDataReader::ParseShowJson(
    const std::string& json, const std::string& name)
{
    rapidjson::Document document;
    if (const std::string error = kit::json::Parse(document, json); !error.empty()) {
        throw kit::IoError("The show file \"" + name + "\" is not valid JSON: " + error + ".");
    }
    if (!document.IsObject()) {
        throw kit::IoError("The show file \"" + name + "\" does not hold a JSON object.");
    }
    Fields top(document, name, "");
    ShowInfo show;
    // A missing "formatVersion" becomes 0, which the range 1 to 1000000 otherwise excludes, so 0
    // can only mean the key is absent.
    show.formatVersion = top.Int("formatVersion", 1, 1000000).value_or(0);
    if (show.formatVersion == 0) {
        top.Fail("has no \"formatVersion\"");
    }
    if (show.formatVersion > kFormatVersion) {
        top.Fail("is of format version " + std::to_string(show.formatVersion) + ", newer than the version "
            + std::to_string(kFormatVersion) + " this program reads");
    }
    show.showId = top.Text("showId", false);
    show.showName = top.Text("showName", true);
    show.accountHolder = top.Text("accountHolder", false);
    show.accountId = top.Text("accountId", false);
    // Defaults to 480. The range 1 to 32767 keeps the cast to 16 bits exact.
    show.ticksPerQuarterNote
        = static_cast<std::uint16_t>(top.Int("ticksPerQuarterNote", 1, 32767).value_or(480));
    show.scoreFile = top.Text("scoreFile", false);
    // An empty scoreFile means there is none, so it is checked only when given.
    if (!show.scoreFile.empty()) {
        CheckBareName(top, "scoreFile", show.scoreFile);
    }
    // keyFile defaults to "show.key" and is always checked, so an explicit empty "keyFile" is
    // rejected.
    show.keyFile = top.Text("keyFile", false, "show.key");
    CheckBareName(top, "keyFile", show.keyFile);
    show.webServiceBase = top.Text("webServiceBase", false);

    const auto* songList = top.Array("songs");
    if (!songList || songList->Empty()) {
        top.Fail("lists no songs");
    }
    if (songList->Size() > kMaxSongs) {
        top.Fail("lists " + std::to_string(songList->Size()) + " songs, more than the "
            + std::to_string(kMaxSongs) + " a show may have");
    }
    std::vector<SongInfo> songs;
    // Duplicates are judged by NumericStringCompare, not by plain byte equality.
    std::set<std::string, kit::NumericStringCompare> numbers;
    // Page numbers must be unique across all songs of the show, not just within one song.
    std::set<unsigned> pages;
    for (rapidjson::SizeType i = 0; i < songList->Size(); ++i) {
        SongInfo song = ReadSongInfo((*songList)[i], name, i);
        if (!numbers.insert(song.number).second) {
            top.Fail("lists the song number \"" + song.number + "\" twice");
        }
        for (const ScorePage& page : song.pages) {
            if (!pages.insert(page.page).second) {
                top.Fail("lists page " + std::to_string(page.page) + " twice");
            }
        }
        songs.push_back(std::move(song));
    }
    return { std::move(show), std::move(songs) };
}

// The song's length in seconds comes from its own tempo map up to endTick. Anything over 43,200
// seconds throws.
void ShowDataReader::CheckSongLength(const TL::Timeline& timeline, std::uint32_t endTick,
    std::uint16_t ticksPerQuarter, const std::string& song)
{
    if (const double seconds = timeline.SecondsAt(endTick, ticksPerQuarter); seconds > kMaxSongSeconds) {
        throw kit::IoError(song + " lasts " + Duration(seconds) + " at its own tempo, longer than the "
            + Duration(kMaxSongSeconds) + " a song may last.");
    }
}

std::pair<ShowInfo, std::vector<SongInfo>> ShowDataReader::ReadShowJson(const std::string& path)
{
    // The show file is read with the 4 MiB cap and passed to ParseShowJson, with its path as the
    // name.
    return ParseShowJson(kit::ReadWholeFile(path, kMaxShowFileBytes, "The show file \"" + path + "\""), path);
}

// The whole show file is checked before any MIDI file is opened. Songs keep their order from the
// list.
ShowData ShowDataReader::Read(const std::string& showFolder)
{
    const std::string path = kit::path::Join(showFolder, kShowFileName);
    auto [show, songInfos] = ReadShowJson(path);
    // Keyed by the bare midiFile name, so a file named by several songs is read and counted only
    // once.
    std::map<std::string, MidiFileData> files;
    std::uintmax_t fileBytes = 0;
    std::size_t entries = 0;
    std::vector<SongData> songs;
    songs.reserve(songInfos.size());
    for (SongInfo& info : songInfos) {
        auto file = files.find(info.midiFile);
        if (file == files.end()) {
            const std::string midiPath = kit::path::Join(showFolder, kSongsFolder, info.midiFile);
            // A bare name can still be a link to anywhere; it may point only
            // within the show.
            if (!kit::path::StaysInside(showFolder, midiPath)) {
                throw kit::IoError("Song \"" + info.number + "\" names the MIDI file \"" + midiPath
                    + "\", which leads out of the show folder.");
            }
            std::error_code error;
            // Bytes are added only when the size can be read and is within the per-file limit of
            // MidiFileReader; other files go straight to ReadMidiFile and are not counted.
            const std::uintmax_t size = std::filesystem::file_size(midiPath, error);
            if (!error && size <= MidiFileReader::kMaxFileBytes) {
                fileBytes += size;
                if (fileBytes > kMaxShowMidiBytes) {
                    throw kit::IoError("The MIDI files of the show \"" + path + "\" add up to more than the "
                        + std::to_string(kMaxShowMidiBytes) + " bytes a show may have (at \"" + midiPath
                        + "\").");
                }
            }
            file = files.emplace(info.midiFile, ReadMidiFile(midiPath)).first;
        }
        // The number is copied because info is moved into ReadSong, and the message below still
        // needs it.
        const std::string number = info.number;
        songs.push_back(ReadSong(file->second, show, std::move(info)));
        // Each song has its own beats and timeline even where it shares a file.
        const SongData& song = songs.back();
        const TL::Timeline& timeline = song.GetTimeline();
        entries += song.GetBarsBeats().size() + timeline.GetKeys().size() + timeline.GetTempos().size()
            + timeline.GetMeters().size();
        if (entries > kMaxShowEntries) {
            throw kit::IoError("Song \"" + number + "\" of the show \"" + path
                + "\" brings the show to more than " + std::to_string(kMaxShowEntries)
                + " beats and key, tempo and meter changes, more than a show may have.");
        }
    }
    return ShowData(std::move(show), std::move(songs));
}

} // namespace mivo_midi
