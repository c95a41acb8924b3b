/*
 * Registers an observer for each kind in kPrintedKinds and turns every event received into one
 * line on the output stream. Afterwards it passes the raw event on to the optional handler.
 * FormatLine first makes the text printable, then picks a format per kind; kinds it does not
 * handle give an empty line, and nothing is written. OnMessage writes under a mutex and drops a
 * Stopped line when the last transport event was already Stopped.
 */
#include "NotificationPrinter.h"

#include <mivo_midi_app_core/BellwynTrackSettings.h>

#include <cstdio>
#include <ostream>

namespace mivo::show_player {
namespace {

using Kind = notify::GuiEventKind;

// The kinds a user interface shows while a show plays.
constexpr Kind kPrintedKinds[] = {
    Kind::PlaybackStarted,
    Kind::PlaybackStopped,
    Kind::PlaybackPaused,
    Kind::PlaybackFading,
    Kind::StatusFlowControl,
    Kind::Key,
    Kind::Tempo,
    Kind::Meter,
    Kind::Transposition,
    Kind::TempoScale,
    Kind::BarBeat,
    Kind::Marker,
    Kind::PageNum,
    Kind::Playhead,
    Kind::SongTitle,
    Kind::SongLoaded,
    Kind::VampOn,
    Kind::VampOff,
    Kind::StatusVolume,
    Kind::Caesura,
    Kind::StatusTargetTempo,
    Kind::StatusActualTempo,
    Kind::StatusTempoDifference,
    Kind::AllTracksMuted,
};

// Song titles and flow labels come from the show's files: a control character
// in them must not reach the terminal as one.
std::string Printable(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // Replaces only C0 control bytes and DEL; bytes of 0x80 and above are kept, so UTF-8
        // titles survive.
        if (u < 0x20 || u == 0x7F) {
            c = '?';
        }
    }
    return out;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    // Only spaces are trimmed, so "  12 " becomes "12".
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "BBBBbb" (bar label in four characters, beat in two) as "BarBeat    1  1".
std::string BarBeatLine(const std::string& barBeat)
{
    const std::string bar = Trim(barBeat.substr(0, 4));
    // Splits at the fourth character. The guard avoids calling substr past the end on a short
    // string. For example, "  12 3" gives "BarBeat   12  3".
    const std::string beat = barBeat.size() > 4 ? Trim(barBeat.substr(4)) : std::string();
    char line[64];
    // The fixed buffer truncates any longer output to 63 characters.
    std::snprintf(line, sizeof line, "BarBeat %4s %2s", bar.c_str(), beat.c_str());
    return line;
}

// The names of the tracks that do not start muted, for the line that says why a
// song is silent: "Bass", "Drum Kit", ... and "Piano/Conductor".
std::string NonVocalNames()
{
    std::string names;
    std::size_t left = nonVocalTrackNames.size();
    for (const std::string& name : nonVocalTrackNames) {
        --left;
        // The separator is ", " between names and " or " before the last one. For example, A, B
        // and C become "A", "B" or "C", while a single name gets no separator.
        names += (names.empty() ? "" : left == 0 ? " or " : ", ") + ("\"" + name + "\"");
    }
    return names;
}

std::string Unsigned(int value)
{
    // The value is shown as unsigned, so negative values print as large wrapped numbers.
    return std::to_string(static_cast<unsigned int>(value));
}

} // namespace

NotificationPrinter::NotificationPrinter(std::ostream& out, MessageHandler onMessage)
    : out_(out)
    , onMessage_(std::move(onMessage))
{
    // The id registered below is the kind's int value, so the cast here gets the kind back.
    observer_.SetCallbackFunc(
        [this](int id, int value, const char* text, void*) { OnMessage(static_cast<Kind>(id), value, text); },
        nullptr);
    for (Kind kind : kPrintedKinds) {
        observer_.Register(kind, static_cast<int>(kind));
    }
}

NotificationPrinter::~NotificationPrinter() = default;

std::string NotificationPrinter::FormatLine(Kind kind, int value, const std::string& text)
{
    const std::string shown = Printable(text);
    switch (kind) {
    case Kind::PlaybackStarted:
        return "Started";
    case Kind::PlaybackStopped:
        return "Stopped";
    case Kind::PlaybackPaused:
        return "Paused";
    case Kind::PlaybackFading:
        return "Fading";
    case Kind::StatusFlowControl:
        // An empty label prints as "-" so the value stays in the second field.
        return "FlowControl " + (shown.empty() ? std::string("-") : shown) + " " + std::to_string(value);
    case Kind::Key:
        return "Key " + shown;
    case Kind::Tempo:
        return "Tempo " + shown;
    case Kind::Meter:
        return "Meter " + shown;
    case Kind::Transposition:
        return "Transposition " + std::to_string(value);
    case Kind::TempoScale:
        return "TempoScale " + shown;
    case Kind::BarBeat:
        return BarBeatLine(shown);
    case Kind::Marker:
        return "Marker " + Unsigned(value);
    case Kind::PageNum:
        return "Page " + std::to_string(value);
    case Kind::Playhead:
        return "Playhead " + Unsigned(value);
    case Kind::SongTitle:
        return "SongTitle " + shown;
    case Kind::SongLoaded:
        return "SongLoaded " + shown;
    case Kind::VampOn:
        return "VampOn";
    case Kind::VampOff:
        return "VampOff";
    case Kind::StatusVolume:
        return "Volume " + std::to_string(value);
    case Kind::Caesura:
        return "Caesura " + Unsigned(value);
    case Kind::StatusTargetTempo:
        return "TargetTempo " + std::to_string(value);
    case Kind::StatusActualTempo:
        return "ActualTempo " + std::to_string(value);
    case Kind::StatusTempoDifference:
        return "TempoDifference " + std::to_string(value);
    case Kind::AllTracksMuted:
        return "AllTracksMuted " + shown + " (every track of the song starts muted: a track not named "
            + NonVocalNames() + " is a vocal part, muted until it is unmuted in the mixer)";
    default:
        return {};
    }
}

void NotificationPrinter::OnMessage(Kind kind, int value, const char* text)
{
    // A null text pointer becomes an empty message, both for the line and for the handler.
    const std::string message = text ? text : "";
    {
        std::lock_guard lock(mutex_);
        const bool stopped = kind == Kind::PlaybackStopped;
        const bool transport = stopped || kind == Kind::PlaybackStarted || kind == Kind::PlaybackPaused
            || kind == Kind::PlaybackFading;
        // lastWasStopped_ changes only on transport kinds. So Stopped, BarBeat, Stopped prints
        // Stopped once.
        if (!(stopped && lastWasStopped_)) {
            const std::string line = FormatLine(kind, value, message);
            if (!line.empty()) {
                // A line at a time, also through a pipe: whoever reads it follows the show.
                out_ << line << std::endl;
            }
        }
        if (transport) {
            lastWasStopped_ = stopped;
        }
    }
    // The handler runs after the lock is released, so mutex_ is not held while it executes.
    if (onMessage_) {
        onMessage_(kind, value, message);
    }
}

} // namespace mivo::show_player
