#pragma once

#include <cstdint>

namespace mivo_midi {

// One MIDI message in a MidiBuffer, with the track it belongs to and the tick it
// is due at, or a cue told when that tick sounds. The output sends it at the time
// its tick has within the buffer's MIDI clock.
struct BufferEvent {
    // Order of messages on one tick: what is released goes first, then the state
    // (controllers, programs), then the new notes.
    enum Order : std::uint8_t { kRelease = 0, kControl = 1, kNoteOn = 2 };

    std::uint32_t tick = 0;
    std::uint32_t sequence = 0; // insertion order, keeps the stream's order on ties
    std::uint16_t trackId = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint8_t order = kControl;
    // Sent at the start of the buffer's clock, before every timed message
    // (releases and controller chases after a jump, seek or song change).
    bool immediate = false;
    // A click of the metronome: the output applies the click level as it sends it.
    bool click = false;
    // Not 0: no message but the id of a cue, told to the output's cue callback when
    // its tick sounds (with the notes of that tick).
    std::uint32_t cue = 0;

    bool IsCue() const { return cue != 0; }
    std::uint8_t Kind() const { return static_cast<std::uint8_t>(status & 0xF0); }
    std::uint8_t Channel() const { return static_cast<std::uint8_t>(status & 0x0F); }
    int Size() const { return (Kind() == 0xC0 || Kind() == 0xD0) ? 2 : 3; }
    bool IsNoteOn() const { return Kind() == 0x90 && data2 != 0; }
    bool IsNoteOff() const { return Kind() == 0x80 || (Kind() == 0x90 && data2 == 0); }

    // The order class a message gets when it is not given one.
    static std::uint8_t OrderOf(std::uint8_t status, std::uint8_t data2);
};

} // namespace mivo_midi
