/*
 * Mixer error type derived from kit::IoError, carrying only its message.
 */
#include "mivo_midi_app_core/MixerIoError.h"

MixerIoError::MixerIoError(const std::string& message)
    : kit::IoError(message)
{
}

MixerIoError::~MixerIoError() = default;
