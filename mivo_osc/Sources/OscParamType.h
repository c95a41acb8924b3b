#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mivo::osc {

// Type of one OSC argument. int32, float32 and string are read and written;
// int64, float64 and the tags that carry no data (true, false, nil, impulse),
// which peers send as well, are read; a blob tag is recognised so that it can
// be refused by name.
enum class OscParamType : std::uint8_t {
    Unknown = 0,
    Int32 = 1,
    Float32 = 2,
    String = 3,
    Blob = 4,
    Int64 = 5,
    Float64 = 6,
    True = 7,
    False = 8,
    Nil = 9,
    Impulse = 10,
};

// 'i', 'f', 's', 'b', 'h', 'd', 'T', 'F', 'N', 'I' give their type; any other
// character gives Unknown.
OscParamType OscParamTypeFromTag(char tag);

// The tag character of a type; throws std::runtime_error for Unknown or a value
// outside the enumeration.
char OscParamTagFromType(OscParamType type);

// A type-tag string (",ifs") to its types; an empty text gives no types. Throws
// std::runtime_error when a non-empty text does not begin with ",".
std::vector<OscParamType> ParseOscTypeTags(const std::string& tags);

// "," followed by the tag of every type, in order.
std::string BuildOscTypeTags(const std::vector<OscParamType>& types);

} // namespace mivo::osc
