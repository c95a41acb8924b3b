#include "RtMidiApis.h"

namespace mivo_midi::detail {

void RtMidiReports::Collect(RtMidiError::Type type, const std::string& text, void* reports)
{
    auto* self = static_cast<RtMidiReports*>(reports);
    // Debug chatter says nothing about whether the system works.
    if (self && self->first.empty() && type != RtMidiError::DEBUG_WARNING) {
        self->first = text.empty() ? std::string("an unnamed MIDI error") : text;
    }
}

std::vector<RtMidi::Api> CompiledMidiApis()
{
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    std::vector<RtMidi::Api> apis;
    for (RtMidi::Api api : compiled) {
        if (api != RtMidi::RTMIDI_DUMMY && api != RtMidi::UNSPECIFIED) {
            apis.push_back(api);
        }
    }
    return apis;
}

std::string MidiApiName(RtMidi::Api api)
{
    switch (api) {
    case RtMidi::LINUX_ALSA:
        return "ALSA";
    case RtMidi::UNIX_JACK:
        return "JACK";
    default:
        return RtMidi::getApiDisplayName(api);
    }
}

std::optional<RtMidi::Api> TryEachMidiApi(
    const std::vector<RtMidi::Api>& apis, const MidiApiAttempt& attempt, std::string& whyNot)
{
    whyNot.clear();
    for (RtMidi::Api api : apis) {
        std::string reason;
        try {
            if (attempt(api, reason)) {
                return api;
            }
        } catch (const RtMidiError& error) {
            reason = error.getMessage();
        }
        if (!reason.empty()) {
            whyNot += (whyNot.empty() ? "" : "; ") + MidiApiName(api) + ": " + reason;
        }
    }
    if (apis.empty()) {
        whyNot = "RtMidi was built without a MIDI system";
    }
    return std::nullopt;
}

} // namespace mivo_midi::detail
