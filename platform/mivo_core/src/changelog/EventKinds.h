#pragma once

#include <cmn/MivoEvent.h>

#include <string>
#include <vector>

// The table of event kinds that the events, the editor and the file reader share.
namespace CL::detail {

enum class ValueKind { Int, Float, Text, Osc, Sfx };

struct EventKind {
    unsigned char code;
    const char* editName; // as codes::editNameByMivoEventCode gives it
    const char* displayName; // in sentences shown to the user
    const char* idPrefix; // of suggested ids
    bool paired; // a region from start to end
    ValueKind valueKind;
    int minInt; // the integer value's range (Int kinds)
    int maxInt;
    double minFloat; // the float value's range (Float kinds)
    double maxFloat;
};

const std::vector<EventKind>& AllEventKinds();
// Null for a code that is no event kind.
const EventKind* FindEventKind(unsigned char code);
// "Cut \"CUT12\"" (the display name and the id), for sentences.
std::string DescribeEvent(const cmn::MivoEvent& event);
// "the code 'Z'" or "the code 0x07" for a character that is not printable.
std::string DescribeCode(unsigned char code);

} // namespace CL::detail
