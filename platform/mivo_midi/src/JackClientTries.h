#pragma once

#include "JackServer.h"

#include <optional>
#include <string>
#include <vector>

namespace mivo_midi::detail {

// What a client of ours is called on the server, as RtMidi calls its clients.
constexpr const char* kJackClientName = "Bellwyn2";

// A client of ours on the server (the server's thread); null when none opens,
// with the reason in `whyNot`. `serverSeen` when a server answered and turned
// the client away (JackServerError); otherwise JACK is not there for this
// call, whatever else the status says: JACK 1 answers JackFailure alone where
// its jackd is not even installed, JackFailure | JackServerFailed where it does
// not run, as JACK 2 does.
JackClient* OpenOurClient(JackApi& jack, std::string& whyNot, bool& serverSeen);

// A busy server now and then turns a client away: it gives up waiting for the
// client's answer while it opens or starts it, or a client of the same name
// that is closing takes the new one's socket with it. That is tried again, a
// little later each time (in all up to 1.5 s); where no server was seen, or it
// does not answer, it is not.
constexpr int kJackClientTries = 5;
void PauseBeforeJackClientTry(int attempt);

// Runs `once(tryAgain)` until what it returns is what was asked for, or it
// leaves `tryAgain` false (no use: no server, none that answers, no such port),
// at most kJackClientTries times; returns what the last run returned.
template <class Once> auto WithJackClientTries(Once once)
{
    for (int attempt = 1;; ++attempt) {
        bool tryAgain = false;
        auto got = once(tryAgain);
        if (!tryAgain || attempt == kJackClientTries) {
            return got;
        }
        PauseBeforeJackClientTry(attempt);
    }
}

// The JACK MIDI ports there are of one direction, in the server's order, from a
// client opened for the purpose; none when there is no server, or it does not
// answer (`whyNot` says which).
enum class MidiPortDirection { Inputs, Outputs };
std::optional<std::vector<std::string>> ListMidiPorts(
    JackServer& server, MidiPortDirection direction, std::string& whyNot);

} // namespace mivo_midi::detail
