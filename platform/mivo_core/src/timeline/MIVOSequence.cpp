/*
 * Gives the sequence class its out-of-line destructor and a readable text for a sequence's event
 * code and size.
 */
#include <mivo_core/cmn/MIVOSequence.h>

#include <mivo_core/codes/MivoEventCodes.h>

#include <sstream>

namespace cmn {

MIVOSequence::~MIVOSequence() = default;

std::string DescribeSequence(unsigned char code, std::size_t count)
{
    std::ostringstream text;
    auto name = codes::editNameByMivoEventCode.find(code);
    if (name != codes::editNameByMivoEventCode.end()) {
        text << name->second;
    }
    // With no known name, code 0x2A and 5 events read "Sequence(code=0x2a, event count = 5)".
    text << "Sequence(code=0x" << std::hex << static_cast<unsigned>(code) << std::dec
         << ", event count = " << count << ")";
    return text.str();
}

} // namespace cmn
