#pragma once

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/Osc.h>
#include <mivo_core/CL/Sfx.h>
#include <mivo_core/CL/SongLog.h>
#include <mivo_core/CL/TempoScale.h>

#include <cstdint>
#include <memory>
#include <string>

namespace mivo::bench {

// A rehearsal team's edits, many times over: mostly markers, cuts and tempo
// scales over 40 songs, one in a hundred an OSC cue, one in a hundred a sound
// effect. Version 1.0.
inline CL::ChangeLog MakeManyEdits(int events)
{
    CL::ChangeLog changelog;
    changelog.SetVersion(cmn::MIVOVersion(1, 0));
    constexpr int kSongs = 40;
    for (int i = 0; i < events; ++i) {
        CL::SongLog& song = changelog.GetOrAddSongLog(std::to_string(i % kSongs + 1));
        const auto tick = static_cast<std::uint32_t>(i / kSongs * 480);
        const std::string id = std::to_string(i);
        switch (i % 100) {
        case 0:
            song.Add(std::make_unique<CL::Osc>(
                tick, "OSC" + id, CL::OscProperties("/cue/" + id + "/go", "NETWORK0")));
            break;
        case 1: {
            CL::SfxProperties sfx;
            sfx.name = "Thunder";
            sfx.sfxId = "thunder";
            song.Add(std::make_unique<CL::Sfx>(tick, "SFX" + id, sfx));
            break;
        }
        default:
            if (i % 3 == 0) {
                song.Add(std::make_unique<CL::Cut>(tick, tick + 240, "CUT" + id, 0));
            } else if (i % 3 == 1) {
                song.Add(std::make_unique<CL::TempoScale>(tick, tick + 240, "TEMPO" + id, 0.9));
            } else {
                song.Add(std::make_unique<CL::Marker>(tick, "MARKER" + id, "Verse " + id));
            }
        }
    }
    return changelog;
}

} // namespace mivo::bench
