/*
 * Exercises the flow engine on plans written as short text, without a player. Plan turns text such
 * as "B100-200 A300-400x2" into cut, skip, loop and caesura lists; Play seeks a fresh state to
 * tick 0 and advances it one 20-tick clock at a time as a show control would, turning each jump
 * and caesura stop into a span string and each status change into a status string, which the
 * parameterised cases compare. Other tests check single steps, the bookkeeping of a jump, cuts
 * that jump to each other endlessly, caesuras in conductor mode and after a seek, and that a seek
 * resets loop passes and a skip exit.
 */
#include <mivo_player_core/FlowAdvance.h>

#include <CaseName.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A song of 400 ticks played in MIDI clocks of 20 ticks.
constexpr unsigned int kClock = 20;
// kEnd is used both as the song's end tick and as the limit on where a jump may land.
constexpr unsigned int kEnd = 400;

// count is the number of passes; for a vamp, 0 means it loops until an exit is requested.
FlowRegion Region(unsigned char code, unsigned int start, unsigned int end, int count = 0)
{
    FlowRegion r;
    r.code = code;
    r.start = start;
    r.end = end;
    r.count = count;
    return r;
}

// Plans written out: "B100-200" cut, "A100-200x2" repeat, "@100-200x0" vamp,
// "M100-200" skip, "C100" caesura, space separated.
FlowPlan Plan(const std::string& text)
{
    FlowPlan plan;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = text.find(' ', at);
        if (next == std::string::npos) {
            next = text.size();
        }
        const std::string item = text.substr(at, next - at);
        at = next + 1;
        if (item.empty()) {
            continue;
        }
        const unsigned char code = static_cast<unsigned char>(item[0]);
        // stoul stops at the first non-digit, so "A100-200x2" gives start 100; for a caesura the
        // number is its tick.
        const unsigned int start = static_cast<unsigned int>(std::stoul(item.substr(1)));
        if (code == 'C') {
            plan.caesuras.push_back(start);
            continue;
        }
        const std::size_t dash = item.find('-');
        const std::size_t times = item.find('x');
        // end is read from after the dash up to any "x"; without an "x" count is 0, e.g.
        // "B100-200" is a cut from 100 to 200 with count 0.
        const unsigned int end = static_cast<unsigned int>(std::stoul(item.substr(dash + 1)));
        const int count = times == std::string::npos ? 0 : std::stoi(item.substr(times + 1));
        FlowRegion r = Region(code, start, end, count);
        (code == 'B' ? plan.cuts : code == 'M' ? plan.skips : plan.loops).push_back(r);
    }
    // Only loops and caesuras are sorted, loops stably so that equal starts keep their written
    // order; cuts and skips stay as written.
    auto byStart = [](const FlowRegion& a, const FlowRegion& b) { return a.start < b.start; };
    std::stable_sort(plan.loops.begin(), plan.loops.end(), byStart);
    std::sort(plan.caesuras.begin(), plan.caesuras.end());
    return plan;
}

FlowState StartAt(const FlowPlan& plan, unsigned int tick)
{
    FlowState state;
    // The clock position is the tick rounded down to the 20-tick grid, e.g. a start at 95 seeks
    // with clock 80.
    SeekFlow(plan, state, tick, tick - tick % kClock);
    return state;
}

// ticks 0 asks for a single clock: the "one clock" step case goes from 0 to 20.
FlowAdvanceRequest Step(unsigned int ticks = 0, bool conductor = false)
{
    FlowAdvanceRequest request;
    request.ticks = ticks;
    request.ticksPerClock = kClock;
    request.clockGrid = kClock;
    request.endTick = kEnd;
    request.jumpLimit = kEnd;
    request.conductorMode = conductor;
    return request;
}

struct Played {
    std::string spans; // "0-100,200-400": the tick ranges played, in order; "C100": a caesura stop
    std::string statuses; // the flow statuses as they change: "REPEAT:1,REPEAT:2,:0"
};

