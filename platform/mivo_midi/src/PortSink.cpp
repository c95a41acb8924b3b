#include "PortSink.h"

#include "Diagnostics.h"

#include <rtmidi/RtMidi.h>

namespace mivo_midi::detail {
namespace {

void OnRtMidiError(RtMidiError::Type /*type*/, const std::string& text, void* /*data*/)
{
    ReportOnce("rtmidi-out:" + text, "MIDI port: " + text);
}

} // namespace

std::unique_ptr<PortSink> PortSink::Create(const MidiOutputOptions& options, std::string& whyNot)
{
    std::unique_ptr<PortSink> sink(new PortSink());
    try {
        sink->out_ = std::make_unique<RtMidiOut>(RtMidi::UNSPECIFIED, "Bellwyn2");
        sink->out_->setErrorCallback(&OnRtMidiError, nullptr);
        const unsigned int count = sink->out_->getPortCount();
        int chosen = -1;
        for (unsigned int i = 0; i < count && chosen < 0; ++i) {
            const std::string name = sink->out_->getPortName(i);
            if (options.midiPort.empty() || name.find(options.midiPort) != std::string::npos) {
                chosen = static_cast<int>(i);
                sink->portName_ = name;
            }
        }
        if (chosen >= 0) {
            sink->out_->openPort(static_cast<unsigned int>(chosen), "Bellwyn2 Output");
        } else if (options.midiPort.empty()) {
            sink->out_->openVirtualPort("Bellwyn2");
            sink->portName_ = "Bellwyn2 (virtual port)";
        } else {
            whyNot = "there is no MIDI port named \"" + options.midiPort + "\"";
            return nullptr;
        }
        if (!sink->out_->isPortOpen()) {
            whyNot = "the MIDI port \"" + sink->portName_ + "\" could not be opened";
            return nullptr;
        }
    } catch (const RtMidiError& error) {
        whyNot = "the system has no MIDI: " + error.getMessage();
        return nullptr;
    }
    return sink;
}

PortSink::~PortSink() = default;

void PortSink::Send(const SinkMessage& message)
{
    out_->sendMessage(message.bytes, message.size);
}

std::vector<std::string> PortSink::ListPorts()
{
    std::vector<std::string> names;
    try {
        RtMidiOut out(RtMidi::UNSPECIFIED, "Bellwyn2");
        out.setErrorCallback(&OnRtMidiError, nullptr);
        for (unsigned int i = 0; i < out.getPortCount(); ++i) {
            names.push_back(out.getPortName(i));
        }
    } catch (const RtMidiError& error) {
        ReportOnce(
            "no-midi-ports", "MIDI ports are not available (" + error.getMessage() + "); none are listed");
    }
    return names;
}

} // namespace mivo_midi::detail
