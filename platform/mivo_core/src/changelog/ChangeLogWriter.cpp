/*
 * Turns a ChangeLog into the indented JSON text the reader reads back, and streams it to a
 * caller's sink. Write first checks the event and song counts against the reader's bounds. It then
 * writes the header, networks, output paths and non-empty song logs through a RapidJSON
 * PrettyWriter, whose output stream, SinkStream, hands on 64 KiB pieces and stops the save once
 * the byte bound is passed. Every text goes through String, which repairs broken UTF-8 and checks
 * the text's written length; every floating value goes through Double, which keeps it a floating
 * number in the text. WriteText gathers the pieces into one string.
 */
#include "ChangeLogWriter.h"

#include "EventKinds.h"
#include "JsonTokenLength.h"
#include "Utf8Text.h"

#include <kit/Exceptions.h>

#include "ChangeLogReader.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>

namespace CL {

namespace {

// RapidJSON's output stream, handing the text on in pieces and keeping it
// within what the reader reads.
class SinkStream {
public:
    using Ch = char;

    // The stream holds only a reference to the sink, so the sink must outlive it; Write keeps both
    // on its own stack.
    explicit SinkStream(const std::function<void(std::string_view)>& sink)
        : sink_(sink)
    {
        // Room for one whole piece is made up front, so Put does not grow the buffer while
        // writing.
        buffer_.reserve(kPiece);
    }