// Plays the song clock by clock from its start as the show control would,
// asking for an exit before each step listed. A caesura stop is resumed at once
// (the player's continue), except in conductor mode, where the clock holds by
// itself and the steps go on.
Played Play(const FlowPlan& plan, const std::vector<int>& exitsBefore = {}, bool conductor = false)
{
    Played out;
    FlowState state = StartAt(plan, 0);
    FlowStatus shown;
    unsigned int spanStart = 0;
    // spans gets a leading comma here, stripped at the end, so "caesura at tick 0" reads
    // "C0,0-400".
    if (state.caesuraPending) {
        // The load's seek lands on a caesura: the player stops there first.
        out.spans = ",C0";
        out.statuses = "CAESURA:0";
        shown = { "CAESURA", 0 };
        StopAtPendingCaesura(plan, state);
    }
    // Empty spans are left out, so "B0-100", which jumps from 0 straight away, reads "100-400".
    auto close = [&](unsigned int end) {
        if (end > spanStart) {
            out.spans
                += (out.spans.empty() ? "" : ",") + std::to_string(spanStart) + "-" + std::to_string(end);
        }
    };
    // 1000 steps bounds the run far above the 20 clocks of a plain song plus its loop passes; a
    // step that is no longer playing ends it sooner.
    for (int i = 0; i < 1000; ++i) {
        if (std::find(exitsBefore.begin(), exitsBefore.end(), i) != exitsBefore.end()) {
            RequestFlowExit(plan, state);
        }
        const FlowAdvance step = AdvanceFlow(plan, state, Step(0, conductor));
        // Only jumps end a span; splits leave the span running.
        for (const FlowMove& move : step.moves) {
            if (move.kind == FlowMove::Kind::Jump) {
                close(move.from);
                spanStart = move.tick;
            }
        }
        for (const FlowStatusChange& change : step.statuses) {
            const FlowStatus& status = change.status;
            // A status equal to the last one written is dropped, so the outer and inner first
            // passes of nested repeats, both REPEAT:1, read once.
            if (status != shown) {
                out.statuses
                    += (out.statuses.empty() ? "" : ",") + status.label + ":" + std::to_string(status.value);
                shown = status;
            }
        }
        if (!step.playing) {
            break;
        }
        // The span closes at the caesura tick and "C" plus the tick is written; outside conductor
        // mode the stop must succeed, as the player's continue, and the next span starts there.
        if (step.caesura) {
            close(state.tick);
            out.spans += ",C" + std::to_string(state.tick);
            if (!conductor) {
                EXPECT_TRUE(StopAtPendingCaesura(plan, state));
            }
            spanStart = state.tick;
        }
    }
    // The last span ends where playback stopped, 400 for a song that reaches its end.
    close(state.tick);
    if (!out.spans.empty() && out.spans[0] == ',') {
        out.spans.erase(0, 1);
    }
    return out;
}

struct PlayCase {
    const char* name;
    const char* plan;
    std::vector<int> exitsBefore; // step i starts at 20 * i in a plain run
    const char* spans;
    const char* statuses;
};

