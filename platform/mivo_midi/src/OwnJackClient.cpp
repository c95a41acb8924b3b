#include "OwnJackClient.h"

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

void OwnJackClient::Shut(JackApi& jack)
{
    if (!client_) {
        return;
    }
    if (active_ && !ServerGone()) {
        // Returns once no process cycle of ours runs or will run.
        jack.Deactivate(client_);
        Deactivated(jack);
    }
    jack.CloseClient(client_);
    client_ = nullptr;
}

} // namespace mivo_midi::detail
