/*
 * Checks that VoiceTrack reorders its events into play order. Events are sorted by tick, and
 * within a tick every note-off moves ahead of the other events, while the offs and the rest each
 * keep their file order. Each table row gives the events as written and as expected, and the row's
 * description becomes the test name.
 */
#include <mivo_core/mivo_midi/MidiEvent.h>
#include <mivo_core/mivo_midi/VoiceTrack.h>

#include <CaseName.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using mivo_midi::MidiEvent;
using mivo_midi::VoiceTrack;

namespace {

// Every helper writes to channel 0, so the order depends only on tick and event kind.
MidiEvent On(std::uint32_t tick, int note, int velocity = 90)
{
    return MidiEvent::NoteOn(tick, 0, note, velocity);
}

MidiEvent Off(std::uint32_t tick, int note)
{
    return MidiEvent::NoteOff(tick, 0, note);
}

MidiEvent Volume(std::uint32_t tick, int value)
{
    // Controller 7 serves as a non-note event that must keep its place behind the offs.
    return MidiEvent::ControlChange(tick, 0, 7, value);
}

struct Order {
    const char* what;
    std::vector<MidiEvent> given;
    std::vector<MidiEvent> played;
};

// Each Order row becomes one instance of the parameterised test.
class VoiceTrackOrder : public ::testing::TestWithParam<Order> { };

// Tick order; on a tick the note-offs first, everything else as the file has it.
TEST_P(VoiceTrackOrder, PutsNoteOffsFirstOnATickAndKeepsTheRestInFileOrder)
{
    const Order& c = GetParam();
    // The description is streamed after a failure so the report names the row that went wrong.
    EXPECT_EQ(VoiceTrack(1, "Piano", c.given).GetEvents(), c.played) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, VoiceTrackOrder,
    ::testing::Values(Order { "in play order already",
                          { Volume(0, 100), On(0, 60), Off(480, 60), On(480, 62), Off(960, 62) },
                          { Volume(0, 100), On(0, 60), Off(480, 60), On(480, 62), Off(960, 62) } },
        Order { "off written after the next note on its tick",
            { Volume(0, 100), On(0, 60), On(480, 62), Off(480, 60), Volume(480, 90), Off(960, 62) },
            { Volume(0, 100), On(0, 60), Off(480, 60), On(480, 62), Volume(480, 90), Off(960, 62) } },
        Order { "note-on of velocity 0 is an off", { On(480, 62), On(480, 60, 0) },
            { On(480, 60, 0), On(480, 62) } },
        Order { "several offs on a tick keep their order",
            { On(480, 65), Off(480, 60), Volume(480, 80), Off(480, 62), Off(480, 61) },
            { Off(480, 60), Off(480, 62), Off(480, 61), On(480, 65), Volume(480, 80) } },
        Order { "first and last ticks reordered",
            { Volume(0, 100), Off(0, 59), On(240, 60), On(480, 61), Off(480, 60) },
            { Off(0, 59), Volume(0, 100), On(240, 60), Off(480, 60), On(480, 61) } },
        Order { "ticks out of order", { On(480, 62), Off(960, 62), Volume(480, 90), On(0, 60), Off(480, 60) },
            { On(0, 60), Off(480, 60), On(480, 62), Volume(480, 90), Off(960, 62) } }),
    [](const auto& param) { return mivo::test::CaseName(param.param.what); });

} // namespace