// e.g. "A100-200x2" plays 0 to 200, turns back to 100 and plays on to 400: REPEAT:1 on entering,
// REPEAT:2 after the turn and the empty ":0" after leaving.
const std::vector<PlayCase> kPlayCases = {
    { "no edits", "", {}, "0-400", "" },
    { "cut", "B100-200", {}, "0-100,200-400", "" },
    { "cut at tick 0", "B0-100", {}, "100-400", "" },
    { "cut to the song's end", "B300-400", {}, "0-300", "" },
    { "adjacent cuts", "B100-200 B200-300", {}, "0-100,300-400", "" },
    { "repeat of one pass plays once", "A100-200x1", {}, "0-400", "REPEAT:1,:0" },
    { "repeat of two passes", "A100-200x2", {}, "0-200,100-400", "REPEAT:1,REPEAT:2,:0" },
    { "repeat of three passes", "A100-200x3", {}, "0-200,100-200,100-400", "REPEAT:1,REPEAT:2,REPEAT:3,:0" },
    { "repeat from tick 0", "A0-100x2", {}, "0-100,0-400", "REPEAT:1,REPEAT:2,:0" },
    { "repeat to the song's end turns there", "A300-400x2", {}, "0-400,300-400", "REPEAT:1,REPEAT:2,:0" },
    { "vamp to the song's end loops there until the exit", "@300-400x0", { 25 }, "0-400,300-400",
        "VAMP:1,VAMP:2,:0" },
    { "repeat inside a repeat plays afresh on every outer pass", "A100-300x2 A150-200x2", {},
        "0-200,150-300,100-200,150-400",
        // Equal statuses in a row (the outer and the inner first pass) are one.
        "REPEAT:1,REPEAT:2,REPEAT:1,REPEAT:2,REPEAT:1,REPEAT:2,:0" },
    { "adjacent repeats", "A100-200x2 A200-300x2", {}, "0-200,100-300,200-400",
        "REPEAT:1,REPEAT:2,REPEAT:1,REPEAT:2,:0" },
    { "cut inside a repeat acts on every pass", "A100-300x2 B150-200", {}, "0-150,200-300,100-150,200-400",
        "REPEAT:1,REPEAT:2,:0" },
    { "cut right after a repeat", "A100-200x2 B200-300", {}, "0-200,100-200,300-400",
        "REPEAT:1,REPEAT:2,:0" },
    { "vamp with a count", "@100-200x2", {}, "0-200,100-400", "VAMP:1,VAMP:2,:0" },
    { "vamp exit before the vamp is forgotten", "@100-200x0", { 2, 12 }, "0-200,100-400",
        "VAMP:1,VAMP:2,:0" },
    { "vamp exit on its first pass ends it after that pass", "@100-200x0", { 7 }, "0-400", "VAMP:1,:0" },
    { "vamp exit on its second pass", "@100-200x0", { 12 }, "0-200,100-400", "VAMP:1,VAMP:2,:0" },
    // Step 10 starts at 200, where the first pass has just ended and the vamp turns.
    { "vamp exit as it turns at its end", "@100-200x0", { 10 }, "0-400", "VAMP:1,:0" },
    // Exits at 160 (inner vamp), 120 (outer vamp, second pass) and 160 (inner
    // vamp, played afresh on the outer vamp's second pass).
    { "vamp exit ends the innermost vamp only", "@100-300x0 @150-200x0", { 8, 16, 18 }, "0-300,100-400",
        "VAMP:1,VAMP:2,VAMP:1,VAMP:2,:0" },
    { "skip without an exit plays through", "M100-200", {}, "0-400", "SKIP:0,:0" },
    { "skip exit inside goes to its end at once", "M100-200", { 7 }, "0-140,200-400", "SKIP:0,:0" },
    { "skip exit outside does nothing", "M100-200", { 2 }, "0-400", "SKIP:0,:0" },
    { "skip exit left behind is not taken in a later skip", "M100-200 M300-350", { 2 }, "0-400",
        "SKIP:0,:0,SKIP:0,:0" },
    { "caesura stops and resumes there", "C100", {}, "0-100,C100,100-400", "CAESURA:0,:0" },
    { "caesura at tick 0", "C0", {}, "C0,0-400", "CAESURA:0,:0" },
    { "caesura at the song's end is never reached", "C400", {}, "0-400", "" },
    { "caesura inside a skip exited over is passed", "M100-200 C160", { 7 }, "0-140,200-400", "SKIP:0,:0" },
    { "caesura inside a repeat stops on every pass", "A100-200x2 C160", {},
        "0-160,C160,160-200,100-160,C160,160-400",
        "REPEAT:1,CAESURA:0,REPEAT:1,REPEAT:2,CAESURA:0,REPEAT:2,:0" },
};

class FlowPlayback : public ::testing::TestWithParam<PlayCase> { };

TEST_P(FlowPlayback, PlaysTheExpectedSpansAndStatuses)
{
    const PlayCase& c = GetParam();
    const Played played = Play(Plan(c.plan), c.exitsBefore);
    EXPECT_EQ(played.spans, c.spans);
    EXPECT_EQ(played.statuses, c.statuses);
}

INSTANTIATE_TEST_SUITE_P(Edits, FlowPlayback, ::testing::ValuesIn(kPlayCases),
    [](const auto& info) { return mivo::test::CaseName(info.param.name); });

// One step of `ticks` from a position: the moves inside it and where it ends.
struct StepCase {
    const char* name;
    const char* plan;
    unsigned int from;
    unsigned int ticks;
    const char* moves; // "split 100,jump 200"
    unsigned int to;
    bool caesura;
    bool playing;
};

