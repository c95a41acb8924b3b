/*
 * Opens the program's JACK client and gives a reason when that fails, spaces out retries of client
 * opens, and lists MIDI ports. Each listing uses a client opened just for it on the server's
 * thread. A listing is retried only when a server was seen but refused the client.
 */
#include "JackClientTries.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace mivo_midi::detail {

JackClient* OpenOurClient(JackApi& jack, std::string& whyNot, bool& serverSeen)
{
    unsigned status = 0;
    JackClient* client = jack.OpenClient(kJackClientName, status);
    // Reset first, so a successful open reports false.
    serverSeen = false;
    if (!client) {
        serverSeen = (status & JackApi::kServerError) != 0;
        if (serverSeen) {
            char shown[16];
            // Printed in hex with a 0x prefix; snprintf truncates rather than overrun the 16
            // bytes.
            std::snprintf(shown, sizeof shown, "%#x", status);
            whyNot = std::string("the JACK server turned the client away (status ") + shown + ")";
        } else {
            whyNot = "the JACK server is not running";
        }
    }
    return client;
}

void PauseBeforeJackClientTry(int attempt)
{
    // The wait doubles each time: attempts 1 to 4 wait 100, 200, 400 and 800 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(100) * (1 << (attempt - 1)));
}

std::optional<std::vector<std::string>> ListMidiPorts(
    JackServer& server, MidiPortDirection direction, std::string& whyNot)
{
    struct Listed {
        std::optional<std::vector<std::string>> names;
        std::string whyNot;
        bool serverSeen = false;
    };
    return WithJackClientTries([&server, direction, &whyNot](bool& tryAgain) {
        // The client is the call's own: a call left to end by itself closes it too.
        const auto listed = server.Ask<Listed>([direction](JackApi& jack) {
            Listed result;
            if (JackClient* client = OpenOurClient(jack, result.whyNot, result.serverSeen)) {
                result.names = direction == MidiPortDirection::Inputs ? jack.MidiInputs(client)
                                                                      : jack.MidiOutputs(client);
                jack.CloseClient(client);
            }
            return result;
        });
        // The server's thread gave no answer; tryAgain stays false, so this is not retried.
        if (!listed) {
            whyNot = JackServer::kNoAnswerReason;
            return std::optional<std::vector<std::string>>();
        }
        whyNot = listed->whyNot;
        // Retried only when no names came back and a server was seen refusing the client.
        tryAgain = !listed->names && listed->serverSeen;
        return listed->names;
    });
}

} // namespace mivo_midi::detail
