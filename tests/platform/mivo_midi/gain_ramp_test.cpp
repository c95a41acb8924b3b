// The master gain's ramp and the channel volume it lets through.

#include <mivo_midi/GainRamp.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace mivo_midi;

namespace {

// Builds a time point of TimeSource's clock that lies the given number of seconds after its epoch.
TimeSource::TimePoint At(double seconds)
{
    return TimeSource::TimePoint(SecondsToDuration(seconds));
}

// start and end hold raw tick counts since the clock's epoch, not time points, so they are
// converted here.
GainRamp Ramp(double from, double to, double startSeconds, double endSeconds)
{
    GainRamp ramp;
    ramp.from = from;
    ramp.to = to;
    ramp.start = At(startSeconds).time_since_epoch().count();
    ramp.end = At(endSeconds).time_since_epoch().count();
    return ramp;
}

struct RampCase {
    const char* name;
    GainRamp ramp;
    double seconds;
    double gain;
};

// Lets gtest print a case by its name when a parameterised check fails.
std::ostream& operator<<(std::ostream& out, const RampCase& c)
{
    return out << c.name;
}

class GainRampAt : public ::testing::TestWithParam<RampCase> { };

TEST_P(GainRampAt, FollowsAStraightLineBetweenItsEnds)
{
    const RampCase& c = GetParam();
    // The interpolated gain is floating point, so it is compared within 1e-9.
    EXPECT_NEAR(c.ramp.At(At(c.seconds)), c.gain, 1e-9);
}

// Before the start the gain is `from`, after the end it is `to`, and it is linear between. Half a
// second into 10 to 12 s is a quarter of the way, 1 - 0.25 = 0.75; a ramp of no length gives `to`
// at its start.
INSTANTIATE_TEST_SUITE_P(Table, GainRampAt,
    ::testing::Values(RampCase { "beforeItsStart", Ramp(1.0, 0.0, 10, 12), 9.0, 1.0 },
        RampCase { "atItsStart", Ramp(1.0, 0.0, 10, 12), 10.0, 1.0 },
        RampCase { "aQuarterIn", Ramp(1.0, 0.0, 10, 12), 10.5, 0.75 },
        RampCase { "halfWayUp", Ramp(0.2, 0.6, 10, 12), 11.0, 0.4 },
        RampCase { "atItsEnd", Ramp(1.0, 0.0, 10, 12), 12.0, 0.0 },
        RampCase { "longAfter", Ramp(1.0, 0.5, 10, 12), 3600.0, 0.5 },
        RampCase { "noLengthIsAtItsTargetAtOnce", Ramp(1.0, 0.3, 10, 10), 10.0, 0.3 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GainRampTowards, StartsFromWhereTheRampItReplacesHasGot)
{
    const GainRamp down = Ramp(1.0, 0.0, 0, 2);
    // The new ramp starts at 1 s from the 0.5 the old ramp has reached halfway down, and lasts 4
    // s, so it ends at 5 s. At 3 s it is halfway: 0.5 + 0.5 × 0.5 = 0.75.
    const GainRamp back = GainRamp::Towards(down, 1.0, 4.0, 7, At(1.0));
    EXPECT_DOUBLE_EQ(back.from, 0.5);
    EXPECT_DOUBLE_EQ(back.to, 1.0);
    EXPECT_EQ(back.tag, 7u);
    EXPECT_FALSE(back.EndedAt(At(4.9)));
    EXPECT_TRUE(back.EndedAt(At(5.0)));
    EXPECT_NEAR(back.At(At(3.0)), 0.75, 1e-9);
}

TEST(PublishedGainRamp, HandsOverWhatWasStoredLast)
{
    PublishedGainRamp published;
    GainRamp read;
    // Before anything is stored, Load still succeeds and gives a ramp at full gain.
    ASSERT_TRUE(published.Load(read));
    EXPECT_DOUBLE_EQ(read.At(At(0.0)), 1.0) << "full gain before any ramp";
    GainRamp ramp = Ramp(0.8, 0.1, 1, 3);
    ramp.tag = 42;
    // Only the later of two stores is read back, with all its fields and tag.
    published.Store(Ramp(0.0, 0.0, 0, 0));
    published.Store(ramp);
    ASSERT_TRUE(published.Load(read));
    EXPECT_DOUBLE_EQ(read.from, 0.8);
    EXPECT_DOUBLE_EQ(read.to, 0.1);
    EXPECT_EQ(read.start, ramp.start);
    EXPECT_EQ(read.end, ramp.end);
    EXPECT_EQ(read.tag, 42u);
}

struct VolumeCase {
    const char* name;
    int volume; // -1: never set
    int sent; // -1: never sent
    double gain;
    int resend; // -1: what was sent holds
};

std::ostream& operator<<(std::ostream& out, const VolumeCase& c)
{
    return out << c.name;
}

class VolumeToResendTable : public ::testing::TestWithParam<VolumeCase> { };

TEST_P(VolumeToResendTable, SendsAgainOnlyWhereTheGainMovedWhatIsHeard)
{
    const VolumeCase& c = GetParam();
    // The result is the unscaled volume to send again, or -1 when what was sent already matches it
    // under the gain. An unset volume counts as 100, and 100 × 0.501 rounds to the 50 already
    // sent, so nothing is resent.
    EXPECT_EQ(VolumeToResend(c.volume, c.sent, c.gain), c.resend);
}

INSTANTIATE_TEST_SUITE_P(Table, VolumeToResendTable,
    ::testing::Values(VolumeCase { "defaultAtFullGainHolds", -1, -1, 1.0, -1 },
        VolumeCase { "defaultUnderHalfGain", -1, -1, 0.5, 100 },
        VolumeCase { "sentUnderTheSameGainHolds", 80, 40, 0.5, -1 },
        VolumeCase { "gainRoseSinceItWasSent", 80, 40, 1.0, 80 },
        VolumeCase { "silenced", 127, 127, 0.0, 127 },
        VolumeCase { "roundsToTheSameValue", 100, 50, 0.501, -1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VolumeUnderGain, RoundsAndStaysInTheMidiRange)
{
    // 127 × 0.5 = 63.5 rounds to 64; a gain above 1 is clamped to 127.
    EXPECT_EQ(VolumeUnderGain(127, 0.5), 64);
    EXPECT_EQ(VolumeUnderGain(100, 0.0), 0);
    EXPECT_EQ(VolumeUnderGain(127, 1.0), 127);
    EXPECT_EQ(VolumeUnderGain(127, 2.0), 127);
}

} // namespace
