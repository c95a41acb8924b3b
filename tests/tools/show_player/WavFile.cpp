/*
 * Reads a whole WAV file into memory, checks the RIFF and WAVE tags, then walks the chunks from
 * offset 12. The "fmt " chunk fills in the format, and must come before the data chunk, which must
 * hold 16-bit samples. At the first data chunk it decodes the samples and returns. A data chunk
 * shorter than its header claims yields the samples present, with headerComplete false.
 */
#include "WavFile.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tool_test {
namespace {

// Little-endian: the bytes 01 02 00 00 give 0x0201 = 513.
std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

WavFile ReadWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("The WAV file \"" + path + "\" cannot be opened.");
    }
    const std::vector<unsigned char> bytes(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0
        || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        throw std::runtime_error("\"" + path + "\" is no WAV file.");
    }
    WavFile wav;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        const std::uint32_t size = U32(chunk + 4);
        const std::size_t body = at + 8;
        // An "fmt " chunk with fewer than 16 bytes left in the file is skipped like any other
        // chunk. Format tag 1 is PCM.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && body + 16 <= bytes.size()) {
            if (U16(bytes.data() + body) != 1) {
                throw std::runtime_error("\"" + path + "\" is not PCM.");
            }
            wav.channels = U16(bytes.data() + body + 2);
            wav.sampleRate = static_cast<int>(U32(bytes.data() + body + 4));
            wav.bitsPerSample = U16(bytes.data() + body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || wav.bitsPerSample != 16) {
                throw std::runtime_error("\"" + path + "\" holds no 16-bit samples.");
            }
            const std::size_t available = bytes.size() - body;
            wav.headerComplete = size == available;
            // Samples are read from the smaller of the declared and the present length. A size of
            // 1000 with 998 bytes present gives 499 samples and headerComplete false.
            const std::size_t count = std::min<std::size_t>(size, available) / 2;
            wav.samples.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                wav.samples[i] = static_cast<std::int16_t>(U16(bytes.data() + body + 2 * i));
            }
            return wav;
        }
        // Chunks are padded to even lengths: a size of 3 puts the next chunk at body + 4.
        at = body + size + (size & 1);
    }
    // Reached when the chunks run out with no data chunk.
    throw std::runtime_error("\"" + path + "\" has no data chunk.");
}

} // namespace tool_test
