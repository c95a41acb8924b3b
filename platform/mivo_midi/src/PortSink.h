#pragma once

#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/MidiSink.h>

#include <memory>
#include <string>
#include <vector>

class RtMidiOut;

namespace mivo_midi::detail {

// An external MIDI output port through RtMidi (ALSA or JACK). RtMidi has no
// timestamps: the output thread sends each message at its own time.
class PortSink final : public MidiSink {
public:
    // Null, with the reason in `whyNot`, when the system has no MIDI (no ALSA
    // sequencer) or the port cannot be opened.
    // RtMidi's own errors on the open port (a failed send) go to `report`.
    static std::unique_ptr<PortSink> Create(
        const MidiOutputOptions& options, std::string& whyNot, ErrorReport report = {});
    ~PortSink() override;

    void Send(const SinkMessage& message) override;
    std::string GetManufacturer() const override { return "RtMidi"; }
    std::string GetSubType() const override { return portName_; }

    // Names of the MIDI output ports; empty without MIDI, which is said to
    // `report` (once in the life of the process).
    static std::vector<std::string> ListPorts(const ErrorReport& report = {});

private:
    PortSink() = default;
    static void OnRtMidiError(int type, const std::string& text, void* sink);

    std::unique_ptr<RtMidiOut> out_;
    std::string portName_;
};

} // namespace mivo_midi::detail
