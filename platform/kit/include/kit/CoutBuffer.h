#pragma once

#include <iosfwd>
#include <sstream>
#include <string>

namespace kit {

// Collects diagnostic text and writes it to standard output in one piece, so
// lines from several threads do not interleave. Written when flushed or destroyed.
class CoutBuffer {
public:
    CoutBuffer();
    explicit CoutBuffer(std::ostream& target);
    ~CoutBuffer();
    CoutBuffer(const CoutBuffer&) = delete;
    CoutBuffer& operator=(const CoutBuffer&) = delete;

    template <typename T> CoutBuffer& operator<<(const T& value)
    {
        buffer_ << value;
        return *this;
    }

    std::string str() const;
    void Flush();

private:
    std::ostream& target_;
    std::ostringstream buffer_;
};

} // namespace kit
