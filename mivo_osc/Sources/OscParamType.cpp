/*
 * Maps between OSC type-tag characters and OscParamType in both directions, and between a whole
 * tag string and a list of types. Parsing never fails on an unfamiliar character; it turns it into
 * Unknown and leaves the refusal to the argument reader, while building throws on Unknown.
 */
#include "OscParamType.h"

#include <stdexcept>

namespace mivo::osc {

OscParamType OscParamTypeFromTag(char tag)
{
    switch (tag) {
    case 'i':
        return OscParamType::Int32;
    case 'f':
        return OscParamType::Float32;
    case 's':
        return OscParamType::String;
    case 'b':
        return OscParamType::Blob;
    case 'h':
        return OscParamType::Int64;
    case 'd':
        return OscParamType::Float64;
    case 'T':
        return OscParamType::True;
    case 'F':
        return OscParamType::False;
    case 'N':
        return OscParamType::Nil;
    case 'I':
        return OscParamType::Impulse;
    default:
        return OscParamType::Unknown;
    }
}

char OscParamTagFromType(OscParamType type)
{
    switch (type) {
    case OscParamType::Int32:
        return 'i';
    case OscParamType::Float32:
        return 'f';
    case OscParamType::String:
        return 's';
    case OscParamType::Blob:
        return 'b';
    case OscParamType::Int64:
        return 'h';
    case OscParamType::Float64:
        return 'd';
    case OscParamType::True:
        return 'T';
    case OscParamType::False:
        return 'F';
    case OscParamType::Nil:
        return 'N';
    case OscParamType::Impulse:
        return 'I';
    case OscParamType::Unknown:
        break;
    }
    // Reached for Unknown and for any value outside the enumeration, as the switch has no default.
    throw std::runtime_error("Unknown OSC Param Type has no character representation.");
}

std::vector<OscParamType> ParseOscTypeTags(const std::string& tags)
{
    std::vector<OscParamType> types;
    // An empty text means no arguments rather than an error.
    if (tags.empty()) {
        return types;
    }
    if (tags.front() != ',') {
        throw std::runtime_error("OSC Parameter lists always start with a comma. This one did not.");
    }
    // Every character after the comma is one type: ",ifs" gives Int32, Float32 and String, and ","
    // alone gives none.
    types.reserve(tags.size() - 1);
    for (std::size_t i = 1; i < tags.size(); ++i) {
        types.push_back(OscParamTypeFromTag(tags[i]));
    }
    return types;
}

std::string BuildOscTypeTags(const std::vector<OscParamType>& types)
{
    // An empty list still yields ",", so the result always starts with the comma that
    // ParseOscTypeTags requires.
    std::string tags(1, ',');
    for (OscParamType type : types) {
        tags.push_back(OscParamTagFromType(type));
    }
    return tags;
}

} // namespace mivo::osc
