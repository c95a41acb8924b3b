#pragma once

#include <string>

#include "mivo_midi_app_core/MixerIoError.h"
#include "mivo_midi_app_core/mivo_midi_app_core_export.h"

// The mixer settings file was read, but its content is not a mixer settings
// file of our layout.
class MIVO_MIDI_APP_CORE_EXPORT MixerInvalidFileError : public MixerIoError {
public:
    explicit MixerInvalidFileError(const std::string& message);
    MixerInvalidFileError(const MixerInvalidFileError&) = default;
    MixerInvalidFileError(MixerInvalidFileError&&) = default;
    MixerInvalidFileError& operator=(const MixerInvalidFileError&) = default;
    MixerInvalidFileError& operator=(MixerInvalidFileError&&) = default;
    ~MixerInvalidFileError() override;
};
