#pragma once

#include <mivo_midi/ClockState.h>
#include <mivo_midi/MidiOutput.h>

#include "PulseReport.h"
#include "PulseScheduler.h"
#include "SendItem.h"

#include <array>
#include <cstdint>
#include <vector>

namespace mivo_midi {

// The state of the output's two threads, each part owned by one of them and
// touched by no other: what the preparing thread fills, times, hands over and
// keeps to hand over again, and what the thread that sends knows of what it has
// sent (the sending thread, or on a stepped clock the preparing thread running
// its code).
struct MidiOutput::ThreadState {
    struct Preparing {
        detail::PulseScheduler scheduler;
        ClockState clock;
        std::uint64_t clockVersion = 0;
        std::uint64_t seenClockArm = 0;
        std::uint64_t seenOutputArm = 0;
        std::uint64_t caesuraConsumed = 0;
        bool nextIsFirst = true;
        unsigned int lastPlayedTick = 0;
        bool havePlayed = false;
        // The pulses handed over lately, oldest first, kept so that a flush can
        // hand them over again (retimed) or find the position and timing the
        // refill starts from.
        struct HandedPulse {
            std::uint64_t seq = 0;
            std::uint64_t epoch = 0;
            detail::PulseScheduler before; // the scheduler as it was before this pulse
            MidiBuffer buffer = MidiBuffer(0);
        };
        static constexpr std::size_t kHandedKept = 256;
        std::vector<HandedPulse> handed = std::vector<HandedPulse>(kHandedKept);
        std::size_t handedHead = 0;
        std::size_t handedCount = 0;
        std::uint64_t lastSeq = 0; // of the pulse handed over last
        // The next pulse first releases what sounds (a refill takes over from there).
        bool releaseAtNextPulse = false;
        // ... after this many pulses (a refill kept what precedes a song's start).
        std::size_t pulsesBeforeRelease = 0;
    };

    struct Sending {
        std::vector<TrackState> tracks = std::vector<TrackState>(kMaxTracks);
        // Track id + 1 of the note sounding on (channel, note); 0 when silent.
        std::array<std::array<std::uint32_t, 128>, 16> sounding {};
        // (channel, note) whose note-on a mute (or a silent click) dropped, or whose
        // note a mute released:
        // the note-off the song still has for it is not sent (nothing sounds there).
        std::array<std::array<bool, 128>, 16> mutedAway {};
        std::uint16_t usedChannels = 0;
        // Master gain: each channel's volume before the gain (-1: never set, the
        // instrument's default) and the value last sent (-1: none).
        std::array<std::int16_t, 16> channelVolume = MakeUnset();
        std::array<std::int16_t, 16> sentVolume = MakeUnset();
        GainRamp gainRamp;
        double gain = 1.0;
        std::uint64_t reportedRampTag = 0;
        // The item it holds (popped, not yet due), the pulse it started last,
        // and the pulses a cut drops (after `cutLow` up to `cutHigh`) with the
        // events that follow them.
        struct Queue {
            detail::SendItem item;
            bool have = false;
            std::uint64_t started = 0;
            std::uint64_t cutSeen = 0;
            std::uint64_t cutLow = 0;
            std::uint64_t cutHigh = 0;
            bool dropping = false;
        };
        Queue queue;
    };

    using HandedPulse = Preparing::HandedPulse;

    Preparing preparing;
    Sending sending;

    static std::array<std::int16_t, 16> MakeUnset()
    {
        std::array<std::int16_t, 16> values {};
        values.fill(-1);
        return values;
    }
};

} // namespace mivo_midi
