#pragma once

#include <string>
#include <vector>

namespace TL {

// How a song's bars are labelled. Bars are counted from `firstBarNumber`; a bar
// named by `insertedBars` ("12A" after "12", as scores insert bars) takes that name
// and the counting goes on past it (12, 12A, 13).
struct BarNaming {
    struct InsertedBar {
        std::string after; // label of the bar just before it
        std::string name; // its own label

        friend bool operator==(const InsertedBar&, const InsertedBar&) = default;
    };

    int firstBarNumber = 1;
    // The song opens with a partial bar of this many beats of its first meter, labelled
    // firstBarNumber - 1, whose beats are numbered as the last beats of a bar.
    int pickupBeats = 0;
    std::vector<InsertedBar> insertedBars;

    friend bool operator==(const BarNaming&, const BarNaming&) = default;
};

} // namespace TL
