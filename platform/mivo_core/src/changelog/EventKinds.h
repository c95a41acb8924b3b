#pragma once

#include <mivo_core/CL/SongGeometry.h>
#include <mivo_core/cmn/MivoEvent.h>

#include <cstdint>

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
// Where a tick lies as the user names it: "bar 12, beat 3" (the beat at or
// before the tick); "tick 15360" when the geometry does not name its beats.
std::string DescribePosition(const SongGeometry* geometry, std::uint32_t tick);
// "cut at bar 12, beat 1" for sentences to the user, who knows an edit by
// where it lies rather than by its id; DescribeEvent where the geometry does
// not name beats.
std::string DescribeEventAt(const cmn::MivoEvent& event, const SongGeometry* geometry);
// "the code 'Z'" or "the code 0x07" for a character that is not printable.
std::string DescribeCode(unsigned char code);

} // namespace CL::detail
