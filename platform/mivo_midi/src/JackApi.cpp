/*
 * Implements JackApi over libjack when built with MIVO_HAVE_JACK; otherwise there is no
 * implementation and System returns null. The opaque JackClient and JackPort pointers are
 * libjack's client and port pointers cast back and forth. Port listing copies libjack's name array
 * into strings and then frees it. Activation checks whether libjack turned on locking of later
 * mappings and undoes it if so. Every caller of System shares one function-local LibJack instance.
 */
#include "JackApi.h"

#ifdef MIVO_HAVE_JACK
#include <jack/jack.h>
#include <jack/midiport.h>

#include <sys/mman.h>
#include <unistd.h>
#endif

namespace mivo_midi::detail {

#ifdef MIVO_HAVE_JACK

namespace {

// JackClient is never defined: its pointers are libjack clients under another type.
jack_client_t* Raw(JackClient* client)
{
    return reinterpret_cast<jack_client_t*>(client);
}

// Whether memory mapped from now on is locked as it is mapped (mlockall with
// MCL_FUTURE): a fresh page is then in memory before anyone touched it.
bool NewMemoryLocked()
{
    // One anonymous page that is never touched: mincore finds it resident only when the mapping
    // alone brought it in, as MCL_FUTURE does.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* fresh = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh == MAP_FAILED) {
        return false;
    }
    unsigned char resident = 0;
    // Bit 0 of mincore's entry marks the page as resident; a failed mincore counts as not locked.
    const bool locked = mincore(fresh, page, &resident) == 0 && (resident & 1) != 0;
    munmap(fresh, page);
    return locked;
}

// The header's status constants must equal libjack's bits, so OpenClient can pass the raw status
// through unchanged.
static_assert(JackApi::kFailure == JackFailure && JackApi::kServerFailed == JackServerFailed
    && JackApi::kServerError == JackServerError);

jack_port_t* Raw(JackPort* port)
{
    return reinterpret_cast<jack_port_t*>(port);
}

class LibJack final : public JackApi {
public:
    JackClient* OpenClient(const char* name, unsigned& status) override
    {
        jack_status_t said {};
        // JackNoStartServer: only a server that is already running is used, never one started for
        // this call.
        jack_client_t* client = jack_client_open(name, JackNoStartServer, &said);
        status = static_cast<unsigned>(said);
        return reinterpret_cast<JackClient*>(client);
    }

    void CloseClient(JackClient* client) override { jack_client_close(Raw(client)); }

    std::vector<std::string> MidiInputs(JackClient* client) override
    {
        return MidiPorts(client, JackPortIsInput);
    }

    std::vector<std::string> MidiOutputs(JackClient* client) override
    {
        return MidiPorts(client, JackPortIsOutput);
    }

    JackPort* RegisterMidiOutput(JackClient* client, const char* name) override
    {
        return reinterpret_cast<JackPort*>(
            jack_port_register(Raw(client), name, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0));
    }

    JackPort* RegisterMidiInput(JackClient* client, const char* name) override
    {
        return reinterpret_cast<JackPort*>(
            jack_port_register(Raw(client), name, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0));
    }

    std::string PortName(JackPort* port) override { return jack_port_name(Raw(port)); }

    bool Connect(JackClient* client, const std::string& from, const std::string& to) override
    {
        return jack_connect(Raw(client), from.c_str(), to.c_str()) == 0;
    }

    bool SetCallbacks(JackClient* client, ProcessCallback process, ShutdownCallback shutdown,
        XrunCallback xrun, void* arg) override
    {
        // The process callback is set first and the xrun callback only when one is given; on
        // failure the shutdown callback is never registered.
        if (jack_set_process_callback(Raw(client), process, arg) != 0
            || (xrun != nullptr && jack_set_xrun_callback(Raw(client), xrun, arg) != 0)) {
            return false;
        }
        jack_on_shutdown(Raw(client), shutdown, arg);
        return true;
    }

    bool Activate(JackClient* client) override
    {
        // Checked before activation, so a lock that was already on is kept; only one turned on by
        // activation is undone.
        const bool lockedBefore = NewMemoryLocked();
        const bool activated = jack_activate(Raw(client)) == 0;
        // JACK 1 locks all of the process's memory, and all it maps later,
        // when it starts a client of a real-time server: Qt's QML engine
        // cannot give locked memory back, and the program ended with SIGSEGV
        // at its quit. What the cycles use stays in memory by their use each
        // cycle: the lock is undone. (JACK 2 locks only its shared memory,
        // and nothing that is mapped later: that is left as it is.)
        if (!lockedBefore && NewMemoryLocked()) {
            munlockall();
        }
        return activated;
    }

    void Deactivate(JackClient* client) override { jack_deactivate(Raw(client)); }

    void StopXrunReports(JackClient* client) override
    {
        jack_set_xrun_callback(Raw(client), nullptr, nullptr);
    }

    std::chrono::nanoseconds CycleLength(JackClient* client) override
    {
        const jack_nframes_t rate = jack_get_sample_rate(Raw(client));
        const jack_nframes_t frames = jack_get_buffer_size(Raw(client));
        if (rate == 0) {
            // A server reporting a zero rate gets an assumed 20 ms cycle instead of a division by
            // zero.
            return std::chrono::milliseconds(20);
        }
        // Widened to 64 bits before the multiplication so it cannot overflow; for example, 256
        // frames at 48000 Hz give 5333333 ns.
        return std::chrono::nanoseconds(std::int64_t { frames } * 1'000'000'000 / rate);
    }

    void* MidiBuffer(JackPort* port, std::uint32_t frames) override
    {
        return jack_port_get_buffer(Raw(port), frames);
    }

    void ClearMidiBuffer(void* buffer) override { jack_midi_clear_buffer(buffer); }

    bool WriteMidi(void* buffer, std::uint32_t frame, const std::uint8_t* bytes, std::size_t size) override
    {
        return jack_midi_event_write(buffer, frame, bytes, size) == 0;
    }

    std::uint32_t MidiEventCount(void* buffer) override { return jack_midi_get_event_count(buffer); }

    bool ReadMidi(void* buffer, std::uint32_t index, const std::uint8_t*& bytes, std::size_t& size) override
    {
        jack_midi_event_t event {};
        // The bytes handed back point into the cycle's port buffer, so they are valid only within
        // this process callback.
        if (jack_midi_event_get(&event, buffer, index) != 0) {
            return false;
        }
        bytes = event.buffer;
        size = event.size;
        return true;
    }

private:
    static std::vector<std::string> MidiPorts(JackClient* client, unsigned long flags)
    {
        std::vector<std::string> names;
        const char** ports = jack_get_ports(Raw(client), nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
        // jack_get_ports may return null when nothing matches; the loop then adds nothing.
        for (std::size_t i = 0; ports && ports[i]; ++i) {
            names.emplace_back(ports[i]);
        }
        jack_free(static_cast<void*>(ports));
        return names;
    }
};

} // namespace

JackApi* JackApi::System()
{
    // Built on the first call and shared by all later ones.
    static LibJack jack;
    return &jack;
}

#else

JackApi* JackApi::System()
{
    // Without JACK, callers must check for null.
    return nullptr;
}

#endif

} // namespace mivo_midi::detail