    void Put(Ch c)
    {
        buffer_.push_back(c);
        // A piece is handed on as soon as it reaches kPiece bytes; whatever is left over waits for
        // the final Flush in Write.
        if (buffer_.size() == kPiece) {
            Flush();
        }
    }
    void Flush()
    {
        // Bytes are counted before the piece is handed on, so a piece that would pass the bound
        // never reaches the sink, though earlier pieces already have.
        written_ += buffer_.size();
        if (written_ > ChangeLogReader::kMaxFileBytes) {
            // The bound is given in MiB, so 1 << 30 bytes reads as 1024.
            throw kit::IoError("The changelog is larger than the "
                + std::to_string(ChangeLogReader::kMaxFileBytes / (1024 * 1024))
                + " MiB a changelog file may have, and is not saved.");
        }
        // The view points into buffer_, which is cleared right after, so the sink must copy
        // whatever it keeps.
        sink_(buffer_);
        buffer_.clear();
    }

private:
    // 65536 bytes per piece handed to the sink.
    static constexpr std::size_t kPiece = 1 << 16;
    const std::function<void(std::string_view)>& sink_;
    std::string buffer_;
    std::size_t written_ = 0;
};

using Writer = rapidjson::PrettyWriter<SinkStream>;

// Counts what a writer writes.
struct CountingStream {
    using Ch = char;
    // Only counts, storing nothing, so a text's escaped length can be measured without building
    // the text.
    void Put(Ch) { ++count; }
    void Flush() { }
    std::size_t count = 0;
};

// The reader reads no text longer than detail::JsonTokenLength::kMaxBytes as
// written, quotes and escapes included. An escape takes at most six bytes, so
// only a long text is written once to count it.
void CheckWrittenLength(const std::string& text)
{
    constexpr std::size_t most = detail::JsonTokenLength::kMaxBytes;
    // A text of n bytes is written as at most 6n + 2 bytes (every byte a six-byte escape, plus two
    // quotes), so when n is at most (most - 2) / 6 it cannot pass the bound and is not counted.
    if (text.size() <= (most - 2) / 6) {
        return;
    }
    CountingStream counted;
    // A lone string value gets no indentation, so the compact writer counts the same quotes and
    // escapes the pretty writer writes.
    rapidjson::Writer<CountingStream> counter(counted);
    counter.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    if (counted.count > most) {
        throw kit::IoError("The changelog holds a text longer than the "
            + std::to_string(most / (1024 * 1024))
            + " MiB a changelog file may have in one text, and is not saved.");
    }
}

// Text that is not well-formed UTF-8 is saved with U+FFFD in place of the broken
// bytes: a file the reader refuses would lose every edit in it.
void String(Writer& w, const char* key, const std::string& value)
{
    w.Key(key);
    // The length is checked on the repaired text, since that is what is written.
    const std::string text = detail::ValidUtf8(value);
    CheckWrittenLength(text);
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// The shortest text that reads back as the same double, always with a fraction
// or an exponent ("2.0", "-0.0", "1e+300") so that it stays a floating number.
void Double(Writer& w, const char* key, double value)
{
    w.Key(key);
    // Infinity and NaN have no JSON form, so they are refused rather than written.
    if (!std::isfinite(value)) {
        throw kit::IoError(
            "The changelog holds a number that cannot be saved (" + std::to_string(value) + ").");
    }
    char text[40];
    // To_chars with no format gives the shortest text that reads back as the same double; two of
    // the 40 bytes are kept back for the ".0" added below.
    auto [end, error] = std::to_chars(text, text + sizeof text - 2, value);
    if (error != std::errc {}) {
        throw kit::IoError("The changelog holds a number that cannot be saved.");
    }
    // Example: 2.0 comes out as "2" and becomes "2.0"; 1e+300 already holds an 'e' and is left as
    // it is.
    if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    // RawValue puts the digits in unchanged and unquoted.
    w.RawValue(text, static_cast<std::size_t>(end - text), rapidjson::kNumberType);
}

void WriteSfx(Writer& w, const SfxProperties& sfx)
{
    w.Key("sfx");
    w.StartObject();
    String(w, "name", sfx.name);
    String(w, "sfxId", sfx.sfxId);
    String(w, "audioFile", sfx.audioFile);
    String(w, "outputPathId", sfx.outputPathId);
    w.Key("command");
    w.Int(sfx.command);
    Double(w, "volume", sfx.volume);
    Double(w, "pan", sfx.pan);
    Double(w, "reverb", sfx.reverb);
    w.Key("fadeInMs");
    w.Int(sfx.fadeInMs);
    w.Key("fadeOutMs");
    w.Int(sfx.fadeOutMs);
    w.Key("loop");
    w.Bool(sfx.loop);
    w.EndObject();
}

void WriteEvent(Writer& w, const cmn::MivoEvent& event)
{
    w.StartObject();
    // The one-byte event code is written as a one-character string.
    String(w, "code", std::string(1, static_cast<char>(event.code())));
    String(w, "id", event.EventId());
    w.Key("start");
    w.Uint(event.start());
    w.Key("end");
    w.Uint(event.end());
    w.Key("int");
    w.Int(event.int_value());
    Double(w, "float", event.float_value());
    String(w, "text", event.GetStoredText());
    w.Key("target");
    w.Int(event.VersionTarget());
    const auto* kind = detail::FindEventKind(event.code());
    // Only an OSC kind gets an "osc" object and only an SFX kind an "sfx" object; an event whose
    // code has no kind gets neither.
    if (kind && kind->valueKind == detail::ValueKind::Osc) {
        w.Key("osc");
        w.StartObject();
        String(w, "message", event.osc_properties().Message);
        String(w, "networkId", event.osc_properties().NetworkId);
        w.EndObject();
    }
    if (kind && kind->valueKind == detail::ValueKind::Sfx) {
        WriteSfx(w, event.sfx_properties());
    }
    w.EndObject();
}

} // namespace

void ChangeLogWriter::Write(const ChangeLog& changelog, const std::function<void(std::string_view)>& sink)
{
    // Events are counted over every song log, but songs only over non-empty logs, which are the
    // ones the songs loop below writes.
    std::size_t events = 0;
    std::size_t songs = 0;
    for (const auto& [number, songLog] : changelog.GetSongLogs()) {
        events += songLog.GetEventCount();
        songs += songLog.IsEmpty() ? 0 : 1;
    }
    // Both bounds are checked before anything is written, so a changelog over them hands nothing
    // to the sink.
    if (events > ChangeLogReader::kMaxEvents) {
        throw kit::IoError("The changelog holds " + std::to_string(events) + " events, more than the "
            + std::to_string(ChangeLogReader::kMaxEvents) + " a changelog file may have, and is not saved.");
    }
    if (songs > ChangeLogReader::kMaxSongs) {
        throw kit::IoError("The changelog holds edits of " + std::to_string(songs) + " songs, more than the "
            + std::to_string(ChangeLogReader::kMaxSongs) + " a changelog file may have, and is not saved.");
    }
    SinkStream buffer(sink);
    Writer w(buffer);
    w.SetIndent(' ', 2);
    w.StartObject();
    w.Key("dataVersion");
    // The data format written is always this program's own.
    w.Int(ChangeLog::kDataFormatVersion);
    w.Key("version");
    w.StartObject();
    w.Key("major");
    w.Uint(changelog.GetVersion().GetMajor());
    w.Key("minor");
    w.Uint(changelog.GetVersion().GetMinor());
    w.EndObject();
    w.Key("modified");
    w.Uint(changelog.GetModificationTime());

    w.Key("networks");
    w.StartArray();
    for (const auto& network : changelog.GetNetworks()) {
        w.StartObject();
        String(w, "name", network.Name);
        String(w, "id", network.NetworkId);
        String(w, "address", network.IpAddress);
        w.Key("port");
        w.Int(network.Port);
        w.Key("tcp");
        w.Bool(network.IsTcp);
        w.EndObject();
    }
    w.EndArray();

    w.Key("outputPaths");
    w.StartArray();
    for (const auto& [id, path] : changelog.GetOutputPaths()) {
        w.StartObject();
        String(w, "id", path.GetId());
        String(w, "name", path.GetName());
        w.EndObject();
    }
    w.EndArray();

    w.Key("songs");
    w.StartArray();
    for (const auto& [number, songLog] : changelog.GetSongLogs()) {
        // Empty logs are skipped, matching the song count checked above.
        if (songLog.IsEmpty()) {
            continue;
        }
        w.StartObject();
        String(w, "number", number);
        // Attacca is written only when the song log holds a state.
        if (auto attacca = songLog.GetAttaccaState()) {
            w.Key("attacca");
            w.Uint(*attacca);
        }
        w.Key("events");
        w.StartArray();
        for (const auto* event : songLog.GetEvents()) {
            WriteEvent(w, *event);
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // The closing newline is put last; Flush then hands on the last partial piece, which would
    // otherwise never reach the sink.
    buffer.Put('\n');
    buffer.Flush();
}

std::string ChangeLogWriter::WriteText(const ChangeLog& changelog)
{
    std::string text;
    // Each piece is appended as it comes, so the string grows to the whole text.
    Write(changelog, [&](std::string_view piece) { text.append(piece); });
    return text;
}

} // namespace CL
