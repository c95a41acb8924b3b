#include "JackMidiPort.h"

#ifdef MIVO_HAVE_JACK
#include <jack/jack.h>
#include <jack/midiport.h>
#endif

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace mivo_midi::detail {

bool JackMidiPort::Available()
{
#ifdef MIVO_HAVE_JACK
    return true;
#else
    return false;
#endif
}

#ifdef MIVO_HAVE_JACK

namespace {

// The JACK MIDI inputs there are, in the server's order, as RtMidi lists them.
std::vector<std::string> MidiInputs(jack_client_t* client)
{
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    for (std::size_t i = 0; ports && ports[i]; ++i) {
        names.emplace_back(ports[i]);
    }
    jack_free(static_cast<void*>(ports));
    return names;
}

// A busy server now and then turns a client away: it gives up waiting for the
// client's answer while it opens or starts it, or a client of the same name
// that is closing takes the new one's socket with it. That is tried again, a
// little later each time (in all up to 1.5 s).
constexpr int kTries = 5;
constexpr auto kFirstPause = std::chrono::milliseconds(100);

void PauseBeforeTry(int attempt)
{
    std::this_thread::sleep_for(kFirstPause * (1 << (attempt - 1)));
}

// A client of ours on the running server (never one started for us); null
// with the reason when there is none, `noServer` when no server runs.
jack_client_t* OpenClient(std::string& whyNot, bool& noServer)
{
    jack_status_t status {};
    jack_client_t* client = jack_client_open("Bellwyn2", JackNoStartServer, &status);
    if (!client) {
        noServer = (status & JackServerFailed) != 0;
        whyNot = noServer ? "the JACK server is not running"
                          : "no JACK client (status " + std::to_string(static_cast<int>(status)) + ")";
    }
    return client;
}

} // namespace

std::optional<std::vector<std::string>> JackMidiPort::ListInputs(std::string& whyNot)
{
    for (int attempt = 1;; ++attempt) {
        bool noServer = false;
        if (jack_client_t* client = OpenClient(whyNot, noServer)) {
            std::vector<std::string> names = MidiInputs(client);
            jack_client_close(client);
            return names;
        }
        if (noServer || attempt == kTries) {
            return std::nullopt;
        }
        PauseBeforeTry(attempt);
    }
}

std::unique_ptr<JackMidiPort> JackMidiPort::Open(
    const std::string& wanted, std::string& name, bool& portMissing, std::string& whyNot)
{
    for (int attempt = 1;; ++attempt) {
        bool noServer = false;
        auto port = OpenOnce(wanted, name, portMissing, whyNot, noServer);
        if (port || portMissing || noServer || attempt == kTries) {
            return port;
        }
        PauseBeforeTry(attempt);
    }
}

std::unique_ptr<JackMidiPort> JackMidiPort::OpenOnce(
    const std::string& wanted, std::string& name, bool& portMissing, std::string& whyNot, bool& noServer)
{
    std::unique_ptr<JackMidiPort> port(new JackMidiPort());
    port->client_ = OpenClient(whyNot, noServer);
    if (!port->client_) {
        return nullptr;
    }
    std::string target;
    for (const std::string& input : MidiInputs(port->client_)) {
        if (wanted.empty() || input.find(wanted) != std::string::npos) {
            target = input;
            break;
        }
    }
    if (target.empty() && !wanted.empty()) {
        portMissing = true;
        return nullptr;
    }
    port->port_ = jack_port_register(port->client_, target.empty() ? "Bellwyn2" : "Bellwyn2 Output",
        JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!port->port_) {
        whyNot = "the JACK MIDI port cannot be made";
        return nullptr;
    }
    if (jack_set_process_callback(port->client_, &JackMidiPort::Process, port.get()) != 0
        || jack_activate(port->client_) != 0) {
        whyNot = "the JACK client cannot be started";
        return nullptr;
    }
    if (!target.empty() && jack_connect(port->client_, jack_port_name(port->port_), target.c_str()) != 0) {
        whyNot = "the JACK MIDI port cannot be connected to \"" + target + "\"";
        return nullptr;
    }
    name = target.empty() ? "Bellwyn2 (virtual port)" : target;
    return port;
}

JackMidiPort::~JackMidiPort()
{
    if (client_) {
        // Returns once no process cycle of ours runs or will run: only then may
        // the ring it reads go.
        jack_deactivate(client_);
        jack_client_close(client_);
    }
}

bool JackMidiPort::Write(const std::uint8_t* bytes, std::uint8_t size)
{
    Message message {};
    std::memcpy(message.bytes, bytes, size < sizeof message.bytes ? size : sizeof message.bytes);
    message.size = size;
    return messages_.Push(message);
}

int JackMidiPort::Process(jack_nframes_t frames, void* self)
{
    auto& port = *static_cast<JackMidiPort*>(self);
    void* buffer = jack_port_get_buffer(port.port_, frames);
    jack_midi_clear_buffer(buffer);
    // At the cycle's first frame, in order; what does not fit waits for the next cycle.
    while (port.holding_ || port.messages_.Pop(port.held_)) {
        if (jack_midi_event_write(buffer, 0, port.held_.bytes, port.held_.size) != 0) {
            port.holding_ = true;
            break;
        }
        port.holding_ = false;
    }
    return 0;
}

#else

std::unique_ptr<JackMidiPort> JackMidiPort::Open(const std::string&, std::string&, bool&, std::string& whyNot)
{
    whyNot = "built without JACK";
    return nullptr;
}

std::optional<std::vector<std::string>> JackMidiPort::ListInputs(std::string& whyNot)
{
    whyNot = "built without JACK";
    return std::nullopt;
}

JackMidiPort::~JackMidiPort() = default;

bool JackMidiPort::Write(const std::uint8_t*, std::uint8_t)
{
    return false;
}

#endif

} // namespace mivo_midi::detail
