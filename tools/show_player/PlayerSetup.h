#pragma once

#include "ShowPlayerOptions.h"

#include <memory>

namespace mivo {
class Bellwyn2Interface;
}

namespace mivo::show_player {

// The player handle of the show, as the program makes it, with the output the
// options ask for. An offline render runs on a clock that jumps to each
// deadline. Throws std::runtime_error with a sentence when the show cannot be
// loaded or the output cannot be had (no fallback to another output kind, but
// for "automatic").
std::shared_ptr<mivo::Bellwyn2Interface> MakePlayer(const ShowPlayerOptions& options);

// True when the options render offline (no real-time clock).
bool RendersOffline(const ShowPlayerOptions& options);

} // namespace mivo::show_player
