// The microshift arithmetic of the point tools: no unsigned wrap below a beat or
// past the last tick.

#include "ToolTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using mivo::qt::tool_ticks::ShiftedTick;
using mivo::qt::tool_ticks::ShiftFloor;

constexpr std::uint32_t kLast = std::numeric_limits<std::uint32_t>::max();

struct ShiftCase {
    std::uint32_t beat;
    double shift;
    std::uint32_t tick;
};

class Shifted : public ::testing::TestWithParam<ShiftCase> { };

TEST_P(Shifted, TruncatesTowardZeroInsideTheTickRange)
{
    const ShiftCase& c = GetParam();
    EXPECT_EQ(ShiftedTick(c.beat, c.shift), c.tick);
}

INSTANTIATE_TEST_SUITE_P(Cases, Shifted,
    ::testing::Values(ShiftCase { 1920, 0.0, 1920 }, ShiftCase { 1920, 10.7, 1930 },
        ShiftCase { 1920, 0.999, 1920 }, ShiftCase { 1920, -0.5, 1919 }, ShiftCase { 10, -25.0, 0 },
        ShiftCase { 0, -0.1, 0 }, ShiftCase { kLast - 5, 10.0, kLast }, ShiftCase { 480, std::nan(""), 480 },
        ShiftCase { 480, std::numeric_limits<double>::infinity(), kLast }));

TEST(ShiftFloor, IsTheDistanceUpToTheMinimumAndNeverWraps)
{
    EXPECT_EQ(ShiftFloor(2600, 2400), 200u);
    EXPECT_EQ(ShiftFloor(2400, 2400), 0u);
    // A minimum before the beat (an existing edit opened without one): no floor,
    // not four billion ticks.
    EXPECT_EQ(ShiftFloor(0, 2400), 0u);
    EXPECT_EQ(ShiftFloor(kLast, 0), kLast);
}

} // namespace
