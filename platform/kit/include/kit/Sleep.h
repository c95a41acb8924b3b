#pragma once

namespace kit {

void Sleep(unsigned int milliseconds);

} // namespace kit
