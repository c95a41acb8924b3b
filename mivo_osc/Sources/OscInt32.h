#pragma once

#include "OscParam.h"

namespace mivo::osc {

// An int32 argument.
class OscInt32 : public OscParam {
public:
    explicit OscInt32(std::int32_t value);
    // Reads 4 bytes; throws std::runtime_error when fewer than 4 remain.
    OscInt32(const char* data, std::size_t remaining);

    std::int32_t GetValue() const { return value_; }

    std::string ToString() const override; // decimal
    std::int32_t ToInt32() const override;
    float ToFloat32() const override;

private:
    std::int32_t value_;
};

} // namespace mivo::osc
