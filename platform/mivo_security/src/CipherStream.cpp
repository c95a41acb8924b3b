#include "mivo_security/CipherStream.h"

namespace mivo_sec {

// Out of line, so that the type information lives in this library once.
CipherStream::~CipherStream() = default;

} // namespace mivo_sec
