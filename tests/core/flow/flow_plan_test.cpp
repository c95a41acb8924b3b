/*
 * Checks BuildFlowPlan, which turns a song log into a FlowPlan of cuts, loops, skips, caesuras,
 * markers and sound edits, using a clock of 20 ticks. The Log builder adds events to a
 * CL::SongLog, giving each a new id and a version target. Describe flattens a plan into one string
 * that can be compared, and a table of PlanCase rows drives the parameterized suite. Separate
 * tests cover a null log, a clock of zero, the boundary list that LoopEventsAfter takes from a
 * plan, and HasCaesuraAt's look-up.
 */
#include <mivo_player_core/FlowPlan.h>

#include <mivo_core/CL/SongLog.h>

#include <CaseName.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Alignment step passed to BuildFlowPlan; the expected strings show region bounds and caesuras
// rounded down to a multiple of it, so a cut 105..219 becomes [100,200).
constexpr unsigned int kClock = 20;

// The plan as one line: cuts, loops, skips, caesuras ("C"), markers ("K").
std::string Describe(const FlowPlan& plan)
{
    std::string out;
    // Joins items with one space and puts none before the first, so an empty plan describes as the
    // empty string.
    auto add = [&](const std::string& item) { out += (out.empty() ? "" : " ") + item; };
    // Prints the region's code character and its half-open bounds, and for loops also "x" and the
    // pass count; a loop 100..200 of 2 passes prints A[100,200)x2.
    auto region = [&](const FlowRegion& r, bool counted) {
        add(std::string(1, static_cast<char>(r.code)) + "[" + std::to_string(r.start) + ","
            + std::to_string(r.end) + ")" + (counted ? "x" + std::to_string(r.count) : ""));
    };
    // The order is fixed by kind, not by tick: cuts, then loops, skips, caesuras and markers.
    // Tempo scales, transpositions and clicks are never printed, so their tests read the plan's
    // lists directly.
    for (const FlowRegion& r : plan.cuts) {
        region(r, false);
    }
    for (const FlowRegion& r : plan.loops) {
        region(r, true);
    }
    for (const FlowRegion& r : plan.skips) {
        region(r, false);
    }
    for (unsigned int c : plan.caesuras) {
        add("C" + std::to_string(c));
    }
    for (unsigned int m : plan.markers) {
        add("K" + std::to_string(m));
    }
    return out;
}

// Adds events to a song log; `target` 0: both products, 1: this one, 2: the sibling.
class Log {
public:
    // Each helper forwards the event's constructor arguments through Add, with a new id each time,
    // so no two events of one log share an id.
    Log& Cut(unsigned int s, unsigned int e, int target = 0) { return Add<CL::Cut>(target, s, e, Id(), 0); }
    Log& Repeat(unsigned int s, unsigned int e, int n, int target = 0)
    {
        return Add<CL::Repeat>(target, s, e, Id(), n);
    }
    Log& Vamp(unsigned int s, unsigned int e, int n, int target = 0)
    {
        return Add<CL::Vamp>(target, s, e, Id(), n);
    }
    Log& Skip(unsigned int s, unsigned int e, int target = 0)
    {
        // Skips are logged as CL::Fermata events, which the cases expect in the plan's skips list,
        // printed with code M.
        return Add<CL::Fermata>(target, s, e, Id(), 0);
    }
    // Point events take a single tick; the marker's last argument is its text.
    Log& Caesura(unsigned int t, int target = 0) { return Add<CL::Caesura>(target, t, Id(), 0); }
    Log& Marker(unsigned int t, int target = 0) { return Add<CL::Marker>(target, t, Id(), "m"); }
    Log& TempoScale(unsigned int s, unsigned int e, int target = 0)
    {
        // Sound edits carry fixed values; the sound test reads this scale back as 0.5.
        return Add<CL::TempoScale>(target, s, e, Id(), 0.5);
    }
    Log& Transpose(unsigned int s, unsigned int e, int target = 0)
    {
        return Add<CL::Transpose>(target, s, e, Id(), 2);
    }
    Log& Click(unsigned int s, unsigned int e, int target = 0)
    {
        return Add<CL::Click>(target, s, e, Id(), 8);
    }
    const CL::SongLog& Get() const { return log_; }

private:
    // Pre-increments, so the first event gets id "1" and the next gets "2".
    std::string Id() { return std::to_string(++id_); }
    template <typename Event, typename... Args> Log& Add(int target, Args&&... args)
    {
        // The version target is set on what log_.Add returns, and the builder returns itself so
        // that calls chain.
        log_.Add(std::make_unique<Event>(std::forward<Args>(args)...)).SetVersionTarget(target);
        return *this;
    }
    CL::SongLog log_ { "1" };
    int id_ = 0;
};

