#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool_test {

// A 16-bit PCM WAV file as written by the engine's render.
struct WavFile {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    // True when the header's data size agrees with the samples in the file
    // (the render completed its header).
    bool headerComplete = false;
    std::vector<std::int16_t> samples; // interleaved
};

// Throws std::runtime_error when the file is missing or is no PCM WAV file.
WavFile ReadWav(const std::string& path);

} // namespace tool_test
