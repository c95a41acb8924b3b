#pragma once

#include <mivo_core/TL/BarNaming.h>

#include <string>
#include <vector>

namespace mivo::demo {

// A stretch of a song in one meter, tempo and key.
struct Section {
    int bars = 4;
    int numerator = 4;
    int denominator = 4;
    double bpm = 120.0;
    int sharpsFlats = 0; // major keys only
};

// What the generator composes a demo song from.
struct SongPlan {
    std::string number;
    std::string title;
    int pickupBeats = 0;
    std::vector<Section> sections;
    // Chord of each full bar as a scale degree (0 = tonic), repeated as needed.
    std::vector<int> degrees;
    std::vector<TL::BarNaming::InsertedBar> insertedBars;
    bool attacca = false;
};

// The songs of the demo show in show order: "1", "2", "2A", "10".
std::vector<SongPlan> DemoSongPlans();

} // namespace mivo::demo
