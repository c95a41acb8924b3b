#include "OwnJackClient.h"

#include "JackClientTries.h"

namespace mivo_midi::detail {

bool OwnJackClient::ShutOnServer()
{
    if (!client_) {
        return true;
    }
    left_ = !server_.Ask<bool>([this](JackApi& jack) {
        Shut(jack);
        return true;
    });
    return !left_;
}

void OwnJackClient::Free(OwnJackClient* client)
{
    if (!client->left_) {
        delete client;
        return;
    }
    // The close left to the server's thread (or refused, the server being
    // silent already) is made there, when it answers: its callbacks may run until then.
    client->server_.Later([client](JackApi& jack) {
        client->Shut(jack);
        delete client;
    });
}

bool OwnJackClient::SetServerGone()
{
    if (serverGone_.exchange(true, std::memory_order_acq_rel)) {
        return false;
    }
    server_.NoteServerGone();
    return true;
}

bool OwnJackClient::OpenOnServer(std::string& whyNot, bool& serverSeen)
{
    // Before the open: a loss noted meanwhile may be this client's server's.
    lossesAtOpen_ = server_.Losses();
    client_ = OpenOurClient(jack_, whyNot, serverSeen);
    return client_ != nullptr;
}

bool OwnJackClient::ServerLost() const
{
    return ServerGone() || server_.Losses() != lossesAtOpen_;
}

void OwnJackClient::Shut(JackApi& jack)
{
    if (!client_) {
        return;
    }
    if (!ServerLost()) {
        if (active_) {
            // Returns once no process cycle of ours runs or will run.
            jack.Deactivate(client_);
            Deactivated(jack);
        }
        jack.CloseClient(client_);
    }
    client_ = nullptr;
}

} // namespace mivo_midi::detail
