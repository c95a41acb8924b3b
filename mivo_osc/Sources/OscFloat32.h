#pragma once

#include "OscParam.h"

namespace mivo::osc {

// A float32 argument. Its text has six decimals with a point whatever the
// user's locale, so what we log or send on is read back the same everywhere.
class OscFloat32 : public OscParam {
public:
    explicit OscFloat32(float value);
    // Reads 4 bytes as the IEEE 754 bit pattern; throws std::runtime_error when
    // fewer than 4 remain.
    OscFloat32(const char* data, std::size_t remaining);

    float GetValue() const { return value_; }

    std::string ToString() const override;
    float ToFloat32() const override;

private:
    float value_;
};

} // namespace mivo::osc
