// What the thread that sends does to each message as it sends it: the mixer's
// values and mutes, the click level, the master gain, the notes sounding, cues;
// and the silences.

#include "OutputSender.h"

#include <mivo_core/mivo_midi/MidiEvent.h>

#include "ControllerNumbers.h"
#include "OutputReports.h"

#include <algorithm>
#include <cmath>

namespace mivo_midi::detail {

using TimePoint = TimeSource::TimePoint;

namespace {

// How often a ramping gain is looked at while no buffer wakes the thread.
constexpr auto kGainStep = std::chrono::milliseconds(10);

} // namespace

void OutputSender::Emit(
    std::uint8_t status, std::uint8_t data1, std::uint8_t data2, unsigned short trackId, TimePoint scheduled)
{
    Sending& s = sending_;
    const std::uint8_t kind = status & 0xF0;
    const int channel = status & 0x0F;
    SinkMessage message;
    if (kind == MidiEvent::kControlChange && (data1 & 0x7F) == kVolume) {
        s.channelVolume[channel] = static_cast<std::int16_t>(data2 & 0x7F);
        data2 = VolumeUnderGain(data2 & 0x7F, s.gain);
        s.sentVolume[channel] = data2;
    } else if (kind == MidiEvent::kNoteOn && data2 != 0) {
        // A channel first heard under a lowered gain must not sound at its default.
        ResendVolumeUnderGain(channel, trackId, scheduled);
    }
    message.bytes[0] = status;
    message.bytes[1] = static_cast<std::uint8_t>(data1 & 0x7F);
    message.bytes[2] = static_cast<std::uint8_t>(data2 & 0x7F);
    message.size = static_cast<std::uint8_t>((kind == MidiEvent::kProgramChange || kind == 0xD0) ? 2 : 3);
    message.trackId = trackId;
    message.scheduled = scheduled;
    if (kind == MidiEvent::kNoteOn && data2 != 0) {
        s.sounding[channel][data1 & 0x7F] = static_cast<std::uint32_t>(trackId) + 1;
        s.mutedAway[channel][data1 & 0x7F] = false;
    } else if (kind == MidiEvent::kNoteOff || kind == MidiEvent::kNoteOn) {
        s.sounding[channel][data1 & 0x7F] = 0;
    }
    s.usedChannels = static_cast<std::uint16_t>(s.usedChannels | (1u << channel));
    message.actual = time_->Now();
    sink_->Send(message);
    if (kind == MidiEvent::kProgramChange) {
        reports_.ProgramSent(trackId, message.bytes[1]);
    }
}

void OutputSender::ApplyTrackSettings(unsigned short trackId, TimePoint when)
{
    const TrackState& track = sending_.tracks[trackId];
    const auto cc = static_cast<std::uint8_t>(MidiEvent::kControlChange | track.channel);
    if (track.volume >= 0) {
        Emit(cc, kVolume, static_cast<std::uint8_t>(track.volume), trackId, when);
    }
    if (track.pan >= 0) {
        Emit(cc, kPan, static_cast<std::uint8_t>(track.pan), trackId, when);
    }
    if (track.program >= 0) {
        Emit(static_cast<std::uint8_t>(MidiEvent::kProgramChange | track.channel),
            static_cast<std::uint8_t>(track.program), 0, trackId, when);
    }
}

void OutputSender::SendEvent(const BufferEvent& event, TimePoint scheduled)
{
    if (event.IsCue()) {
        reports_.CueSounded(event.cue);
        return;
    }
    Sending& s = sending_;
    const std::uint8_t kind = event.Kind();
    const std::uint8_t channel = event.Channel();
    std::uint8_t data1 = event.data1;
    std::uint8_t data2 = event.data2;
    // Mutes apply now, not when the event was prepared: a note of a muted track
    // does not start (nor is its pressure sent), and the note-off of a note a
    // mute kept from sounding is not sent either. Controllers and programs still
    // go out, so that an unmuted track sounds as the song has it by then.
    const int note = data1 & 0x7F;
    if (event.IsNoteOn() && mutes_.IsMuted(event.trackId)) {
        s.mutedAway[channel][note] = true;
        return;
    }
    if (kind == MidiEvent::kPolyPressure && mutes_.IsMuted(event.trackId)) {
        return;
    }
    if (event.IsNoteOff() && s.mutedAway[channel][note] && s.sounding[channel][note] == 0) {
        s.mutedAway[channel][note] = false;
        return;
    }
    if (event.click && event.IsNoteOn()) {
        const double level = clickLevel_.load(std::memory_order_relaxed);
        if (!(level > 0.0)) {
            s.mutedAway[channel][note] = true; // silent: nor is its note-off sent
            return;
        }
        // Never 0: a note-on of velocity 0 would be a note-off.
        data2 = static_cast<std::uint8_t>(std::clamp(std::lround(data2 * level), 1L, 127L));
    }
    if (event.trackId < kMaxTracks) {
        TrackState& track = s.tracks[event.trackId];
        if (track.channel != channel) {
            track.channel = channel;
            ApplyTrackSettings(event.trackId, scheduled);
        }
        // The mixer's values stand in for the song's own on that track.
        if (kind == MidiEvent::kControlChange && data1 == kVolume && track.volume >= 0) {
            data2 = static_cast<std::uint8_t>(track.volume);
        } else if (kind == MidiEvent::kControlChange && data1 == kPan && track.pan >= 0) {
            data2 = static_cast<std::uint8_t>(track.pan);
        } else if (kind == MidiEvent::kProgramChange) {
            track.songProgram = static_cast<std::int16_t>(data1 & 0x7F);
            if (track.program >= 0) {
                data1 = static_cast<std::uint8_t>(track.program);
            }
        }
    }
    Emit(event.status, data1, data2, event.trackId, scheduled);
}

void OutputSender::SilenceTrack(unsigned short trackId, TimePoint when)
{
    Sending& s = sending_;
    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 0; note < 128; ++note) {
            if (s.sounding[channel][note] == static_cast<std::uint32_t>(trackId) + 1) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kNoteOff | channel),
                    static_cast<std::uint8_t>(note), 0, trackId, when);
            }
        }
    }
}

