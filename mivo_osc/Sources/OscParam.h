#pragma once

#include "OscParamType.h"

#include <cstdint>
#include <string>

namespace mivo::osc {

// One argument of a parsed OSC message. The conversions a type does not support
// throw std::runtime_error with a sentence naming the target type.
class OscParam {
public:
    explicit OscParam(OscParamType type);
    virtual ~OscParam();

    OscParam(const OscParam&) = delete;
    OscParam& operator=(const OscParam&) = delete;

    OscParamType GetType() const { return type_; }
    // Bytes of the datagram this argument was read from (0 when it was made from a value).
    std::size_t GetConsumed() const { return consumed_; }

    virtual std::string ToString() const;
    virtual std::int32_t ToInt32() const;
    virtual float ToFloat32() const;

protected:
    void SetConsumed(std::size_t consumed) { consumed_ = consumed; }

private:
    OscParamType type_;
    std::size_t consumed_ = 0;
};

} // namespace mivo::osc
