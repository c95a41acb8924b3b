#pragma once

#include "SpscRing.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef MIVO_HAVE_JACK
#include <jack/types.h>
#endif

namespace mivo_midi::detail {

// A MIDI output port of a JACK client of our own, used in place of RtMidi's JACK
// output (which also leaks a ring for each client it fails to open, as a busy
// server now and then refuses one): RtMidi (5.0) frees the ring its process callback reads before it
// closes its client, so a cycle still running when the port is closed reads
// freed memory (a crash on the way out, most often at small JACK periods). Here
// the client is closed first (which deactivates it and waits for a cycle that
// runs), then the ring goes.
//
// Messages go out at the start of the next process cycle, as RtMidi's do.
class JackMidiPort {
public:
    // True when the library was built with JACK; without it JACK ports go
    // through RtMidi.
    static bool Available();

    // A client named as RtMidi names ours, with an output port connected to the
    // first JACK MIDI input whose name contains `wanted` (the first one when
    // `wanted` is empty; a port of its own for others to connect where there is
    // none and nothing is wanted). `name` is the port played to. Null when the
    // JACK server is not running or the port cannot be had (`whyNot` says why),
    // or when no input is named `wanted` (`portMissing`, `whyNot` empty).
    static std::unique_ptr<JackMidiPort> Open(
        const std::string& wanted, std::string& name, bool& portMissing, std::string& whyNot);
    // The names of the JACK MIDI inputs a port can play to, in the order Open
    // takes them; none when the JACK server is not running (`whyNot` says why).
    static std::optional<std::vector<std::string>> ListInputs(std::string& whyNot);

    ~JackMidiPort();
    JackMidiPort(const JackMidiPort&) = delete;
    JackMidiPort& operator=(const JackMidiPort&) = delete;

    // One thread writes: hands a message to the next cycle. Never blocks or
    // allocates; false (and the message dropped) when the ring is full.
    bool Write(const std::uint8_t* bytes, std::uint8_t size);

private:
    struct Message {
        std::uint8_t bytes[3];
        std::uint8_t size;
    };

    JackMidiPort() = default;
#ifdef MIVO_HAVE_JACK
    static std::unique_ptr<JackMidiPort> OpenOnce(
        const std::string& wanted, std::string& name, bool& portMissing, std::string& whyNot, bool& noServer);
    static int Process(jack_nframes_t frames, void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    // Process thread only: the message the last cycle had no room for.
    Message held_ {};
    bool holding_ = false;
#endif
    SpscRing<Message, 8192> messages_;
};

} // namespace mivo_midi::detail
