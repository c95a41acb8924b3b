#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace kit {
class CoutBuffer;
}

namespace cmn {

// A sequence of timeline entries of one kind, as the timeline library writes and
// lists them. The virtual operations keep this order (other modules rely on it).
class MIVOSequence {
public:
    // Event code of the entries.
    virtual unsigned char GetEventCode() const = 0;
    // Binary form: the code byte, the entry count (uint32 little-endian), the entries.
    virtual void Write(std::ostream& out) const = 0;
    virtual std::size_t GetEventCount() const = 0;
    // One line (without line end): "<edit name>Sequence(code=0x.., event count = n)".
    virtual void Describe(kit::CoutBuffer& out) const = 0;
    virtual void Describe(std::ostream& out) const = 0;
    // `indent` tabs and the description, then one line per entry, one tab deeper.
    virtual void Print(kit::CoutBuffer& out, int indent) const = 0;
    virtual void Print(std::ostream& out, int indent) const = 0;
    virtual ~MIVOSequence();
};

// The one-line description for a sequence of `count` entries with event code `code`.
std::string DescribeSequence(unsigned char code, std::size_t count);

} // namespace cmn