// One row holds the case sentence (also the gtest name), a factory for the log, and the expected
// Describe output.
struct PlanCase {
    const char* name;
    // A factory rather than a built Log, so each run gets a fresh log whose ids start at 1.
    std::function<Log()> log;
    const char* plan;
};

// Worked alignments: Cut(105,115) aligns to [100,100) and Skip(300,319) to [300,300), both empty
// and so dropped. A repeat count of 0 becomes 2 passes, a negative vamp count becomes 0, and
// repeats and vamps share one list sorted by start.
const PlanCase kPlanCases[] = {
    { "no edits", [] { return Log(); }, "" },
    { "cut", [] { return Log().Cut(100, 200); }, "B[100,200)" },
    { "ticks off the clock are aligned down", [] { return Log().Cut(105, 219); }, "B[100,200)" },
    { "a region empty once aligned is left out", [] { return Log().Cut(105, 115).Skip(300, 319); }, "" },
    { "repeat without a count plays twice", [] { return Log().Repeat(100, 200, 0); }, "A[100,200)x2" },
    { "repeat of one pass", [] { return Log().Repeat(100, 200, 1); }, "A[100,200)x1" },
    { "repeat of n passes", [] { return Log().Repeat(100, 200, 5); }, "A[100,200)x5" },
    { "vamp with a count", [] { return Log().Vamp(100, 200, 3); }, "@[100,200)x3" },
    { "vamp with a negative count loops until the exit", [] { return Log().Vamp(100, 200, -4); },
        "@[100,200)x0" },
    { "skip", [] { return Log().Skip(100, 200); }, "M[100,200)" },
    { "vamps and repeats are one list by start",
        [] { return Log().Repeat(300, 400, 2).Vamp(100, 200, 0).Repeat(0, 500, 2); },
        "A[0,500)x2 @[100,200)x0 A[300,400)x2" },
    { "caesuras aligned, in order, once each", [] { return Log().Caesura(305).Caesura(100).Caesura(300); },
        "C100 C300" },
    { "markers in order and not aligned", [] { return Log().Marker(250).Marker(45); }, "K45 K250" },
    { "edits at tick 0", [] { return Log().Cut(0, 100).Caesura(0).Marker(0); }, "B[0,100) C0 K0" },
    { "edits of the sibling product are left out",
        [] {
            // Every event here has target 2 and none reaches the plan, while target 1 in the next
            // case acts like the default 0.
            return Log()
                .Cut(0, 100, 2)
                .Repeat(100, 200, 2, 2)
                .Vamp(200, 300, 0, 2)
                .Skip(300, 400, 2)
                .Caesura(500, 2)
                .Marker(600, 2);
        },
        "" },
    { "edits of this product act", [] { return Log().Cut(0, 100, 1).Caesura(500, 1).Marker(600, 1); },
        "B[0,100) C500 K600" },
};

class PlanFromLog : public ::testing::TestWithParam<PlanCase> { };

