#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// Field encodings of the mixer settings file: little-endian integers and short
// strings (one length byte, then the bytes). Library-internal.
//
// Every failed or short read and every failed write throws
// std::ios_base::failure constructed here, whatever the stream's exception
// mask: failures thrown from inside libstdc++ (GCC 12) carry the old-ABI type
// and would slip past a `catch (const std::ios_base::failure&)`.
namespace mixer_stream {

inline constexpr std::size_t kMaxShortStringLength = 255;

std::uint8_t ReadU8(std::istream& in);
std::uint16_t ReadU16(std::istream& in);
std::int16_t ReadI16(std::istream& in);
std::string ReadShortString(std::istream& in);

void WriteU8(std::ostream& out, std::uint8_t value);
void WriteU16(std::ostream& out, std::uint16_t value);
void WriteI16(std::ostream& out, std::int16_t value);
// Throws std::length_error before writing anything when the text is longer
// than 255 bytes.
void WriteShortString(std::ostream& out, const std::string& text);
void CheckShortStringLength(const std::string& text);

} // namespace mixer_stream
