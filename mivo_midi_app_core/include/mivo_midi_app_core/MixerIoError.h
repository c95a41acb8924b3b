#pragma once

#include <string>

#include <kit/Exceptions.h>

#include "mivo_midi_app_core/mivo_midi_app_core_export.h"

// The mixer settings file could not be opened, read or written, or a
// round-trip self-test failed. Exported so that callers outside the library
// catch it by type.
class MIVO_MIDI_APP_CORE_EXPORT MixerIoError : public kit::IoError {
public:
    explicit MixerIoError(const std::string& message);
    MixerIoError(const MixerIoError&) = default;
    MixerIoError(MixerIoError&&) = default;
    MixerIoError& operator=(const MixerIoError&) = default;
    MixerIoError& operator=(MixerIoError&&) = default;
    ~MixerIoError() override;
};
