#pragma once

#include "OscParam.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace mivo::osc {

// One OSC message parsed from a datagram: the address and its arguments (int32,
// float32, string, int64, float64, and true, false, nil and impulse, which carry
// no data). Bundles, blobs and unknown type tags are refused. Messages are
// handed on by const reference and never copied.
class OscMessage {
public:
    using Params = std::vector<std::unique_ptr<OscParam>>;

    // Parses the message at the start of `data`; throws std::runtime_error with a
    // full sentence on malformed input. Bytes after the last argument are ignored.
    OscMessage(const char* data, std::size_t size);
    ~OscMessage();

    OscMessage(const OscMessage&) = delete;
    OscMessage& operator=(const OscMessage&) = delete;

    const std::string& GetAddress() const { return address_; }
    const Params& GetParams() const { return params_; }
    std::size_t GetParamCount() const { return params_.size(); }
    // Throws std::out_of_range for an index past the last argument.
    const OscParam& GetParam(std::size_t index) const { return *params_.at(index); }
    // Bytes of the datagram that the address, type tags and arguments took.
    std::size_t GetConsumed() const { return consumed_; }

private:
    std::string address_;
    Params params_;
    std::size_t consumed_ = 0;
};

} // namespace mivo::osc
