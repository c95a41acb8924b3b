#pragma once

#include "JackApi.h"
#include "JackServer.h"
#include "OwnJackClient.h"
#include "ShortMessage.h"
#include "SpscRing.h"
#include "Wakeup.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace mivo_midi::detail {

// A MIDI input port of a JACK client of our own, connected to one JACK MIDI
// output (a source, such as a sequencer's "Seq:out"), in place of RtMidi's JACK
// input: that one hands each message to its listener on the server's real-time
// thread, and never hears of a server that goes away, so a source whose server
// quit looked open for good. Here the cycles put what arrives into a ring, and
// a thread of the source's own hands it on and says when the server went away.
// As RtMidi's input was set to: system exclusive, timing clock, time code and
// active sensing are not passed on.
class JackMidiSource final : public OwnJackClient {
public:
    // On the source's own thread, one at a time.
    using MessageCallback = std::function<void(const std::vector<unsigned char>& message)>;
    // Once, on the source's own thread, after the server went away.
    using GoneCallback = std::function<void()>;

    // Closes the source (see Close) as it goes.
    struct Release {
        void operator()(JackMidiSource* source) const;
    };
    using Handle = std::unique_ptr<JackMidiSource, Release>;

    struct Failure {
        std::string whyNot; // JackServer::IsNoAnswer when the server did not answer
        bool noServer = false; // no server was seen: JACK is not there for this call
        bool noSuchSource = false; // the server has no source of that index
    };

    // The JACK MIDI outputs there are, in the order Open counts them; none when
    // the server is not running or does not answer (`whyNot` says why).
    static std::optional<std::vector<std::string>> List(JackServer& server, std::string& whyNot);
    // Listens to source `index` of List's, whose name goes to `name`; nothing
    // is handed on before Listen. Null when it cannot (`failure` says why).
    static Handle Open(JackServer& server, int index, MessageCallback onMessage, GoneCallback onGone,
        std::string& name, Failure& failure);

    // Starts handing on what arrives (and the server's loss).
    void Listen();
    // No callback runs once it has begun; then the client is closed, waiting
    // for the server no longer than its bound. False when it did not answer:
    // the client is left to the server's thread. Once only.
    bool Close();

private:
    struct Opened;
    JackMidiSource(JackServer& server, MessageCallback onMessage, GoneCallback onGone);
    ~JackMidiSource() override = default;
    static Handle OpenOnce(JackServer& server, int index, const MessageCallback& onMessage,
        const GoneCallback& onGone, std::string& name, Failure& failure);
    // The server's thread: opens the client and its port, starts it and connects the source to it.
    bool Start(int index, Opened& opened);
    static int Process(std::uint32_t frames, void* self);
    static void OnShutdown(void* self);
    void DelivererMain();

    MessageCallback onMessage_;
    GoneCallback onGone_;
    JackPort* port_ = nullptr;
    bool closed_ = false;
    bool answered_ = true;
    SpscRing<ShortMessage, 1024> messages_;
    Wakeup wake_;
    std::atomic<bool> quit_ { false };
    std::thread deliverer_;
};

} // namespace mivo_midi::detail
