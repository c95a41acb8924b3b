/*
 * Parses one OSC datagram into an address and a list of owned arguments. The address string is
 * read first, then an optional type-tag string, and each tag picks a reader that takes its bytes
 * from the running offset. Any reader's exception leaves the constructor, so a half-read message
 * is never returned.
 */
#include "OscMessage.h"

#include "OscFloat32.h"
#include "OscFloat64.h"
#include "OscInt32.h"
#include "OscInt64.h"
#include "OscString.h"
#include "OscTagOnly.h"

#include <algorithm>
#include <stdexcept>

namespace mivo::osc {

namespace {

std::unique_ptr<OscParam> ReadParam(OscParamType type, const char* data, std::size_t remaining)
{
    switch (type) {
    case OscParamType::Int32:
        return std::make_unique<OscInt32>(data, remaining);
    case OscParamType::Float32:
        return std::make_unique<OscFloat32>(data, remaining);
    case OscParamType::String:
        return std::make_unique<OscString>(data, remaining);
    case OscParamType::Int64:
        return std::make_unique<OscInt64>(data, remaining);
    case OscParamType::Float64:
        return std::make_unique<OscFloat64>(data, remaining);
    case OscParamType::True:
    case OscParamType::False:
    case OscParamType::Nil:
    case OscParamType::Impulse:
        // These four carry no data, so they are built from the tag alone and consume no bytes of
        // the datagram.
        return std::make_unique<OscTagOnly>(type);
    case OscParamType::Blob:
    case OscParamType::Unknown:
        break;
    }
    // Reached for Blob, Unknown and any value outside the enumeration, since the switch has no
    // default.
    throw std::runtime_error("Unsupported or unknown OSC Type.");
}

} // namespace

OscMessage::OscMessage(const char* data, std::size_t size)
{
    std::size_t offset = 0;
    address_ = OscString::Read(data, size, offset);
    if (address_ == "#bundle") {
        throw std::runtime_error("OSC Bundle detected. OSC Bundles unsupported at this time.");
    }
    // A datagram that ends after the address, or whose next byte is not a comma, is taken as a
    // message without arguments.
    if (offset >= size || data[offset] != ',') {
        consumed_ = offset;
        return;
    }
    std::size_t tagsSize = 0;
    const std::vector<OscParamType> types
        = ParseOscTypeTags(OscString::Read(data + offset, size - offset, tagsSize));
    offset += tagsSize;
    // Most arguments take at least 4 bytes; those that take none are bounded by
    // the tags the datagram holds.
    params_.reserve(std::min(types.size(), (size - offset) / 4));
    // Each argument starts where the previous one ended: with ",if" the int32 takes 4 bytes and
    // the float32 is read 4 bytes further on.
    for (OscParamType type : types) {
        auto param = ReadParam(type, data + offset, size - offset);
        offset += param->GetConsumed();
        params_.push_back(std::move(param));
    }
    consumed_ = offset;
}

OscMessage::~OscMessage() = default;

} // namespace mivo::osc
