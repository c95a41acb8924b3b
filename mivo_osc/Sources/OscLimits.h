#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mivo::osc {

// Ranges of the values that reach the OSC library from outside: ports typed by
// the user or read from files, and numbers carried by incoming commands. A
// command's number beyond its range is clamped to it; a number that is not a
// number at all is refused.

inline constexpr int kMinOscPort = 1;
inline constexpr int kMaxOscPort = 65535;

// Levels (volume, fade targets) in decibels: from far below audibility to a
// headroom no sound-effect gain needs.
inline constexpr float kMinOscDecibels = -144.0F;
inline constexpr float kMaxOscDecibels = 24.0F;
// A volume change may cross the whole level range, either way.
inline constexpr float kMaxOscDecibelStep = kMaxOscDecibels - kMinOscDecibels;
// Fade times in seconds.
inline constexpr float kMaxOscSeconds = 3600.0F;
// Playhead jumps in ticks; the command gives the direction, so a jump is never negative.
inline constexpr std::int32_t kMaxOscJumpTicks = 1 << 24;

// The largest datagram the server reads; bigger ones are dropped unread.
inline constexpr std::size_t kMaxOscDatagramSize = 8192;

// True for 1 to 65535.
bool IsValidOscPort(int port);
// "OSC port <port> is out of range: a port is a number from 1 to 65535."
std::string OscPortRangeError(int port);

// The clamps of incoming command values. Each throws std::runtime_error
// "OSC argument is not a number." for a NaN.
float ClampOscDecibels(float decibels);
float ClampOscDecibelStep(float decibels);
float ClampOscSeconds(float seconds);
std::int32_t ClampOscJumpTicks(std::int32_t ticks);

} // namespace mivo::osc
