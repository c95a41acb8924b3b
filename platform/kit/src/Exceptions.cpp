#include "kit/Exceptions.h"

namespace kit {

// Out-of-line destructors anchor the type information in this library, so that a
// catch in another library matches.
RuntimeError::RuntimeError(const std::string& message)
    : std::runtime_error(message)
{
}
RuntimeError::~RuntimeError() = default;
IoError::IoError(const std::string& message)
    : RuntimeError(message)
{
}
IoError::~IoError() = default;
ReadError::ReadError(const std::string& message, int error)
    : IoError(message)
    , error_(error)
{
}
ReadError::~ReadError() = default;
NotImplementedError::NotImplementedError(const std::string& message)
    : RuntimeError(message)
{
}
NotImplementedError::~NotImplementedError() = default;

} // namespace kit
