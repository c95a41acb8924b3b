/*
 * Reads and writes the mixer file's basic fields: single bytes, little-endian 16-bit integers, and
 * strings prefixed with a one-byte length. Any short or failed read or write, whether the stream
 * reports it through its state or by exception, comes out as std::ios_base::failure.
 * Mixer::LoadFromBytes_ and SaveToFile turn that into MixerIoError.
 */
#include "MixerStreamFormat.h"

#include <array>
#include <stdexcept>

namespace mixer_stream {

namespace {

void ReadExactly(std::istream& in, char* buffer, std::size_t count)
{
    // A zero count returns before the stream is touched, so an empty string still reads at end of
    // stream.
    if (count == 0) {
        return;
    }
    try {
        in.read(buffer, static_cast<std::streamsize>(count));
    } catch (...) {
        // A stream whose mask asks for exceptions throws the library's own type.
        throw std::ios_base::failure("mixer settings read failed");
    }
    // Both the stream state and the byte count are checked; getting fewer bytes than asked is a
    // failure.
    if (!in || static_cast<std::size_t>(in.gcount()) != count) {
        throw std::ios_base::failure("mixer settings read failed");
    }
}

void WriteExactly(std::ostream& out, const char* bytes, std::size_t count)
{
    try {
        out.write(bytes, static_cast<std::streamsize>(count));
    } catch (...) {
        throw std::ios_base::failure("mixer settings write failed");
    }
    if (!out) {
        throw std::ios_base::failure("mixer settings write failed");
    }
}

} // namespace

std::uint8_t ReadU8(std::istream& in)
{
    char byte = 0;
    ReadExactly(in, &byte, 1);
    return static_cast<std::uint8_t>(byte);
}

std::uint16_t ReadU16(std::istream& in)
{
    std::array<char, 2> bytes {};
    ReadExactly(in, bytes.data(), bytes.size());
    // Low byte first: the bytes 0x34 then 0x12 give 0x1234.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0])
        | (static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[1])) << 8));
}

std::int16_t ReadI16(std::istream& in)
{
    // The bits are reinterpreted as two's complement, so 0xFFFF reads as -1.
    return static_cast<std::int16_t>(ReadU16(in));
}

std::string ReadShortString(std::istream& in)
{
    const std::size_t length = ReadU8(in);
    std::array<char, 256> buffer {};
    // The length byte is at most 255, so the 256-byte buffer always has room.
    ReadExactly(in, buffer.data(), length);
    return std::string(buffer.data(), length);
}

void WriteU8(std::ostream& out, std::uint8_t value)
{
    const char byte = static_cast<char>(value);
    WriteExactly(out, &byte, 1);
}

void WriteU16(std::ostream& out, std::uint16_t value)
{
    // Low byte first, the same order ReadU16 expects.
    const std::array<char, 2> bytes { static_cast<char>(value & 0xFF), static_cast<char>(value >> 8) };
    WriteExactly(out, bytes.data(), bytes.size());
}

void WriteI16(std::ostream& out, std::int16_t value)
{
    WriteU16(out, static_cast<std::uint16_t>(value));
}

void CheckShortStringLength(const std::string& text)
{
    if (text.size() > kMaxShortStringLength) {
        throw std::length_error("String length is limited to 256 characters");
    }
}

void WriteShortString(std::ostream& out, const std::string& text)
{
    // Checked before anything is written, so a text that is too long leaves no partial field in
    // the stream.
    CheckShortStringLength(text);
    WriteU8(out, static_cast<std::uint8_t>(text.size()));
    WriteExactly(out, text.data(), text.size());
}

} // namespace mixer_stream
