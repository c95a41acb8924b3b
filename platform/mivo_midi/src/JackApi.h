#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mivo_midi::detail {

// Opaque stand-ins for libjack's client and port.
struct JackClient;
struct JackPort;

// The JACK calls JackMidiPort and JackMidiSource make, and no more, so that
// their cycles, closes and a server that goes away or does not answer can be
// driven without a server. `System` is libjack; tests put a fake in its place.
// The calls that may wait on the server are made through JackServer.
class JackApi {
public:
    // As libjack calls them: the process callback on the server's real-time
    // thread, the shutdown callback when the server goes away, the xrun callback
    // (on a thread of libjack's) when the server reports a cycle some client
    // had not finished in time, whose output is lost.
    using ProcessCallback = int (*)(std::uint32_t frames, void* arg);
    using ShutdownCallback = void (*)(void* arg);
    using XrunCallback = int (*)(void* arg);

    // libjack, or null when the library was built without JACK.
    static JackApi* System();

    virtual ~JackApi() = default;

    // libjack's jack_status_t bits, as jack_client_open sets them.
    static constexpr unsigned kFailure = 0x01;
    static constexpr unsigned kServerFailed = 0x10;
    static constexpr unsigned kServerError = 0x20;

    // A client on the running server (never one started for us); null when
    // none opens, with libjack's status bits in `status`.
    virtual JackClient* OpenClient(const char* name, unsigned& status) = 0;
    // Deactivates the client when it is active; no callback of it runs
    // afterwards. JACK 2 frees a client whose server went away at the next open
    // of any client: such a client is never closed (see OwnJackClient).
    virtual void CloseClient(JackClient* client) = 0;
    // The JACK MIDI inputs there are, in the server's order.
    virtual std::vector<std::string> MidiInputs(JackClient* client) = 0;
    // The JACK MIDI outputs there are (the sources one can listen to), in the server's order.
    virtual std::vector<std::string> MidiOutputs(JackClient* client) = 0;
    virtual JackPort* RegisterMidiOutput(JackClient* client, const char* name) = 0;
    virtual JackPort* RegisterMidiInput(JackClient* client, const char* name) = 0;
    virtual std::string PortName(JackPort* port) = 0;
    virtual bool Connect(JackClient* client, const std::string& from, const std::string& to) = 0;
    // `xrun` may be null.
    virtual bool SetCallbacks(
        JackClient* client, ProcessCallback process, ShutdownCallback shutdown, XrunCallback xrun, void* arg)
        = 0;
    virtual bool Activate(JackClient* client) = 0;
    virtual void Deactivate(JackClient* client) = 0;
    // After Deactivate: the server sends the client no more xrun reports, so
    // that none is on its way while the client closes (once, under load, the
    // server failed such a report to a closing client and libjack's close then
    // waited for good).
    virtual void StopXrunReports(JackClient* client) = 0;
    // How long one cycle of the server is meant to take.
    virtual std::chrono::nanoseconds CycleLength(JackClient* client) = 0;

    // Process callback only: never block, lock or allocate.
    virtual void* MidiBuffer(JackPort* port, std::uint32_t frames) = 0;
    virtual void ClearMidiBuffer(void* buffer) = 0;
    // False when the cycle's buffer has no room left for the message.
    virtual bool WriteMidi(void* buffer, std::uint32_t frame, const std::uint8_t* bytes, std::size_t size)
        = 0;
    // The events an input's buffer holds this cycle, and event `index` of them
    // (false when it cannot be read).
    virtual std::uint32_t MidiEventCount(void* buffer) = 0;
    virtual bool ReadMidi(void* buffer, std::uint32_t index, const std::uint8_t*& bytes, std::size_t& size)
        = 0;
};

} // namespace mivo_midi::detail
