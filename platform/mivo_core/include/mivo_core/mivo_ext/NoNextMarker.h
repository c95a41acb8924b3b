#pragma once

#include <kit/Exceptions.h>

namespace mivo_ext {

// There is no marker after the position (a seek to the next marker cannot move).
class NoNextMarker : public kit::RuntimeError {
public:
    explicit NoNextMarker(const std::string& message);
    ~NoNextMarker() override;
};

} // namespace mivo_ext
