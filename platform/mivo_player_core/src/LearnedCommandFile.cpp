/*
 * Reads and writes the MIDI commands learned for each input source as a JSON file. The file is an
 * object with "version" and a "sources" list; each source has a "name" and a "commands" list of
 * id, status, channel and note. Read checks every field and throws std::runtime_error at the first
 * problem, and a missing file reads as no commands. Write builds the same layout and replaces the
 * file through kit's atomic write, so Read accepts what Write produced. The one difference is that
 * sources without commands are left out.
 */
#include <mivo_player_core/LearnedCommandFile.h>

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>
#include <kit/WholeFile.h>
#include <mivo_midi/midi_commands/CommandProcessor.h>

#include <kit/Json.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kVersion = 1;
// Passed to kit::ReadWholeFile as the size limit: 1,048,576 bytes.
constexpr std::size_t kMaxFileBytes = 1u << 20;

// Builds the exception but does not throw it; callers throw what it returns. Every message
// therefore starts with the same words.
std::runtime_error Bad(const std::string& what)
{
    return std::runtime_error("The learned MIDI command file " + what);
}

// Requires an int member within low..high inclusive. For example, a "channel" of 16 gives: has a
// command whose "channel" 16 is not between 0 and 15.
int IntMember(const rapidjson::Value& object, const char* key, int low, int high, const std::string& where)
{
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsInt()) {
        throw Bad("has " + where + " without a whole number \"" + key + "\".");
    }
    const int value = it->value.GetInt();
    if (value < low || value > high) {
        throw Bad("has " + where + " whose \"" + key + "\" " + std::to_string(value) + " is not between "
            + std::to_string(low) + " and " + std::to_string(high) + ".");
    }
    return value;
}

} // namespace

LearnedCommandFile::CommandsBySource LearnedCommandFile::Read(const std::string& path)
{
    std::string text;
    try {
        text = kit::ReadWholeFile(path, kMaxFileBytes, "The learned MIDI command file");
    } catch (const kit::ReadError& error) {
        // Only a missing file is treated as empty. Other read errors pass on unchanged.
        if (error.Error() == ENOENT) {
            return {};
        }
        throw;
    }
    rapidjson::Document document;
    if (const std::string error = kit::json::Parse(document, text); !error.empty()) {
        throw Bad("is not JSON: " + error + ".");
    }
    if (!document.IsObject()) {
        throw Bad("does not hold an object.");
    }
    // Looked up through a const view: a mutable iterator compared with the end
    // is ambiguous in C++20 (RapidJSON's operators are not symmetric).
    const rapidjson::Value& root = document;
    const auto version = root.FindMember("version");
    // The version must equal kVersion exactly. A file of any other version is refused rather than
    // read in part.
    if (version == root.MemberEnd() || !version->value.IsInt() || version->value.GetInt() != kVersion) {
        throw Bad("is not of version " + std::to_string(kVersion) + ".");
    }
    const auto sources = root.FindMember("sources");
    if (sources == root.MemberEnd() || !sources->value.IsArray()) {
        throw Bad("has no list \"sources\".");
    }
    // Only statuses the command processor allows can be bound. The list is fetched once for the
    // whole file.
    const std::vector<int> allowed = midi_commands::CommandProcessor::GetAllowedCommandStatuses();
    CommandsBySource result;
    for (const rapidjson::Value& source : sources->value.GetArray()) {
        if (!source.IsObject()) {
            throw Bad("has a source that is not an object.");
        }
        const auto name = source.FindMember("name");
        if (name == source.MemberEnd() || !name->value.IsString()) {
            throw Bad("has a source without a text \"name\".");
        }
        const std::string sourceName(name->value.GetString(), name->value.GetStringLength());
        const auto commands = source.FindMember("commands");
        if (commands == source.MemberEnd() || !commands->value.IsArray()) {
            throw Bad("has a source without a list \"commands\".");
        }
        // Two sources with the same name merge into one entry.
        Commands& learned = result[sourceName];
        for (const rapidjson::Value& entry : commands->value.GetArray()) {
            if (!entry.IsObject()) {
                throw Bad("has a command that is not an object.");
            }
            const std::string where = "a command";
            midi_commands::LearnedCommand command;
            // Each value is range-checked before its narrowing cast, so the casts never wrap.
            command.commandId = static_cast<unsigned char>(IntMember(entry, "id", 0, 255, where));
            const int status = IntMember(entry, "status", 0, 255, where);
            if (std::find(allowed.begin(), allowed.end(), status) == allowed.end()) {
                throw Bad("has a command whose status " + std::to_string(status) + " cannot be bound.");
            }
            command.status = static_cast<unsigned char>(status);
            command.channel = static_cast<unsigned char>(IntMember(entry, "channel", 0, 15, where));
            command.note = static_cast<unsigned char>(IntMember(entry, "note", 0, 127, where));
            // Commands are keyed by id, so a later entry with a repeated id replaces the earlier
            // one.
            learned[command.commandId] = command;
        }
    }
    return result;
}

void LearnedCommandFile::Write(const std::string& path, const CommandsBySource& commands)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("version");
    writer.Int(kVersion);
    writer.Key("sources");
    writer.StartArray();
    for (const auto& [name, learned] : commands) {
        // Sources with no commands are not written, so reading the file back drops them.
        if (learned.empty()) {
            continue;
        }
        writer.StartObject();
        writer.Key("name");
        writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
        writer.Key("commands");
        writer.StartArray();
        for (const auto& [id, command] : learned) {
            writer.StartObject();
            writer.Key("id");
            // The id written is the map key. Read builds that key from the same "id" field.
            writer.Int(id);
            writer.Key("status");
            writer.Int(command.status);
            writer.Key("channel");
            writer.Int(command.channel);
            writer.Key("note");
            writer.Int(command.note);
            writer.EndObject();
        }
        writer.EndArray();
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    try {
        kit::WriteFileAtomically(path, std::string_view(buffer.GetString(), buffer.GetSize()));
    } catch (const kit::IoError& error) {
        // The kit error is rethrown with a message that names the learned MIDI commands.
        throw kit::IoError(std::string("Could not save the learned MIDI commands: ") + error.what());
    }
}
