/*
 * Builds Standard MIDI File bytes by hand for reader tests. Fields are written big-endian and
 * joined with Cat. Each chunk gets its four-letter type and a 32-bit length. OneTrack wraps a body
 * in a header and a single track that ends with an end-of-track event.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Hand-made Standard MIDI File bytes for reader tests.
namespace smf_bytes {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

inline Bytes U32(std::uint32_t v)
{
    // Most significant byte first, e.g. 6 gives 00 00 00 06.
    return { std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v) };
}

inline Bytes Header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division)
{
    return Cat({ { 'M', 'T', 'h', 'd' }, U32(6),
        { std::uint8_t(format >> 8), std::uint8_t(format), std::uint8_t(tracks >> 8), std::uint8_t(tracks),
            std::uint8_t(division >> 8), std::uint8_t(division) } });
}

inline Bytes Chunk(const std::string& type, const Bytes& body)
{
    return Cat({ Bytes(type.begin(), type.end()), U32(static_cast<std::uint32_t>(body.size())), body });
}

inline Bytes Track(const Bytes& body)
{
    return Chunk("MTrk", body);
}

// A zero delta time, then the end-of-track meta event with no data.
inline const Bytes kEndOfTrack { 0x00, 0xFF, 0x2F, 0x00 };

// A one-track format 0 file holding `body` then an end of track.
inline Bytes OneTrack(const Bytes& body)
{
    return Cat({ Header(0, 1, 480), Track(Cat({ body, kEndOfTrack })) });
}

} // namespace smf_bytes
