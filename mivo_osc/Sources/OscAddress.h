#pragma once

#include <string>

namespace mivo::osc {

// An address of our command set parsed into its parts: "/mivo/", any number of
// key and value pairs (show, song, event, sfx), then the command, e.g.
// "/mivo/song/12/play" or "/mivo/sfx/4/stop".
struct OscAddress {
    OscAddress() = default;
    // Throws std::runtime_error for a short address, a wrong prefix or an unknown key.
    explicit OscAddress(const std::string& address);

    std::string show; // value of the key show; empty when absent
    std::string song; // value of the key song; empty when absent
    std::string id; // value of the key event or sfx; empty when absent
    std::string command; // the last element; empty when the address ends with a key's value
    bool isEvent = false;
    bool isSfx = false;
};

} // namespace mivo::osc
