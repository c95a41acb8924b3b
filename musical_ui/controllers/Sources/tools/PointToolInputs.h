#pragma once

#include <cstdint>

class Interface;
class QObject;

namespace mivo::qt {

class BarListModel;

// What the caesura and OSC cue tools share beyond the edit-tool framework.
namespace point_tool {

// Fills the window's microshift inputs for the chosen in bar and in beat: the
// room after the beat as the maximum (none disables the slider), and on the
// partial beat that holds the song's start the distance up to
// `minStartTick` as minimum and value (0 elsewhere).
void RefreshMicroshift(
    QObject* window, const BarListModel& bars, Interface& player, std::uint32_t minStartTick);

} // namespace point_tool

} // namespace mivo::qt
