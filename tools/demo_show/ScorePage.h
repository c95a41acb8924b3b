#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mivo::demo {

// One bar as a score page shows it.
struct PageBar {
    std::string label;
    std::uint32_t startTick = 0;
    std::uint32_t endTick = 0;
    int numerator = 4;
    int denominator = 4;
    bool pickup = false;
    std::string meterText; // "3/4" where a meter starts, else empty
    std::string keyText; // "Key: Eb" where a key starts, else empty
    std::string tempoText; // "Tempo 96" where a tempo starts, else empty
    struct Note {
        std::uint32_t tick;
        int pitch;
    };
    std::vector<Note> upper; // soprano line
    std::vector<Note> lower; // bass line
};

// Everything one printed page of a song holds.
struct ScorePage {
    std::string showName;
    std::string songNumber;
    std::string songTitle;
    bool firstPageOfSong = false;
    bool lastPageOfSong = false;
    unsigned int pageNumber = 0;
    std::vector<PageBar> bars;
};

} // namespace mivo::demo
