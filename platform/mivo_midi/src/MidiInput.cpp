#include <mivo_midi/MidiInput.h>

#include "Diagnostics.h"

#include <rtmidi/RtMidi.h>

namespace mivo_midi {
namespace {

void OnRtMidiInError(RtMidiError::Type /*type*/, const std::string& text, void* /*data*/)
{
    detail::ReportOnce("rtmidi-in:" + text, "MIDI input: " + text);
}

} // namespace

MidiInput::MidiInput() = default;

MidiInput::~MidiInput()
{
    Close();
}

std::vector<MidiEndPoint> MidiInput::GetSources()
{
    std::vector<MidiEndPoint> sources;
    try {
        RtMidiIn in(RtMidi::UNSPECIFIED, "Bellwyn2");
        in.setErrorCallback(&OnRtMidiInError, nullptr);
        const unsigned int count = in.getPortCount();
        for (unsigned int i = 0; i < count; ++i) {
            sources.emplace_back(static_cast<int>(i), in.getPortName(i));
        }
    } catch (const RtMidiError& error) {
        detail::ReportOnce(
            "no-midi-in", "MIDI input is not available (" + error.getMessage() + "); no sources are listed");
    }
    return sources;
}

bool MidiInput::Open(int sourceIndex)
{
    Close();
    if (sourceIndex < 0) {
        return false;
    }
    try {
        auto in = std::make_unique<RtMidiIn>(RtMidi::UNSPECIFIED, "Bellwyn2");
        in->setErrorCallback(&OnRtMidiInError, nullptr);
        if (static_cast<unsigned int>(sourceIndex) >= in->getPortCount()) {
            detail::ReportError("there is no MIDI source with index " + std::to_string(sourceIndex));
            return false;
        }
        // Timing clock and active sensing would wake us many times a second for nothing.
        in->ignoreTypes(true, true, true);
        in->setCallback(&MidiInput::OnRtMidiMessage, this);
        in->openPort(static_cast<unsigned int>(sourceIndex), "Bellwyn2 Input");
        if (!in->isPortOpen()) {
            return false;
        }
        std::lock_guard lock(mutex_);
        in_ = std::move(in);
        openIndex_ = sourceIndex;
        return true;
    } catch (const RtMidiError& error) {
        detail::ReportOnce("no-midi-in", "MIDI input is not available (" + error.getMessage() + ")");
        return false;
    }
}

void MidiInput::Close()
{
    std::unique_ptr<RtMidiIn> in;
    {
        std::lock_guard lock(mutex_);
        in = std::move(in_);
        openIndex_ = -1;
    }
    if (in) {
        // Joins RtMidi's input thread: no callback runs after this.
        in->closePort();
    }
}

bool MidiInput::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return in_ != nullptr;
}

int MidiInput::GetOpenIndex() const
{
    std::lock_guard lock(mutex_);
    return openIndex_;
}

void MidiInput::SetMessageCallback(MessageCallback callback)
{
    std::lock_guard lock(callbackMutex_);
    callback_ = std::move(callback);
}

void MidiInput::InjectMessage(const std::vector<unsigned char>& message)
{
    Deliver(message);
}

void MidiInput::OnRtMidiMessage(double /*timeStamp*/, std::vector<unsigned char>* message, void* userData)
{
    if (message && userData) {
        static_cast<MidiInput*>(userData)->Deliver(*message);
    }
}

void MidiInput::Deliver(const std::vector<unsigned char>& message)
{
    MessageCallback callback;
    {
        std::lock_guard lock(callbackMutex_);
        callback = callback_;
    }
    if (callback && !message.empty()) {
        callback(message);
    }
}

} // namespace mivo_midi
