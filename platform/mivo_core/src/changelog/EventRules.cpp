/*
 * Checks an event against the rules of its kind before it is stored. It returns the first problem
 * found as a sentence for the user, or nothing. FindEventProblem looks up the kind, then checks
 * the id (under IdRules::Check only), start and end, the song's extent when a geometry is given,
 * and the version target. It checks the value last, through ValueProblem, which switches on the
 * kind's value type. The order of the checks decides which problem is reported when several apply.
 */
#include "EventRules.h"

#include "EventKinds.h"

#include <cmath>
#include <cstdio>

namespace CL::detail {

namespace {

// %g drops trailing zeros, so the bounds 0.25 and 4.0 read "0.25" and "4".
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::optional<std::string> ValueProblem(const cmn::MivoEvent& event, const EventKind& kind)
{
    const std::string name = kind.displayName;
    switch (kind.valueKind) {
    case ValueKind::Int:
        // Both bounds are inclusive. A Repeat must lie from 1 to 10000, while INT_MIN to INT_MAX
        // lets any value pass.
        if (event.int_value() < kind.minInt || event.int_value() > kind.maxInt) {
            return "The value of a " + name + " must lie from " + std::to_string(kind.minInt) + " to "
                + std::to_string(kind.maxInt) + " (it is " + std::to_string(event.int_value()) + ").";
        }
        break;
    case ValueKind::Float:
        // NaN is tested first because every comparison with NaN is false, so it would otherwise
        // pass the range test.
        if (!std::isfinite(event.float_value()) || event.float_value() < kind.minFloat
            || event.float_value() > kind.maxFloat) {
            return "The factor of a " + name + " must lie from " + Number(kind.minFloat) + " to "
                + Number(kind.maxFloat) + ".";
        }
        break;
    case ValueKind::Text:
        break;
    case ValueKind::Osc: {
        const std::string& message = event.osc_properties().Message;
        // Leading spaces and tabs are allowed, but the first other character must be '/'. An empty
        // or blank message fails.
        auto first = message.find_first_not_of(" \t");
        if (first == std::string::npos || message[first] != '/') {
            return "An OSC cue's message must begin with an OSC address such as /cue/1/start.";
        }
        break;
    }
    case ValueKind::Sfx: {
        const auto& sfx = event.sfx_properties();
        // An empty audio file is allowed, but a file that is given must not name a folder.
        if (!sfx.audioFile.empty() && !IsBareFileName(sfx.audioFile)) {
            return "A sound effect's audio file must be a file name without a folder.";
        }
        if (sfx.command != 0 && sfx.command != 1) {
            return "A sound effect's command must be play (0) or stop (1).";
        }
        // Volume has no upper bound. Pan and reverb lie from 0 to 100 inclusive, and none of the
        // three may be NaN or infinite.
        if (!std::isfinite(sfx.volume) || sfx.volume < 0.0 || !std::isfinite(sfx.pan) || sfx.pan < 0.0
            || sfx.pan > 100.0 || !std::isfinite(sfx.reverb) || sfx.reverb < 0.0 || sfx.reverb > 100.0) {
            return "A sound effect's volume must be 0 or more, and its pan and reverb from 0 to 100.";
        }
        if (sfx.fadeInMs < 0 || sfx.fadeOutMs < 0) {
            return "A sound effect's fade times cannot be negative.";
        }
        break;
    }
    }
    return std::nullopt;
}

} // namespace

bool HasControlCharacter(const std::string& text)
{
    for (unsigned char c : text) {
        // Only bytes below space, and DEL, count. Bytes from 0x80 up, as in UTF-8 text, pass.
        if (c < 0x20 || c == 0x7f) {
            return true;
        }
    }
    return false;
}

bool IsBareFileName(const std::string& text)
{
    // The search set is given a length of 3 so that NUL is one of the characters looked for. A
    // plain C string would end before it.
    return !text.empty() && text != "." && text != ".."
        && text.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::optional<std::string> FindEventProblem(
    const cmn::MivoEvent& event, const std::string& songNumber, const SongGeometry* geometry, IdRules idRules)
{
    const EventKind* kind = FindEventKind(event.code());
    if (!kind) {
        return "There is no kind of event with " + DescribeCode(event.code()) + ".";
    }
    const std::string name = kind->displayName;
    const std::string& id = event.EventId();
    // Under IdRules::Keep, an empty, overlong or control-laden id is kept as it came.
    if (idRules == IdRules::Check && id.empty()) {
        return "A " + name + " needs an id.";
    }
    if (idRules == IdRules::Check && (id.size() > kMaxEventIdBytes || HasControlCharacter(id))) {
        return "The id of a " + name + " must be at most " + std::to_string(kMaxEventIdBytes)
            + " characters long and hold no control characters.";
    }
    const std::string described = DescribeEventAt(event, geometry);
    // A paired kind needs its end strictly after its start. An end equal to the start gets a
    // sentence about choosing the Out. An earlier end gets a sentence naming where it lies.
    if (kind->paired && event.end() <= event.start()) {
        if (event.end() == event.start()) {
            return "The " + described + " must end after it starts: choose an Out bar or beat after the In.";
        }
        return "The " + described + " must end after it starts (it ends at "
            + DescribePosition(geometry, event.end()) + ").";
    }
    // For a single-position kind, an end of 0 means none, and any other end is refused.
    if (!kind->paired && event.end() != 0) {
        return "The " + described + " sits at one position and cannot have an end.";
    }
    if (geometry) {
        // A paired event is bounded by its end, a single one by its start. With startTick 0 and
        // endTick 1000, an end of 1000 passes and an end of 1001 fails.
        std::uint32_t last = kind->paired ? event.end() : event.start();
        if (event.start() < geometry->startTick || last > geometry->endTick) {
            return "The " + described + " lies outside song " + songNumber + ", which runs from "
                + DescribePosition(geometry, geometry->startTick) + " to the end of "
                + DescribePosition(geometry, geometry->endTick > 0 ? geometry->endTick - 1 : 0) + ".";
        }
    }
    if (event.VersionTarget() < 0 || event.VersionTarget() > 2) {
        return "The product target of the " + described + " must be 0 (both), 1 or 2.";
    }
    return ValueProblem(event, *kind);
}

} // namespace CL::detail