// e.g. "into a cut's start": from 80, 40 ticks split at 100, jump to 200 and play the remaining 20
// to 220; "across a repeat's end" likewise splits at 200, turns to 100 and ends at 120.
const StepCase kStepCases[] = {
    { "one clock", "", 0, 0, "", 20, false, true },
    { "a longer step", "", 0, 60, "", 60, false, true },
    { "into a cut's start", "B100-200", 80, 40, "split 100,jump 200", 220, false, true },
    { "onto a cut's start", "B100-200", 100, 0, "jump 200", 220, false, true },
    { "through a cut's end", "B100-200", 190, 20, "", 210, false, true },
    { "into a caesura", "C100", 80, 40, "split 100", 100, true, true },
    { "off the clock into a caesura stops at its clock", "C100", 95, 20, "split 100", 100, true, true },
    { "up to a repeat's end does not turn yet", "A100-200x2", 180, 20, "", 200, false, true },
    { "across a repeat's end turns at it", "A100-200x2", 180, 40, "split 200,jump 100", 120, false, true },
    { "into a repeat from before it does not turn", "A100-200x2", 60, 60, "", 120, false, true },
    { "into a skip's start", "M100-200", 80, 40, "", 120, false, true },
    { "off the clock near the end stops at the end", "", 390, 0, "", 400, false, true },
    { "at the end", "", 400, 0, "", 400, false, false },
    { "past the end goes back to the end's clock", "", 405, 0, "", 400, false, false },
};

class FlowStep : public ::testing::TestWithParam<StepCase> { };

TEST_P(FlowStep, MovesThroughTheControlPointsInside)
{
    const StepCase& c = GetParam();
    const FlowPlan plan = Plan(c.plan);
    FlowState state = StartAt(plan, c.from);
    // Single-clock steps keep the seek's state, so "up to a repeat's end" from 180 is checked
    // without it.
    if (c.ticks > kClock) {
        // A position reached by playing, not by a seek: loops know where it came from.
        state.previousAdvanceTick = c.from;
        state.previousAdvanceValid = true;
    }
    const FlowAdvance step = AdvanceFlow(plan, state, Step(c.ticks));
    std::string moves;
    for (const FlowMove& move : step.moves) {
        moves += (moves.empty() ? "" : ",")
            + std::string(move.kind == FlowMove::Kind::Jump ? "jump " : "split ") + std::to_string(move.tick);
    }
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(state.tick, c.to);
    EXPECT_EQ(step.caesura, c.caesura);
    EXPECT_EQ(step.playing, c.playing);
    // settled is expected only for a step that still plays and did not stop at a caesura.
    EXPECT_EQ(step.settled, c.playing && !c.caesura);
}

INSTANTIATE_TEST_SUITE_P(Steps, FlowStep, ::testing::ValuesIn(kStepCases),
    [](const auto& info) { return mivo::test::CaseName(info.param.name); });

// The cut runs past the song's end, so its jump lands on the 400 limit, which also ends playback.
TEST(FlowJump, RecordsWhereFromAndToAndNeverPassesTheLimit)
{
    const FlowPlan plan = Plan("B100-900");
    FlowState state = StartAt(plan, 100);
    const FlowAdvance step = AdvanceFlow(plan, state, Step());
    ASSERT_EQ(step.moves.size(), 1u);
    EXPECT_EQ(step.moves[0].from, 100u);
    EXPECT_EQ(step.moves[0].tick, kEnd);
    EXPECT_TRUE(state.jumped);
    EXPECT_EQ(state.preJumpTick, 100u);
    EXPECT_EQ(state.lastJumpTarget, kEnd);
    EXPECT_FALSE(step.playing) << "the jump ends the song";
}

TEST(FlowJump, EditsThatJumpToEachOtherForEverCannotHoldTheStep)
{
    // Two cuts that send playback to each other's start (a damaged log).
    FlowPlan plan;
    plan.cuts.push_back(Region('B', 100, 200));
    plan.cuts.push_back(Region('B', 200, 100));
    FlowState state = StartAt(plan, 100);
    // More than 100 jumps are made inside one step before it stops jumping; playback stays settled
    // and the clock's 20 ticks land past one of the cut starts.
    const FlowAdvance step = AdvanceFlow(plan, state, Step());
    EXPECT_TRUE(step.playing);
    EXPECT_TRUE(step.settled);
    EXPECT_GT(step.moves.size(), 100u);
    EXPECT_TRUE(state.tick == 120 || state.tick == 220)
        << "the rest of the step is taken plainly: " << state.tick;
}

