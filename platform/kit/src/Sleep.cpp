/*
 * Blocks the calling thread for the given number of milliseconds.
 */
#include "kit/Sleep.h"

#include <chrono>
#include <thread>

namespace kit {

void Sleep(unsigned int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace kit
