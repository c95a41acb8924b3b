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

namespace detail {
class JackMidiSource;
class JackServer;
} // namespace detail

// Messages from one MIDI input port (RtMidi for ALSA; a JACK client of our own
// for JACK). The callback runs on the input's own thread; InjectMessage hands a
// message in as if it came from the port (tests, and other sources of remote
// commands). Where the machine has no MIDI system the source list is empty and
// Open fails, each said to the error callback. A JACK server that does not
// answer is waited for no longer than JackServer's bound (listing, opening,
// closing), and said once while it stays silent.
class MidiInput {
public:
    using MessageCallback = std::function<void(const std::vector<unsigned char>& message)>;
    // One sentence about an error of the input (as RtMidi's error callback). It
    // runs on the thread that met the error: the caller of Open, or RtMidi's
    // input thread. Without one, standard error.
    using ErrorCallback = ErrorCallbackSlot::Callback;
    // The open source went away by itself (its JACK server quit); the error
    // callback has said so. Runs once, on the input's own thread.
    using ClosedCallback = std::function<void()>;

    MidiInput();
    // The MIDI outputs of the given JACK server alone are its sources (a test's own).
    explicit MidiInput(detail::JackServer& jack);
    ~MidiInput();
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;

    // The machine's MIDI input ports in the system's order. Where there is no MIDI
    // system, that goes to `onError` (once in the life of the process).
    static std::vector<MidiEndPoint> GetSources(const ErrorCallback& onError = {});
    // The sources Open counts: the machine's, or its JACK server's. Any thread.
    std::vector<MidiEndPoint> Sources(const ErrorCallback& onError = {}) const;

    // Opens the source with that index in GetSources' list (closing any other);
    // false when it cannot be opened.
    bool Open(int sourceIndex);
    // No callback runs once it has returned. Not from the input's own thread.
    void Close();
    // False also once the source went away by itself.
    bool IsOpen() const;
    // The index of the open source, -1 when none is open.
    int GetOpenIndex() const;

    void SetMessageCallback(MessageCallback callback);
    void SetErrorCallback(ErrorCallback callback);
    void SetClosedCallback(ClosedCallback callback);
    void InjectMessage(const std::vector<unsigned char>& message);

private:
    static void OnRtMidiMessage(double timeStamp, std::vector<unsigned char>* message, void* userData);
    static void OnRtMidiError(int type, const std::string& text, void* userData);
    void Deliver(const std::vector<unsigned char>& message);
    // The JACK source's own thread, once its server went away.
    void OnJackSourceGone();
    // True when the server lists the sources (opened or not: `openFailure` says).
    bool OpenOnJack(detail::JackServer& jack, int sourceIndex, std::string& reason, std::string& openFailure);

    // Null for the machine's MIDI systems.
    detail::JackServer* jackOnly_ = nullptr;
    mutable std::mutex mutex_;
    std::unique_ptr<RtMidiIn> in_;
    std::shared_ptr<detail::JackMidiSource> jackIn_;
    std::string jackName_;
    int openIndex_ = -1;
    std::mutex callbackMutex_;
    MessageCallback callback_;
    ClosedCallback closed_;
    ErrorCallbackSlot errors_ { "mivo_midi" };
};

} // namespace mivo_midi