// Builds the row's log, plans it at kClock and compares the one-line description with the row's
// string.
TEST_P(PlanFromLog, HoldsTheEditsThatActHere)
{
    const Log log = GetParam().log();
    EXPECT_EQ(Describe(BuildFlowPlan(&log.Get(), kClock)), GetParam().plan);
}

// CaseName turns each row's sentence into the generated test name, so the sentences must stay
// distinct.
INSTANTIATE_TEST_SUITE_P(Edits, PlanFromLog, ::testing::ValuesIn(kPlanCases),
    [](const auto& info) { return mivo::test::CaseName(info.param.name); });

TEST(FlowPlan, WithoutALogIsEmpty)
{
    // A null log is accepted and gives an empty plan, sound lists included.
    const FlowPlan plan = BuildFlowPlan(nullptr, kClock);
    EXPECT_EQ(Describe(plan), "");
    EXPECT_TRUE(plan.tempoScales.empty());
}

TEST(FlowPlan, SoundEditsKeepTheirOwnTicksAndProduct)
{
    // The two edits with target 2 must drop out, leaving one edit of each sound kind.
    const Log log
        = Log().TempoScale(105, 219).Transpose(5, 15).Click(0, 40).TempoScale(0, 10, 2).Transpose(0, 10, 2);
    const FlowPlan plan = BuildFlowPlan(&log.Get(), kClock);
    ASSERT_EQ(plan.tempoScales.size(), 1u);
    // Unlike cuts, the tempo scale keeps its unaligned ticks 105 and 219.
    EXPECT_EQ(plan.tempoScales[0].start, 105u);
    EXPECT_EQ(plan.tempoScales[0].end, 219u);
    EXPECT_DOUBLE_EQ(plan.tempoScales[0].value, 0.5);
    ASSERT_EQ(plan.transpositions.size(), 1u);
    EXPECT_EQ(plan.transpositions[0].start, 5u);
    ASSERT_EQ(plan.clicks.size(), 1u);
}

TEST(FlowPlan, ClockOfZeroTicksStillBuilds)
{
    const Log log = Log().Cut(105, 219);
    // With a clock of 0 nothing is aligned, and the cut keeps 105..219.
    EXPECT_EQ(Describe(BuildFlowPlan(&log.Get(), 0)), "B[105,219)");
}

TEST(FlowPlan, LoopEventsAreTheBoundariesAfterATick)
{
    // The boundaries come only from the repeat and the skip; the cut 120..140 gives none.
    const Log log = Log().Repeat(100, 200, 2).Skip(160, 300).Cut(120, 140);
    const FlowPlan plan = BuildFlowPlan(&log.Get(), kClock);
    auto describe = [&](unsigned int after) {
        LoopEventList events = LoopEventsAfter(plan, after);
        std::string out;
        // Drains the list from the front, printing each boundary as its tick followed by its type
        // character.
        while (!events.IsEmpty()) {
            const LoopEvent& e = events.GetFirstLoopEvent();
            out += std::to_string(e.tick) + static_cast<char>(e.type) + " ";
            events.PopFirst();
        }
        return out;
    };
    // After 160 the boundary at 160 itself is gone, so only ticks strictly after the given one are
    // listed; after 300 nothing is left.
    EXPECT_EQ(describe(0), "100A 160M 200A 300M ");
    EXPECT_EQ(describe(160), "200A 300M ");
    EXPECT_EQ(describe(300), "");
}

TEST(FlowPlan, CaesuraLookUpIsByAlignedTick)
{
    const Log log = Log().Caesura(305);
    const FlowPlan plan = BuildFlowPlan(&log.Get(), kClock);
    // The caesura logged at 305 is stored at 300, so only the aligned tick matches; 320 is the
    // next clock step and has none.
    EXPECT_TRUE(HasCaesuraAt(plan, 300));
    EXPECT_FALSE(HasCaesuraAt(plan, 305));
    EXPECT_FALSE(HasCaesuraAt(plan, 320));
}

} // namespace
