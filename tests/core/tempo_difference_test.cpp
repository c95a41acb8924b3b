/*
 * Checks that a TempoDifference, while it exists, hears target and actual tempos reported by name
 * through the global callback dispatcher. It sends them, with their difference in percent of the
 * target, as rounded ints to the registered EventObserver. The fixture's observer appends each
 * (id, value) it is sent to `sent`, under the three ids registered in its constructor. Report acts
 * as a tempo source and hands a bpm to Notify by address.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "mivo_core/notify/CallbackDispatcher.h"
#include "mivo_core/notify/EventObserver.h"
#include "mivo_midi_app_core/TempoDifference.h"

namespace {

struct Sent {
    int id;
    int value;
    bool operator==(const Sent&) const = default;
};

enum Ids { Target = 1, Actual = 2, Difference = 3 };

class TempoDifferenceTest : public ::testing::Test {
protected:
    TempoDifferenceTest()
    {
        // The callback ignores its text argument and appends to the vector passed as context.
        // `sent` is declared before `observer`, so it outlives it.
        observer.SetCallbackFunc(
            [](int id, int value, const char*, void* context) {
                static_cast<std::vector<Sent>*>(context)->push_back({ id, value });
            },
            &sent);
        observer.RegisterStatusTargetTempo(Target);
        observer.RegisterStatusActualTempo(Actual);
        observer.RegisterStatusTempoDifference(Difference);
    }

    static void Report(const char* name, double bpm) { notify::callbackDispatcher.Notify(name, &bpm); }

    std::vector<Sent> sent;
    notify::EventObserver observer;
};

TEST_F(TempoDifferenceTest, SendsNothingUntilATempoIsReported)
{
    TempoDifference tempo;
    EXPECT_TRUE(sent.empty());
}

TEST_F(TempoDifferenceTest, ReportsBothTemposAndTheDifferenceInPercentOfTheTarget)
{
    struct Case {
        double target;
        double actual;
        int expectedTarget;
        int expectedActual;
        int expectedDifference;
    };
    // Worked numbers: 126 over 120 is (126 - 120) / 120 = 5%, and 120.6 over 120 is 0.5%, so 1. A
    // 1e-9 target makes about 1.2e13 percent, which is clamped to INT_MAX.
    const Case cases[] = {
        { 120.0, 126.0, 120, 126, 5 },
        { 120.0, 114.0, 120, 114, -5 },
        { 120.0, 120.6, 120, 121, 1 }, // 0.5 rounds away from zero
        { 120.0, 119.4, 120, 119, -1 },
        { 100.0, 120.0, 100, 120, 20 },
        { 96.0, 96.0, 96, 96, 0 },
        { 0.0, 120.0, 0, 120, 0 }, // no percentage of nothing
        { 120.0, std::numeric_limits<double>::infinity(), 120, 0, 0 },
        { 1e-300, 1e300, 0, std::numeric_limits<int>::max(), 0 }, // overflow gives no number
        { 1e-9, 120.0, 0, 120, std::numeric_limits<int>::max() }, // clamped to the int range
        { std::nan(""), 120.0, 0, 120, 0 },
    };
    for (const auto& c : cases) {
        TempoDifference tempo;
        Report(notify::names::reportTargetTempo, c.target);
        // Clearing here leaves only what the actual report sends: the actual first, then the
        // difference.
        sent.clear();
        Report(notify::names::reportActualTempo, c.actual);
        std::vector<Sent> expected = { { Actual, c.expectedActual }, { Difference, c.expectedDifference } };
        EXPECT_EQ(sent, expected) << c.target << " -> " << c.actual;

        sent.clear();
        // Setting the target directly also sends two values, and only the first, the target, is
        // checked here.
        tempo.SetTargetBpm(c.target);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], (Sent { Target, c.expectedTarget }));
    }
}

TEST_F(TempoDifferenceTest, ATargetAfterAnActualUsesTheKeptActual)
{
    TempoDifference tempo;
    Report(notify::names::reportActualTempo, 120.0);
    sent.clear();
    Report(notify::names::reportTargetTempo, 100.0);
    // The actual kept from the earlier report gives (120 - 100) / 100 = 20%, and the actual is not
    // sent again.
    EXPECT_EQ(sent, (std::vector<Sent> { { Target, 100 }, { Difference, 20 } }));
}

TEST_F(TempoDifferenceTest, StopsListeningWhenDestroyed)
{
    {
        TempoDifference tempo;
    }
    // The object was destroyed at the end of the block above, so this report reaches no listener.
    Report(notify::names::reportTargetTempo, 90.0);
    EXPECT_TRUE(sent.empty());
}

} // namespace
