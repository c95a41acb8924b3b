/*
 * Error type derived from MixerIoError, so MixerIoError handlers also catch it.
 */
#include "mivo_midi_app_core/MixerInvalidFileError.h"

MixerInvalidFileError::MixerInvalidFileError(const std::string& message)
    : MixerIoError(message)
{
}

MixerInvalidFileError::~MixerInvalidFileError() = default;
