#pragma once

#include <mivo_midi/ErrorCallbackSlot.h>
#include <mivo_midi/MidiEndPoint.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RtMidiIn;

namespace mivo_midi {

// Messages from one MIDI input port (RtMidi). The callback runs on RtMidi's input
// thread; InjectMessage hands a message in as if it came from the port (tests,
// and other sources of remote commands). Where the machine has no MIDI system the
// source list is empty and Open fails, each said to the error callback.
class MidiInput {
public:
    using MessageCallback = std::function<void(const std::vector<unsigned char>& message)>;
    // One sentence about an error of the input (as RtMidi's error callback). It
    // runs on the thread that met the error: the caller of Open, or RtMidi's
    // input thread. Without one, standard error.
    using ErrorCallback = ErrorCallbackSlot::Callback;

    MidiInput();
    ~MidiInput();
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;

    // The machine's MIDI input ports in the system's order. Where there is no MIDI
    // system, that goes to `onError` (once in the life of the process).
    static std::vector<MidiEndPoint> GetSources(const ErrorCallback& onError = {});

    // Opens the source with that index in GetSources' list (closing any other);
    // false when it cannot be opened.
    bool Open(int sourceIndex);
    void Close();
    bool IsOpen() const;
    // The index of the open source, -1 when none is open.
    int GetOpenIndex() const;

    void SetMessageCallback(MessageCallback callback);
    void SetErrorCallback(ErrorCallback callback);
    void InjectMessage(const std::vector<unsigned char>& message);

private:
    static void OnRtMidiMessage(double timeStamp, std::vector<unsigned char>* message, void* userData);
    static void OnRtMidiError(int type, const std::string& text, void* userData);
    void Deliver(const std::vector<unsigned char>& message);

    mutable std::mutex mutex_;
    std::unique_ptr<RtMidiIn> in_;
    int openIndex_ = -1;
    std::mutex callbackMutex_;
    MessageCallback callback_;
    ErrorCallbackSlot errors_ { "mivo_midi" };
};

} // namespace mivo_midi
