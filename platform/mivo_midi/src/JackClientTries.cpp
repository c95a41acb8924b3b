#include "JackClientTries.h"

#include <chrono>
#include <thread>

namespace mivo_midi::detail {

void PauseBeforeJackClientTry(int attempt)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100) * (1 << (attempt - 1)));
}

std::optional<std::vector<std::string>> ListMidiPorts(
    JackServer& server, MidiPortDirection direction, std::string& whyNot)
{
    struct Listed {
        std::optional<std::vector<std::string>> names;
        std::string whyNot;
        bool noServer = false;
    };
    return WithJackClientTries([&server, direction, &whyNot](bool& tryAgain) {
        // The client is the call's own: a call left to end by itself closes it too.
        const auto listed = server.Ask<Listed>([direction](JackApi& jack) {
            Listed result;
            if (JackClient* client = jack.OpenClient(kJackClientName, result.whyNot, result.noServer)) {
                result.names = direction == MidiPortDirection::Inputs ? jack.MidiInputs(client)
                                                                      : jack.MidiOutputs(client);
                jack.CloseClient(client);
            }
            return result;
        });
        if (!listed) {
            whyNot = JackServer::kNoAnswerReason;
            return std::optional<std::vector<std::string>>();
        }
        whyNot = listed->whyNot;
        tryAgain = !listed->names && !listed->noServer;
        return listed->names;
    });
}

} // namespace mivo_midi::detail
