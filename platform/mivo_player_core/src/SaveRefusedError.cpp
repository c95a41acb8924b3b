/*
 * An error raised with a message, built wholly on kit::RuntimeError.
 */
#include <mivo_player_core/SaveRefusedError.h>

SaveRefusedError::SaveRefusedError(const std::string& message)
    : kit::RuntimeError(message)
{
}

SaveRefusedError::~SaveRefusedError() = default;
