#pragma once

#include <cstdint>

namespace mivo_midi {

// One channel voice message of a song, at its absolute tick from the song's start.
// Meta events and SysEx never appear here: tempo, meter and key live in the song's
// TL::Timeline, the track name in its VoiceTrack.
struct MidiEvent {
    // Status nibbles (the high four bits of `status`).
    static constexpr std::uint8_t kNoteOff = 0x80;
    static constexpr std::uint8_t kNoteOn = 0x90;
    static constexpr std::uint8_t kPolyPressure = 0xA0;
    static constexpr std::uint8_t kControlChange = 0xB0;
    static constexpr std::uint8_t kProgramChange = 0xC0;
    static constexpr std::uint8_t kChannelPressure = 0xD0;
    static constexpr std::uint8_t kPitchBend = 0xE0;

    std::uint32_t tick = 0;
    std::uint8_t status = 0; // 0x80..0xEF: kind in the high nibble, channel (0-15) in the low
    std::uint8_t data1 = 0; // note, controller or program number; pitch bend low 7 bits
    std::uint8_t data2 = 0; // velocity, controller value; pitch bend high 7 bits; 0 when unused

    std::uint8_t Kind() const { return static_cast<std::uint8_t>(status & 0xF0); }
    // 0-based: 9 is the General MIDI drum channel ("channel 10").
    std::uint8_t Channel() const { return static_cast<std::uint8_t>(status & 0x0F); }

    // A note-on with velocity 0 is a note-off, as the MIDI standard has it.
    bool IsNoteOn() const { return Kind() == kNoteOn && data2 != 0; }
    bool IsNoteOff() const { return Kind() == kNoteOff || (Kind() == kNoteOn && data2 == 0); }
    bool IsControlChange() const { return Kind() == kControlChange; }
    bool IsProgramChange() const { return Kind() == kProgramChange; }
    bool IsPitchBend() const { return Kind() == kPitchBend; }

    std::uint8_t Note() const { return data1; }
    std::uint8_t Velocity() const { return data2; }
    std::uint8_t Controller() const { return data1; }
    std::uint8_t Value() const { return data2; }
    std::uint8_t Program() const { return data1; }
    // -8192..8191, 0 is the centre.
    int PitchBendValue() const { return ((data2 << 7) | data1) - 8192; }

    // Bytes on the wire: 2 for program change and channel pressure, 3 otherwise.
    int Size() const { return (Kind() == kProgramChange || Kind() == kChannelPressure) ? 2 : 3; }

    static MidiEvent NoteOn(std::uint32_t tick, int channel, int note, int velocity);
    static MidiEvent NoteOff(std::uint32_t tick, int channel, int note, int velocity = 0);
    static MidiEvent ControlChange(std::uint32_t tick, int channel, int controller, int value);
    static MidiEvent ProgramChange(std::uint32_t tick, int channel, int program);
    // value -8192..8191 (clamped)
    static MidiEvent PitchBend(std::uint32_t tick, int channel, int value);

    friend bool operator==(const MidiEvent&, const MidiEvent&) = default;
};

static_assert(sizeof(MidiEvent) == 8);

} // namespace mivo_midi
