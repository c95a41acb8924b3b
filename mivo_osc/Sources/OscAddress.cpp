/*
 * Parses an OSC address that begins with "/mivo/" into the fields of OscAddress. The text after
 * the prefix is split on "/" into elements, which are then read as key and value pairs. An element
 * left over at the end with no partner becomes the command.
 */
#include "OscAddress.h"

#include <stdexcept>
#include <vector>

namespace mivo::osc {

namespace {

const std::string kPrefix = "/mivo/";

// The elements after the prefix; "//" gives an empty element, a "/" at the end none.
std::vector<std::string> SplitElements(const std::string& address)
{
    std::vector<std::string> elements;
    // Starts after the prefix, so its trailing slash does not produce an element.
    std::size_t start = kPrefix.size();
    while (start < address.size()) {
        const std::size_t slash = address.find('/', start);
        if (slash == std::string::npos) {
            elements.push_back(address.substr(start));
            break;
        }
        elements.push_back(address.substr(start, slash - start));
        start = slash + 1;
    }
    return elements;
}

} // namespace

OscAddress::OscAddress(const std::string& address)
{
    // An address shorter than the prefix cannot hold it; "/mivo" alone fails here.
    if (address.size() < kPrefix.size()) {
        throw std::runtime_error("OSC command is too short for processing.");
    }
    if (address.compare(0, kPrefix.size(), kPrefix) != 0) {
        throw std::runtime_error("OSC commands to MIVO software must start with /mivo/");
    }
    // "/mivo/song/12/play" splits into song, 12 and play: the pair sets song to "12", and play,
    // left alone, becomes the command.
    const std::vector<std::string> elements = SplitElements(address);
    std::size_t i = 0;
    while (i < elements.size()) {
        // With an odd number of elements the last is the command; with an even number every
        // element is a key or a value and command stays empty.
        if (i + 1 == elements.size()) {
            command = elements[i];
            break;
        }
        const std::string& key = elements[i];
        const std::string& value = elements[i + 1];
        if (key == "show") {
            show = value;
        } else if (key == "song") {
            song = value;
        } else if (key == "event") {
            // event and sfx share id; only the flags tell which key was given, and both flags end
            // up true when both keys appear.
            id = value;
            isEvent = true;
        } else if (key == "sfx") {
            id = value;
            isSfx = true;
        } else {
            throw std::runtime_error("Unknown OSC command part: " + key);
        }
        i += 2;
    }
}

} // namespace mivo::osc
