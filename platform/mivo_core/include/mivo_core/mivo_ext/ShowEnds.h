#pragma once

#include <kit/Exceptions.h>

namespace mivo_ext {

// There is no song after the given one (get_song_after).
class EndOfShow : public kit::RuntimeError {
public:
    explicit EndOfShow(const std::string& message);
    ~EndOfShow() override;
};

// There is no song before the given one (get_song_before).
class StartOfShow : public kit::RuntimeError {
public:
    explicit StartOfShow(const std::string& message);
    ~StartOfShow() override;
};

} // namespace mivo_ext
