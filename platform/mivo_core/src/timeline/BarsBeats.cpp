/*
 * Stores a beat's bar label in a fixed-size inline array instead of a std::string, and turns it
 * back into text, a debug line, or an equality check.
 */
#include <mivo_core/TL/BarsBeats.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace TL {

// The label is copied without a terminator. LabelFits guards the copy, so a label that fills all
// kMaxLabelBytes leaves no room for a NUL.
BarsBeats::BarsBeats(std::uint32_t tick_, std::string_view barLabel, std::int32_t beat_)
    : tick(tick_)
    , beat(beat_)
{
    if (!LabelFits(barLabel)) {
        throw std::length_error("The bar label \"" + std::string(barLabel) + "\" is longer than "
            + std::to_string(kMaxLabelBytes) + " bytes.");
    }
    std::memcpy(label, barLabel.data(), barLabel.size());
}

std::string BarsBeats::bar_number() const
{
    // Reads up to the first NUL, or all kMaxLabelBytes when there is none.
    const void* end = std::memchr(label, '\0', kMaxLabelBytes);
    const std::size_t length
        = end ? static_cast<std::size_t>(static_cast<const char*>(end) - label) : kMaxLabelBytes;
    return std::string(label, length);
}

std::string BarsBeats::WriteString() const
{
    std::ostringstream text;
    text << "bar " << bar_number() << " beat " << beat << " tick " << tick;
    return text.str();
}

// All kMaxLabelBytes label bytes are compared, including any bytes after the terminator.
bool operator==(const BarsBeats& a, const BarsBeats& b)
{
    return a.tick == b.tick && a.beat == b.beat
        && std::memcmp(a.label, b.label, BarsBeats::kMaxLabelBytes) == 0;
}

} // namespace TL
