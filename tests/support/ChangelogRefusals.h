/*
 * Lists malformed changelog files, each paired with the part of the loader's refusal sentence its
 * load should give. A case's content receives a header from RefusalHeader, which is an unclosed
 * top object naming a version, and appends the members that break the file plus the closing brace.
 * Cases about the header, or about the text as a whole, ignore it and write their own. The song,
 * event, nested, songs and events lambdas build the repeated JSON, so each case states only what
 * is wrong.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

// Every kind of changelog file the loader refuses, one small file each, for the
// tests that hold the version list to the load: whatever a load refuses, the
// list marks damaged, with the load's sentence.
namespace mivo_test {

struct ChangelogRefusal {
    // The case's description; every row of the table has a different one.
    const char* name;
    // The file's text, given the opening of a sound top object that names its
    // version (`{"dataVersion": 1, "version": {...}, "modified": 5, `); cases
    // about the header itself make their own.
    std::function<std::string(const std::string& header)> content;
    // A phrase of the load's sentence.
    const char* phrase;
};

// `minor` is the version the cases' headers name, so that each case of a folder
// lists as a version of its own.
inline std::string RefusalHeader(int minor, bool withModified = true)
{
    // The text is left open after a trailing comma and space, so the content must add at least one
    // member and the closing brace. For example, RefusalHeader(3) gives {"dataVersion": 1,
    // "version": {"major": 1, "minor": 3}, "modified": 5, and RefusalHeader(3, false) stops after
    // "minor": 3}, with its comma.
    return R"({"dataVersion": 1, "version": {"major": 1, "minor": )" + std::to_string(minor) + "}, "
        + (withModified ? R"("modified": 5, )" : "");
}

// Builds the table afresh on each call. The 2000001-event and 16 MiB texts are produced only when
// their content is called, not here.
inline std::vector<ChangelogRefusal> ChangelogRefusals()
{
    using H = const std::string&;
    // Closes the song, the songs list and the top object: with the members "attacca": 256 it gives
    // "songs": [{"number": "1", "attacca": 256}]}.
    const auto song
        = [](const std::string& members) { return R"("songs": [{"number": "1", )" + members + "}]}"; };
    const auto event = [](const std::string& members) {
        // Places one event in song "1". The closing }]}]} ends, in order, the event, the events
        // list, the song, the songs list and the top object.
        return R"("songs": [{"number": "1", "events": [{)" + members + "}]}]}";
    };
    // Opens and then closes levels - 1 brackets as the value of "later". For example, nested(3)
    // gives "later": [[]]}, so nested(1001) puts 1000 list levels under the top object.
    const auto nested = [](std::size_t levels) {
        // The top object is the first level.
        return R"("later": )" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    };
    // Song numbers run from 1 to count as texts, with a comma before each but the first. For
    // example, songs(2) gives "songs": [{"number": "1"}, {"number": "2"}]}, so songs(10001) holds
    // one song more than the 10000 the sentence names.
    const auto songs = [](int count) {
        std::string text = R"("songs": [)";
        for (int i = 1; i <= count; ++i) {
            text += (i > 1 ? ", " : "") + std::string(R"({"number": ")") + std::to_string(i) + "\"}";
        }
        return text + "]}";
    };
    // 2,000,001 events of distinct ids, in songs of 10000.
    const auto events = [](std::size_t count) {
        // Songs are numbered from "0" by i / 10000, and ids restart at "0" in each song. Ids are
        // therefore distinct within a song and repeat across songs.
        std::string text = R"("songs": [)";
        for (std::size_t i = 0; i < count; ++i) {
            // Each multiple of 10000 starts a song. Before every song but the first, "]}, " closes
            // the previous song's events list and the song itself.
            if (i % 10000 == 0) {
                text += (i > 0 ? "]}, " : "") + std::string(R"({"number": ")") + std::to_string(i / 10000)
                    + R"(", "events": [)";
            } else {
                // Events inside one song are separated by a comma only.
                text += ",";
            }
            // Every event is an E starting at 0; within a song, only its id differs.
            text += R"({"code":"E","id":")" + std::to_string(i % 10000) + R"(","start":0})";
        }
        // With count 2000001, the last song is numbered "200" and holds the single event i =
        // 2000000. Its 201 songs stay far below the song limit, so only the event count is over.
        // This line closes the events list, the song, the songs list and the top object.
        return text + "]}]}";
    };
    // Each expected phrase is a part of the loader's sentence, not the whole of it. Several cases
    // sit just past a stated bound: 1001 levels, 10001 songs, 2000001 events, a major of 65536 and
    // a modification time of 4294967296.
    return {
        { "empty", [](H) { return std::string(); }, "damaged or incomplete" },
        { "garbage", [](H) { return std::string("\x89PNG\r\n\x1a\n\0\0garbage", 17); },
            "damaged or incomplete" },
        { "not an object", [](H) { return std::string("[1, 2, 3]"); }, "does not hold a changelog" },
        { "cut short", [](H h) { return h + R"("songs": [{"number": "1")"; }, "it ends too early" },
        { "trailing text", [](H h) { return h + R"("songs": []}})"; }, "damaged or incomplete" },
        { "a NUL byte and text after the object",
            [](H h) { return h + R"("songs": []})" + "\n" + std::string(1, '\0') + R"({"songs": 5})"; },
            "The document root must not be followed by other values." },
        { "not UTF-8", [](H h) { return h + "\"songs\": [{\"number\": \"\xff\xfe\"}]}"; },
            "damaged or incomplete" },
        { "a number too large", [](H h) { return h + R"("later": 1e400})"; }, "Number too big" },
        { "a text longer than 16 MiB",
            [](H h) { return h + R"("later": ")" + std::string((16 << 20) - 1, 't') + "\"}"; },
            "a text or number longer than 16 MiB" },
        { "nested 1001 levels", [nested](H h) { return h + nested(1001); },
            "nested more than 1000 levels deep" },
        { "nested 1001 levels, no modification time",
            [nested](H h) { return h.substr(0, h.find(R"("modified")")) + nested(1001); },
            "nested more than 1000 levels deep" },
        { "no data format", [](H) { return std::string(R"({"version": {"major": 1, "minor": 0}})"); },
            "which data format" },
        { "a data format that is text",
            [](H) { return std::string(R"({"dataVersion": "1", "version": {"major": 1, "minor": 0}})"); },
            "which data format" },
        { "no version", [](H) { return std::string(R"({"dataVersion": 1, "modified": 5})"); },
            "\"version\" is missing" },
        { "a version that is a list",
            [](H) { return std::string(R"({"dataVersion": 1, "version": [1, 0], "modified": 5})"); },
            "\"version\" must be an object" },
        { "major out of range",
            [](H) { return std::string(R"({"dataVersion": 1, "version": {"major": 65536, "minor": 0}})"); },
            "\"major\" must be a whole number from 0 to 65535" },
        { "no minor", [](H) { return std::string(R"({"dataVersion": 1, "version": {"major": 1}})"); },
            "\"minor\" is missing" },
        { "modified out of range",
            [](H) {
                // 4294967296 is one above the 4294967295 that the expected sentence names as the
                // upper bound.
                return std::string(
                    R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, "modified": 4294967296})");
            },
            "\"modified\" must be a whole number from 0 to 4294967295" },
        { "networks not a list", [](H h) { return h + R"("networks": 1})"; }, "\"networks\" must be a list" },
        { "output paths not a list", [](H h) { return h + R"("outputPaths": {}})"; },
            "\"outputPaths\" must be a list" },
        { "songs not a list", [](H h) { return h + R"("songs": "1"})"; }, "\"songs\" must be a list" },
        { "10001 songs", [songs](H h) { return h + songs(10001); }, "it holds more than 10000 songs" },
        { "a song that is no object", [](H h) { return h + R"("songs": [1]})"; },
            "song 1: it must be an object" },
        { "a song without number", [](H h) { return h + R"("songs": [{"events": []}]})"; },
            "song 1: \"number\" is missing" },
        { "a song listed twice", [](H h) { return h + R"("songs": [{"number": "1"}, {"number": "1"}]})"; },
            "the song is listed twice" },
        { "attacca out of range", [song](H h) { return h + song(R"("attacca": 256)"); },
            "\"attacca\" must be a whole number from 0 to 255" },
        { "events not a list", [song](H h) { return h + song(R"("events": {})"); },
            "\"events\" must be a list" },
        { "an event that is no object", [song](H h) { return h + song(R"("events": ["E"])"); },
            "event 1: it must be an object" },
        { "an event without code", [event](H h) { return h + event(R"("id": "C", "start": 5)"); },
            "\"code\" is missing" },
        { "a code of two characters",
            [event](H h) { return h + event(R"("code": "EE", "id": "C", "start": 5)"); },
            "\"code\" must be one character" },
        { "an unknown kind", [event](H h) { return h + event(R"("code": "Z", "id": "C", "start": 5)"); },
            "no kind of event with the code 'Z'" },
        { "an unknown kind before the data format",
            [](H h) {
                // h.substr(1, h.size() - 3) drops the header's opening brace and its trailing
                // comma and space, so the header's members follow the songs member. The expected
                // phrase is still the unknown-code one, so this refusal does not depend on the
                // data format having been read first.
                return R"({"songs": [{"number": "1", "events": [{"code": "Z", "id": "C", "start": 5}]}], )"
                    + h.substr(1, h.size() - 3) + "}";
            },
            "no kind of event with the code 'Z'" },
        { "an event without id", [event](H h) { return h + event(R"("code": "E", "start": 5)"); },
            "\"id\" is missing" },
        { "a start below 0", [event](H h) { return h + event(R"("code": "B", "id": "C", "start": -5)"); },
            "\"start\" must be a whole number from 0 to 4294967295" },
        { "an end past 32 bits",
            [event](H h) { return h + event(R"("code": "B", "id": "C", "start": 0, "end": 4294967296)"); },
            "\"end\" must be a whole number from 0 to 4294967295" },
        { "an int past 32 bits",
            [event](H h) { return h + event(R"("code": "E", "id": "C", "start": 0, "int": 2147483648)"); },
            "\"int\" must be a whole number from -2147483648 to 2147483647" },
        { "a fractional target",
            [event](H h) { return h + event(R"("code": "E", "id": "C", "start": 0, "target": 1.5)"); },
            "\"target\" must be a whole number" },
        { "a float that is text",
            [event](H h) { return h + event(R"("code": "E", "id": "C", "start": 0, "float": "x")"); },
            "\"float\" must be a number" },
        { "a text that is a number",
            [event](H h) { return h + event(R"("code": "E", "id": "C", "start": 0, "text": 5)"); },
            "\"text\" must be a text" },
        { "osc settings that are a list",
            [event](H h) { return h + event(R"("code": "S", "id": "C", "start": 0, "osc": [])"); },
            "\"osc\" must be an object" },
        { "a sound effect loop that is no true or false",
            [event](H h) { return h + event(R"("code": "Q", "id": "C", "start": 0, "sfx": {"loop": 1})"); },
            "\"loop\" must be true or false" },
        { "the same event twice",
            [song](H h) {
                // Both events are Cuts (code B) with id "C" in the same song, at different starts
                // and of sound spans. Only the repeated id makes the file refused, and the
                // expected sentence names the kind as a Cut.
                return h
                    + song(R"("events": [{"code": "B", "id": "C", "start": 0, "end": 5}, )"
                           R"({"code": "B", "id": "C", "start": 9, "end": 15}])");
            },
            "already holds a Cut \"C\"" },
        { "2000001 events", [events](H h) { return h + events(2'000'001); },
            "it holds more than 2000000 events" },
        { "an OSC destination that is no object", [](H h) { return h + R"("networks": [1]})"; },
            "OSC destination 1: it must be an object" },
        { "an OSC destination without id",
            [](H h) { return h + R"("networks": [{"address": "x", "port": 1}]})"; }, "\"id\" is missing" },
        { "a port out of range",
            [](H h) { return h + R"("networks": [{"id": "N", "address": "x", "port": 70000}]})"; },
            "\"port\" must be a whole number from 0 to 65535" },
        { "tcp that is no true or false",
            [](H h) { return h + R"("networks": [{"id": "N", "address": "x", "port": 1, "tcp": "yes"}]})"; },
            "\"tcp\" must be true or false" },
        { "an output path without id", [](H h) { return h + R"("outputPaths": [{"name": "L"}]})"; },
            "output path 1: \"id\" is missing" },
        { "an output path listed twice",
            [](H h) { return h + R"("outputPaths": [{"id": "p"}, {"id": "p"}]})"; },
            "the id \"p\" is listed twice" },
    };
}

} // namespace mivo_test
