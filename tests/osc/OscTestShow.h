#pragma once

#include <InterfaceTestShow.h>

#include <memory>
#include <string>
#include <vector>

namespace osc_test {

// 4/4 at 120 beats a minute, 8 bars of quarter notes per song.
constexpr unsigned int kTicksPerQuarter = 480;
// Its end tick.
constexpr unsigned int kSongEnd = 8 * 4 * kTicksPerQuarter;

// A show named `showName` in `folder/show` with the songs given (in show order),
// no changelog.
std::string WriteShow(const interface_test::TempFolder& folder, const std::string& showName,
    const std::vector<std::string>& songNumbers);

// A recording player on a clock that only moves when stepped, so a playing
// player stays where it started.
std::shared_ptr<Interface> MakeStillPlayer(
    const std::string& showFolder, std::shared_ptr<mivo::PlayerOscCallback> osc = nullptr);

} // namespace osc_test
