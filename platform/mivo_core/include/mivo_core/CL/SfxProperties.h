#pragma once

#include <string>

namespace CL {

// How a sound-effect event plays its audio. Texts come from changelog files and
// are outside input: audioFile is a bare file name inside the show folder (the
// editor refuses anything with a path in it).
struct SfxProperties {
    std::string name; // shown in lists
    std::string sfxId; // the show's sound-effect source, empty for a custom file
    std::string audioFile; // custom audio file (bare name), empty for a source
    std::string outputPathId; // CL::OutputPath id to play on, empty for the default output
    int command = 0; // 0 play, 1 stop
    double volume = 1.0; // linear gain, 0 or more
    double pan = 50.0; // 0 (left) to 100 (right)
    double reverb = 50.0; // 0 to 100
    int fadeInMs = 0;
    int fadeOutMs = 0;
    bool loop = false;

    friend bool operator==(const SfxProperties&, const SfxProperties&) = default;
};

} // namespace CL
