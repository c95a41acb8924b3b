/*
 * Builds the demo show's four song plans in show order. The first is in plain 4/4. The second has
 * a one-beat pickup and a 3/4 to 4/4 change. The third has a key change. The fourth has a tempo
 * and key change and an inserted bar.
 */
#include "SongPlan.h"

namespace mivo::demo {

std::vector<SongPlan> DemoSongPlans()
{
    std::vector<SongPlan> plans;

    SongPlan overture;
    overture.number = "1";
    overture.title = "Overture at Dawn";
    // Section values are listed as bars, numerator, denominator, bpm and sharpsFlats.
    overture.sections = { { 8, 4, 4, 120.0, 0 } };
    overture.degrees = { 0, 3, 4, 0, 5, 1, 4, 0 };
    overture.attacca = false;
    plans.push_back(overture);

    SongPlan market;
    market.number = "2";
    market.title = "Market Day";
    // One pickup beat before bar 1, in which the composer plays the dominant lead-in.
    market.pickupBeats = 1;
    market.sections = { { 4, 3, 4, 144.0, 1 }, { 4, 4, 4, 144.0, 1 } }; // 3/4 then 4/4
    market.degrees = { 0, 4, 0, 3, 1, 4, 0, 0 };
    market.attacca = true;
    plans.push_back(market);

    SongPlan reprise;
    reprise.number = "2A";
    reprise.title = "Market Day (Reprise)";
    reprise.sections = { { 6, 4, 4, 112.0, 2 }, { 4, 4, 4, 112.0, -3 } }; // D major, then Eb major
    reprise.degrees = { 0, 3, 4, 4, 5, 3 };
    plans.push_back(reprise);

    SongPlan finale;
    finale.number = "10";
    finale.title = "Lanterns Home (Finale)";
    finale.sections = { { 8, 4, 4, 132.0, -2 }, { 8, 4, 4, 96.0, 0 } }; // tempo and key change at bar 9
    finale.degrees = { 0, 5, 3, 4, 0, 3, 4, 0 };
    finale.insertedBars = { { "12", "12A" } };
    plans.push_back(finale);

    return plans;
}

} // namespace mivo::demo