TEST(FlowCaesura, ConductorModeHoldsNoStopAndLeavesItBehind)
{
    // In conductor mode Play makes no stop call, yet the spans read as they would with a stop and
    // resume.
    const FlowPlan plan = Plan("C100");
    EXPECT_EQ(Play(plan, {}, true).spans, "0-100,C100,100-400");

    FlowState state = StartAt(plan, 0);
    // Steps until the caesura is reached; it stays pending with one countdown entry at tick 100,
    // and two further clocks clear both.
    while (!AdvanceFlow(plan, state, Step(0, true)).caesura) { }
    EXPECT_TRUE(state.caesuraPending);
    ASSERT_EQ(state.caesuraCountdown.size(), 1u);
    EXPECT_EQ(state.caesuraCountdown.back().GetTickIndex(), 100u);
    AdvanceFlow(plan, state, Step(0, true)); // the clock plays on from the caesura
    AdvanceFlow(plan, state, Step(0, true));
    EXPECT_FALSE(state.caesuraPending);
    EXPECT_TRUE(state.caesuraCountdown.empty());
}

TEST(FlowCaesura, SeekOntoOneMakesItPendingAndAStopResumesThere)
{
    const FlowPlan plan = Plan("C100 A0-200x2");
    FlowState state;
    // Seeking to 105 with clock 100 lands on the caesura, which the status shows over the repeat
    // around it; the stop moves the tick back to 100 and clears the pending flag.
    EXPECT_TRUE(SeekFlow(plan, state, 105, 100));
    EXPECT_TRUE(state.caesuraPending);
    EXPECT_EQ(FlowStatusAt(plan, state), (FlowStatus { "CAESURA", 0 }));
    EXPECT_TRUE(StopAtPendingCaesura(plan, state));
    EXPECT_EQ(state.tick, 100u);
    EXPECT_FALSE(state.caesuraPending);
    EXPECT_FALSE(StopAtPendingCaesura(plan, state)) << "nothing is pending any more";
    const FlowAdvance step = AdvanceFlow(plan, state, Step());
    EXPECT_FALSE(step.caesura) << "playback resumes from the caesura without stopping again";
    // Resuming plays one clock from 100 to 120 without stopping again; a later seek to 140 finds
    // no caesura.
    EXPECT_EQ(state.tick, 120u);
    EXPECT_FALSE(SeekFlow(plan, state, 140, 140));
}

TEST(FlowSeek, ForgetsLoopPassesAndASkipExit)
{
    // Turns the repeat into its second pass and asks for a skip exit inside 300-350, then seeks
    // back into the repeat: the pass count returns to 1 and the exit request is gone.
    const FlowPlan plan = Plan("A100-200x2 M300-350");
    FlowState state = StartAt(plan, 180);
    state.previousAdvanceTick = 180;
    state.previousAdvanceValid = true;
    AdvanceFlow(plan, state, Step(40)); // turns: the second pass
    ASSERT_EQ(FlowStatusAt(plan, state), (FlowStatus { "REPEAT", 2 }));
    SeekFlow(plan, state, 310, 300);
    RequestFlowExit(plan, state);
    SeekFlow(plan, state, 120, 120);
    EXPECT_EQ(FlowStatusAt(plan, state), (FlowStatus { "REPEAT", 1 }));
    EXPECT_FALSE(state.skipExitRequested);
}

TEST(FlowState, StateSizedForAnotherPlanStillScans)
{
    // A plan read again with more loops than the state knew of.
    const FlowPlan plan = Plan("A100-200x2 A300-350x2");
    // A fresh state holds no loop records; only its tick and the loop events after 340 are set,
    // inside the second repeat, whose first pass the status then shows.
    FlowState state;
    state.tick = 340;
    state.loopEvents = LoopEventsAfter(plan, 340);
    EXPECT_EQ(FlowStatusAt(plan, state), (FlowStatus { "REPEAT", 1 }));
    RequestFlowExit(plan, state);
    AdvanceFlow(plan, state, Step());
    // After one step the state keeps a record for each of the plan's two loops.
    EXPECT_EQ(state.loops.size(), 2u);
}

} // namespace
