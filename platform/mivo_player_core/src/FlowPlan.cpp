/*
 * Builds a song's playback plan from the song log edits that apply to this product. Cuts, vamps,
 * repeats and fermatas (as skips) become regions snapped down to the clock grid, caesuras become
 * grid ticks, and the other edits keep their own ticks. A null song log yields an empty plan.
 * LoopEventsAfter and HasCaesuraAt then read the sorted plan.
 */
#include <mivo_player_core/FlowPlan.h>

#include <mivo_core/CL/SongLog.h>

#include <algorithm>

FlowPlan BuildFlowPlan(const CL::SongLog* songLog, unsigned int ticksPerClock)
{
    FlowPlan plan;
    if (!songLog) {
        return plan;
    }
    // A grid of zero acts as one, so alignDown never takes a modulo by zero; with a grid of 24,
    // tick 50 aligns down to 48.
    const unsigned int grid = std::max(1u, ticksPerClock);
    auto alignDown = [grid](unsigned int tick) { return tick - tick % grid; };
    auto region = [&](const cmn::MivoEvent& e, int count) {
        FlowRegion r;
        r.code = e.code();
        r.start = alignDown(e.start());
        r.end = alignDown(e.end());
        r.count = count;
        r.eventId = e.EventId();
        return r;
    };
    // A region enters the plan only if it still has length after both ends are aligned: on a grid
    // of 24, a cut from 50 to 70 becomes 48 to 48 and is dropped.
    auto spans = [&](const cmn::MivoEvent& e) { return alignDown(e.end()) > alignDown(e.start()); };

    for (const auto* e : songLog->GetCuts()) {
        if (e->AppliesToThisProduct() && spans(*e)) {
            plan.cuts.push_back(region(*e, 0));
        }
    }
    for (const auto* e : songLog->GetVamps()) {
        if (e->AppliesToThisProduct() && spans(*e)) {
            plan.loops.push_back(region(*e, std::max(0, e->int_value())));
        }
    }
    for (const auto* e : songLog->GetRepeats()) {
        if (e->AppliesToThisProduct() && spans(*e)) {
            // A repeat without a positive value gets a count of 2, so it is played twice with one
            // jump back.
            plan.loops.push_back(region(*e, e->int_value() > 0 ? e->int_value() : 2));
        }
    }
    for (const auto* e : songLog->GetFermatas()) {
        if (e->AppliesToThisProduct() && spans(*e)) {
            plan.skips.push_back(region(*e, 0));
        }
    }
    for (const auto* e : songLog->GetCaesuras()) {
        // A caesura for the sibling product only must not stop this one.
        if (e->AppliesToThisProduct()) {
            // Aligned so that HasCaesuraAt can match grid-aligned ticks; markers keep their exact
            // tick.
            plan.caesuras.push_back(alignDown(e->start()));
        }
    }
    for (const auto* e : songLog->GetMarkers()) {
        if (e->AppliesToThisProduct()) {
            plan.markers.push_back(e->start());
        }
    }
    for (const auto* e : songLog->GetOscs()) {
        if (e->AppliesToThisProduct()) {
            plan.oscs.push_back(*e);
        }
    }
    for (const auto* e : songLog->GetTempoScales()) {
        if (e->AppliesToThisProduct()) {
            plan.tempoScales.push_back({ e->start(), e->end(), e->float_value() });
        }
    }
    for (const auto* e : songLog->GetTranspositions()) {
        if (e->AppliesToThisProduct()) {
            plan.transpositions.push_back({ e->start(), e->end(), e->int_value() });
        }
    }
    for (const auto* e : songLog->GetClicks()) {
        if (e->AppliesToThisProduct()) {
            plan.clicks.push_back({ e->start(), e->end(), e->int_value() });
        }
    }

    // Stable sorts keep song-log order among regions that start on one tick; caesuras are sorted
    // and deduplicated for binary_search.
    auto byStart = [](const FlowRegion& a, const FlowRegion& b) { return a.start < b.start; };
    std::stable_sort(plan.cuts.begin(), plan.cuts.end(), byStart);
    std::stable_sort(plan.loops.begin(), plan.loops.end(), byStart);
    std::stable_sort(plan.skips.begin(), plan.skips.end(), byStart);
    std::sort(plan.caesuras.begin(), plan.caesuras.end());
    plan.caesuras.erase(std::unique(plan.caesuras.begin(), plan.caesuras.end()), plan.caesuras.end());
    std::sort(plan.markers.begin(), plan.markers.end());
    return plan;
}

// Lists each loop and skip edge strictly after tick, with loop edges under the loop's code and
// skip edges under 'M'.
LoopEventList LoopEventsAfter(const FlowPlan& plan, unsigned int tick)
{
    LoopEventList events;
    for (const FlowRegion& r : plan.loops) {
        if (r.start > tick) {
            events.Add({ r.start, r.code });
        }
        if (r.end > tick) {
            events.Add({ r.end, r.code });
        }
    }
    for (const FlowRegion& r : plan.skips) {
        if (r.start > tick) {
            events.Add({ r.start, 'M' });
        }
        if (r.end > tick) {
            events.Add({ r.end, 'M' });
        }
    }
    return events;
}

bool HasCaesuraAt(const FlowPlan& plan, unsigned int alignedTick)
{
    return std::binary_search(plan.caesuras.begin(), plan.caesuras.end(), alignedTick);
}
