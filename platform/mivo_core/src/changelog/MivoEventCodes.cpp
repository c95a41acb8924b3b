/*
 * Maps each event code to its display name for edits. Most names match the code, but AmbientSfx
 * shows as "Ambient Sfx" and Osc shows as "OSC".
 */
#include "mivo_core/codes/MivoEventCodes.h"

namespace codes {

const std::map<int, std::string> editNameByMivoEventCode = {
    { Vamp, "Vamp" },
    { Repeat, "Repeat" },
    { Cut, "Cut" },
    { Transpose, "Transpose" },
    { TempoScale, "TempoScale" },
    { Marker, "Marker" },
    { Click, "Click" },
    { Fermata, "Fermata" },
    { Caesura, "Caesura" },
    { Sfx, "Sfx" },
    { AmbientSfx, "Ambient Sfx" },
    { Osc, "OSC" },
};

} // namespace codes
