/*
 * Checks ports and clamps incoming command numbers to the ranges declared in OscLimits.h; every
 * float clamp goes through one helper that first refuses NaN.
 */
#include "OscLimits.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace mivo::osc {

namespace {

float ClampNumber(float value, float low, float high)
{
    // std::clamp compares with <, which is false for NaN, so a NaN would come back unchanged;
    // infinities do clamp, -inf to -144.
    if (std::isnan(value)) {
        throw std::runtime_error("OSC argument is not a number.");
    }
    return std::clamp(value, low, high);
}

} // namespace

bool IsValidOscPort(int port)
{
    return port >= kMinOscPort && port <= kMaxOscPort;
}

std::string OscPortRangeError(int port)
{
    return "OSC port " + std::to_string(port) + " is out of range: a port is a number from "
        + std::to_string(kMinOscPort) + " to " + std::to_string(kMaxOscPort) + ".";
}

float ClampOscDecibels(float decibels)
{
    return ClampNumber(decibels, kMinOscDecibels, kMaxOscDecibels);
}

float ClampOscDecibelStep(float decibels)
{
    return ClampNumber(decibels, -kMaxOscDecibelStep, kMaxOscDecibelStep);
}

float ClampOscSeconds(float seconds)
{
    return ClampNumber(seconds, 0.0F, kMaxOscSeconds);
}

std::int32_t ClampOscJumpTicks(std::int32_t ticks)
{
    // Integers have no NaN, so there is no check here: -5 gives 0 and 20000000 gives 16777216.
    return std::clamp(ticks, 0, kMaxOscJumpTicks);
}

} // namespace mivo::osc
