#pragma once

#include <rtmidi/RtMidi.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mivo_midi::detail {

// What RtMidi reports about one of its objects while we try it. Pointed to as
// the object's error callback, it turns a failure RtMidi would only print (a
// JACK client with no server running) into one we can see.
struct RtMidiReports {
    std::string first;

    bool Any() const { return !first.empty(); }
    static void Collect(RtMidiError::Type type, const std::string& text, void* reports);
};

// The MIDI systems RtMidi was built with, in its order of preference (ALSA
// before JACK), without its non-functional dummy.
std::vector<RtMidi::Api> CompiledMidiApis();

// A short name for an RtMidi API ("ALSA", "JACK") for messages.
std::string MidiApiName(RtMidi::Api api);

// RtMidi asked for any API gives up at the first one whose system cannot start
// (ALSA throws where there is no sequencer device), so JACK would never be
// tried. We try each API in turn instead: `attempt` returns true when its API
// served and we stop there. An RtMidiError out of it, or false with a reason,
// is that API's failure and the next one is tried; false without a reason
// passes on quietly (the API works but had nothing for us). `whyNot` collects
// the failures ("ALSA: ...; JACK: ...").
//
// RtMidi (5.0) prints what goes wrong while it builds an object (no ALSA
// sequencer, no JACK server) to std::cerr, before an error callback can be set:
// what it prints during an attempt is taken instead, and is the attempt's reason
// where it has none of its own. Attempts run one at a time.
using MidiApiAttempt = std::function<bool(RtMidi::Api api, std::string& whyNot)>;
std::optional<RtMidi::Api> TryEachMidiApi(
    const std::vector<RtMidi::Api>& apis, const MidiApiAttempt& attempt, std::string& whyNot);
// The same over the compiled APIs, where an API whose system is plainly not
// there fails without being tried: ALSA without its sequencer device, on which
// RtMidi and the ALSA library would only print their failure.
std::optional<RtMidi::Api> TryEachCompiledMidiApi(const MidiApiAttempt& attempt, std::string& whyNot);

} // namespace mivo_midi::detail
