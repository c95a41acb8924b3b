#pragma once

#include "OscParam.h"

namespace mivo::osc {

// An int64 argument ('h'), as some peers send integers.
class OscInt64 : public OscParam {
public:
    explicit OscInt64(std::int64_t value);
    // Reads 8 bytes; throws std::runtime_error when fewer than 8 remain.
    OscInt64(const char* data, std::size_t remaining);

    std::int64_t GetValue() const { return value_; }

    std::string ToString() const override; // decimal
    // Beyond the int32 range: its nearest end (a command clamps further).
    std::int32_t ToInt32() const override;
    float ToFloat32() const override;

private:
    std::int64_t value_;
};

} // namespace mivo::osc