void OutputSender::ReleaseMutedTracks(TimePoint when)
{
    Sending& s = sending_;
    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 0; note < 128; ++note) {
            const std::uint32_t owner = s.sounding[channel][note];
            if (owner == 0 || !mutes_.IsMuted(static_cast<unsigned short>(owner - 1))) {
                continue;
            }
            Emit(static_cast<std::uint8_t>(MidiEvent::kNoteOff | channel), static_cast<std::uint8_t>(note), 0,
                static_cast<unsigned short>(owner - 1), when);
            s.mutedAway[channel][note] = true;
        }
    }
}

void OutputSender::ReleaseSounding(TimePoint when)
{
    Sending& s = sending_;
    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 0; note < 128; ++note) {
            const std::uint32_t owner = s.sounding[channel][note];
            if (owner != 0) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kNoteOff | channel),
                    static_cast<std::uint8_t>(note), 0, static_cast<unsigned short>(owner - 1), when);
            }
        }
    }
}

void OutputSender::SilenceAll(TimePoint when)
{
    Sending& s = sending_;
    ReleaseSounding(when);
    const std::uint16_t used = s.usedChannels;
    for (int channel = 0; channel < 16; ++channel) {
        if (used & (1u << channel)) {
            Emit(static_cast<std::uint8_t>(MidiEvent::kControlChange | channel), kSustain, 0, 0, when);
            Emit(static_cast<std::uint8_t>(MidiEvent::kControlChange | channel), kAllNotesOff, 0, 0, when);
        }
    }
    s.usedChannels = 0;
}

void OutputSender::ResendVolumeUnderGain(int channel, unsigned short trackId, TimePoint when)
{
    const Sending& s = sending_;
    const int volume = VolumeToResend(s.channelVolume[channel], s.sentVolume[channel], s.gain);
    if (volume >= 0) {
        Emit(static_cast<std::uint8_t>(MidiEvent::kControlChange | channel), kVolume,
            static_cast<std::uint8_t>(volume), trackId, when);
    }
}

void OutputSender::UpdateMasterGain(TimePoint now)
{
    Sending& s = sending_;
    // While a write is under way the last ramp read holds.
    publishedRamp_.Load(s.gainRamp);
    const double gain = s.gainRamp.At(now);
    if (gain != s.gain) {
        s.gain = gain;
        for (int channel = 0; channel < 16; ++channel) {
            if (s.channelVolume[channel] < 0 && s.sentVolume[channel] < 0
                && !(s.usedChannels & (1u << channel))) {
                continue; // never heard: its first note brings the volume along
            }
            ResendVolumeUnderGain(channel, 0, now);
        }
    }
    const GainRamp& current = s.gainRamp;
    if (current.tag != 0 && current.tag != s.reportedRampTag && current.EndedAt(now)) {
        s.reportedRampTag = current.tag;
        reports_.RampEnded(current.tag); // the sending thread calls nobody: the notifier does
    }
}

TimePoint OutputSender::CapByGainRamp(TimePoint until) const
{
    const GainRamp& ramp = sending_.gainRamp;
    const TimePoint end { TimeSource::Duration(ramp.end) };
    const TimePoint now = time_->Now();
    if (now >= end) {
        return until;
    }
    return std::min({ until, end, now + std::chrono::duration_cast<TimeSource::Duration>(kGainStep) });
}

} // namespace mivo_midi::detail
