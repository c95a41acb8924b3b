/*
 * Writes a ShowInfo and its songs back out as indented show-file JSON, in the shape ParseShowJson
 * reads. ToJson builds the text with one WriteSong call per song, and WriteFile saves it through
 * kit::WriteFileAtomically, adding the path to any IoError.
 */
#include <mivo_core/mivo_midi/ShowJsonWriter.h>

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <filesystem>

namespace mivo_midi {
namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// The length is passed explicitly, so strings with embedded NUL bytes are written whole.
void Text(Writer& w, const char* key, const std::string& value)
{
    w.Key(key);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

void Tick(Writer& w, const char* key, std::uint32_t value)
{
    w.Key(key);
    w.Uint(value);
}

// The two optional audio ticks are left out when unset. The "attacca" value and the "pages" list,
// even when empty, are always written.
void WriteSong(Writer& w, const SongInfo& song)
{
    w.StartObject();
    Text(w, "number", song.number);
    Text(w, "title", song.title);
    Text(w, "midiFile", song.midiFile);
    Tick(w, "startTick", song.startTick);
    Tick(w, "minStartTick", song.minStartTick);
    if (song.audioStartTick) {
        Tick(w, "audioStartTick", *song.audioStartTick);
    }
    if (song.audioEndTick) {
        Tick(w, "audioEndTick", *song.audioEndTick);
    }
    w.Key("attacca");
    w.Bool(song.attaccaDefault);
    w.Key("pages");
    w.StartArray();
    for (const ScorePage& page : song.pages) {
        w.StartObject();
        w.Key("page");
        w.Uint(page.page);
        Tick(w, "tick", page.tick);
        w.EndObject();
    }
    w.EndArray();
    const TL::BarNaming& bars = song.barNaming;
    // "bars" is written only when the naming differs from a default-constructed BarNaming. When
    // written, all three fields appear, including an empty "inserted" list.
    if (!(bars == TL::BarNaming {})) {
        w.Key("bars");
        w.StartObject();
        w.Key("first");
        w.Int(bars.firstBarNumber);
        w.Key("pickupBeats");
        w.Int(bars.pickupBeats);
        w.Key("inserted");
        w.StartArray();
        for (const auto& inserted : bars.insertedBars) {
            w.StartObject();
            Text(w, "after", inserted.after);
            Text(w, "name", inserted.name);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndObject();
}

} // namespace

// Every top-level text field is written even when empty. The output ends with a newline.
std::string ShowJsonWriter::ToJson(const ShowInfo& show, const std::vector<SongInfo>& songs)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetIndent(' ', 2);
    w.StartObject();
    w.Key("formatVersion");
    w.Int(show.formatVersion);
    Text(w, "showId", show.showId);
    Text(w, "showName", show.showName);
    Text(w, "accountHolder", show.accountHolder);
    Text(w, "accountId", show.accountId);
    w.Key("ticksPerQuarterNote");
    w.Uint(show.ticksPerQuarterNote);
    Text(w, "scoreFile", show.scoreFile);
    Text(w, "keyFile", show.keyFile);
    Text(w, "webServiceBase", show.webServiceBase);
    w.Key("songs");
    w.StartArray();
    for (const SongInfo& song : songs) {
        WriteSong(w, song);
    }
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

void ShowJsonWriter::WriteFile(
    const ShowInfo& show, const std::vector<SongInfo>& songs, const std::string& path)
{
    try {
        kit::WriteFileAtomically(path, ToJson(show, songs));
    } catch (const kit::IoError& error) {
        throw kit::IoError("The show file \"" + path + "\" cannot be written. " + error.what());
    }
}

} // namespace mivo_midi
