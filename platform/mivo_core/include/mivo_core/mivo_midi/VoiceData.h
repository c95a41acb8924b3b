#pragma once

#include <mivo_core/mivo_midi/VoiceTrack.h>

#include <kit/ptr_map.h>

namespace mivo_midi {

// The voice tracks of one song by track id (the track's index in its MIDI file),
// in ascending id.
using VoiceData = kit::ptr_map<unsigned short, VoiceTrack>;

} // namespace mivo_midi
