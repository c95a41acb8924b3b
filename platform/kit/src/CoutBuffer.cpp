/*
 * Gathers text in buffer_ and writes it to the target stream, std::cout unless one is given, in
 * one piece on Flush or on destruction.
 */
#include "kit/CoutBuffer.h"

#include <iostream>
#include <mutex>

namespace kit {
namespace {
std::mutex& OutputMutex()
{
    static std::mutex m;
    return m;
}
} // namespace

CoutBuffer::CoutBuffer()
    : target_(std::cout)
{
}
CoutBuffer::CoutBuffer(std::ostream& target)
    : target_(target)
{
}

CoutBuffer::~CoutBuffer()
{
    Flush();
}

std::string CoutBuffer::str() const
{
    return buffer_.str();
}

void CoutBuffer::Flush()
{
    std::string text = buffer_.str();
    if (text.empty()) {
        return;
    }
    {
        // One mutex for every buffer, so two flushes never interleave their text.
        std::lock_guard<std::mutex> lock(OutputMutex());
        target_ << text;
        target_.flush();
    }
    buffer_.str(std::string());
}

} // namespace kit
