#pragma once

#include "JackApi.h"
#include "JackServer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mivo_midi::detail {

// A JACK client of our own (an output port, a MIDI source) as the server's
// thread opens and closes it. Its callbacks point at it, so it lives until its
// client is closed: where the server did not answer, what was opened is left
// to the server's thread, which closes it and only then frees it, once the
// server answers again.
//
// A client whose server went away is never handed to libjack again, not even
// to be closed: JACK 2 frees it at the first open of any client after the
// loss (a listing's, the next port's), so a close after that reads freed
// memory. No callback of it runs once its server has gone (JACK 1 ends the
// client's thread, JACK 2's waits for a cycle that never comes), so it is
// left to libjack as it is, which frees it then (JACK 2) or never (JACK 1).
class OwnJackClient {
public:
    OwnJackClient(const OwnJackClient&) = delete;
    OwnJackClient& operator=(const OwnJackClient&) = delete;

    // True once the server has gone away.
    bool ServerGone() const { return serverGone_.load(std::memory_order_acquire); }

protected:
    explicit OwnJackClient(JackServer& server)
        : jack_(server.Api())
        , server_(server)
    {
    }
    virtual ~OwnJackClient() = default;

    // Makes a client with `make` and starts it with `start` on the server's
    // thread; `Opened` holds the one started (`made`, null where it failed and
    // was closed again) and why not. Nothing when the server did not answer:
    // the call, left to end by itself, closes and frees what it made.
    template <class Client, class Opened>
    static std::optional<Opened> AskToOpen(
        JackServer& server, std::function<Client*()> make, std::function<bool(Client&, Opened&)> start);
    // Closes the client on the server's thread, waiting no longer than its
    // bound; false when it did not answer (the client is left to it).
    bool ShutOnServer();
    // Frees `client` after ShutOnServer: at once, or once the close left to the
    // server's thread has been made.
    static void Free(OwnJackClient* client);
    // The server's thread: after the client stopped, before it closes.
    virtual void Deactivated(JackApi&) { }
    // The shutdown callback: the server went away. True the first time.
    bool SetServerGone();
    // The server's thread: opens the client (see OpenOurClient).
    bool OpenOnServer(std::string& whyNot, bool& serverSeen);

    JackApi& jack_;
    JackServer& server_;
    JackClient* client_ = nullptr;
    bool active_ = false;

private:
    // The server's thread: stops the client and closes it; no callback runs
    // afterwards. One whose server went away is only let go.
    void Shut(JackApi& jack);
    // Its own server, or any client's of the same server, went away since it opened.
    bool ServerLost() const;

    // The close was left to the server's thread, which now has the client.
    bool left_ = false;
    std::atomic<bool> serverGone_ { false };
    // The server's losses when the client was opened.
    std::uint64_t lossesAtOpen_ = 0;
};

template <class Client, class Opened>
std::optional<Opened> OwnJackClient::AskToOpen(
    JackServer& server, std::function<Client*()> make, std::function<bool(Client&, Opened&)> start)
{
    return server.Ask<Opened>(
        [make = std::move(make), start = std::move(start)](JackApi& jack) {
            Opened result;
            Client* made = make();
            if (start(*made, result)) {
                result.made = made;
            } else {
                OwnJackClient* failed = made;
                failed->Shut(jack);
                delete failed;
            }
            return result;
        },
        [](JackApi& jack, Opened& late) {
            if (OwnJackClient* unwanted = late.made) {
                unwanted->Shut(jack);
                delete unwanted;
            }
        });
}

} // namespace mivo_midi::detail
