#pragma once

#include <string>
#include <vector>

namespace CL {
class ChangeLog;
}
namespace mivo_midi {
class ShowData;
}

namespace mivo_ext::queries {

// The tempo scales that will not play as their edit reads, one sentence each (the
// first problem of each): a factor that is no positive number (playback ignores
// it), a region that ends at or before its start or starts at or past the song's
// end (no effect), a factor outside the 25% to 400% the editor allows (played as
// it is). Only scales that act in this product, of songs the show has, by song and
// tick. Overlapping scales multiply, which is how nested slow-downs are meant to
// combine, so that is no warning. E.g. `Song 1, bar 6 beat 1 to bar 8 beat 1: the
// tempo scale of 500% lies outside the 25% to 400% that edits allow; it is played
// as it is.`
std::vector<std::string> FindTempoScaleWarnings(
    const CL::ChangeLog& changelog, const mivo_midi::ShowData& show);

} // namespace mivo_ext::queries
