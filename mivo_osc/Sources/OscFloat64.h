#pragma once

#include "OscParam.h"

namespace mivo::osc {

// A float64 argument ('d'), as some peers send numbers. Its text is written as
// a float32's is.
class OscFloat64 : public OscParam {
public:
    explicit OscFloat64(double value);
    // Reads 8 bytes as the IEEE 754 bit pattern; throws std::runtime_error when
    // fewer than 8 remain.
    OscFloat64(const char* data, std::size_t remaining);

    double GetValue() const { return value_; }

    std::string ToString() const override;
    // Beyond the float32 range: its nearest end; NaN stays NaN.
    float ToFloat32() const override;

private:
    double value_;
};

} // namespace mivo::osc
