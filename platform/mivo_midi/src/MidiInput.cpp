#include <mivo_midi/MidiInput.h>

#include "Diagnostics.h"
#include "RtMidiApis.h"

#include <rtmidi/RtMidi.h>

namespace mivo_midi {

MidiInput::MidiInput() = default;

MidiInput::~MidiInput()
{
    Close();
}

std::vector<MidiEndPoint> MidiInput::GetSources(const ErrorCallback& onError)
{
    // The ports of the first MIDI system that runs, as Open counts them.
    std::vector<MidiEndPoint> sources;
    bool anySystem = false;
    std::string whyNot;
    detail::TryEachCompiledMidiApi(
        [&](RtMidi::Api api, std::string& reason) {
            RtMidiIn in(api, "Bellwyn2");
            detail::RtMidiReports reports;
            in.setErrorCallback(&detail::RtMidiReports::Collect, &reports);
            const unsigned int count = in.getPortCount();
            std::vector<std::string> names;
            for (unsigned int i = 0; i < count && !reports.Any(); ++i) {
                names.push_back(in.getPortName(i));
            }
            if (reports.Any()) {
                reason = reports.first;
                return false;
            }
            anySystem = true;
            for (const std::string& name : names) {
                sources.emplace_back(static_cast<int>(sources.size()), name);
            }
            return true;
        },
        whyNot);
    if (!anySystem && detail::FirstTime("no-midi-in")) {
        detail::Report(onError, "MIDI input is not available (" + whyNot + "); no sources are listed");
    }
    return sources;
}

bool MidiInput::Open(int sourceIndex)
{
    Close();
    if (sourceIndex < 0) {
        return false;
    }
    std::unique_ptr<RtMidiIn> opened;
    bool anySystem = false;
    std::string openFailure;
    std::string whyNot;
    detail::TryEachCompiledMidiApi(
        [&](RtMidi::Api api, std::string& reason) {
            auto in = std::make_unique<RtMidiIn>(api, "Bellwyn2");
            detail::RtMidiReports reports;
            in->setErrorCallback(&detail::RtMidiReports::Collect, &reports);
            const unsigned int count = in->getPortCount();
            if (reports.Any()) {
                reason = reports.first;
                return false;
            }
            anySystem = true;
            if (static_cast<unsigned int>(sourceIndex) >= count) {
                return true; // the system that lists the sources has no such one
            }
            // Timing clock and active sensing would wake us many times a second for nothing.
            in->ignoreTypes(true, true, true);
            in->setCallback(&MidiInput::OnRtMidiMessage, this);
            in->openPort(static_cast<unsigned int>(sourceIndex), "Bellwyn2 Input");
            if (reports.Any()) {
                openFailure = reports.first;
                return true;
            }
            in->setErrorCallback([](RtMidiError::Type type, const std::string& text,
                                     void* self) { OnRtMidiError(type, text, self); },
                this);
            opened = std::move(in);
            return true;
        },
        whyNot);
    if (!opened) {
        if (!anySystem) {
            errors_.Report("MIDI input is not available (" + whyNot + ")");
        } else if (openFailure.empty()) {
            errors_.Report("there is no MIDI source with index " + std::to_string(sourceIndex));
        } else {
            errors_.Report(
                "the MIDI source " + std::to_string(sourceIndex) + " cannot be opened (" + openFailure + ")");
        }
        return false;
    }
    std::lock_guard lock(mutex_);
    in_ = std::move(opened);
    openIndex_ = sourceIndex;
    return true;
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

void MidiInput::SetErrorCallback(ErrorCallback callback)
{
    errors_.Set(std::move(callback));
}

void MidiInput::OnRtMidiError(int type, const std::string& text, void* userData)
{
    if (type != RtMidiError::DEBUG_WARNING && userData) {
        static_cast<MidiInput*>(userData)->errors_.Report("MIDI input: " + text);
    }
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
