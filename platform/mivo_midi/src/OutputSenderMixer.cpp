// The mixer of the thread that sends: commands from the player's threads (mixer
// values, silences, the master gain) posted into a lock-free ring and executed
// by the thread that sends, and the settings it reads as each message goes out.

#include "OutputSender.h"

#include <mivo_core/mivo_midi/MidiEvent.h>

#include "ControllerNumbers.h"
#include "OutputReports.h"

#include <algorithm>

namespace mivo_midi::detail {

using TimePoint = TimeSource::TimePoint;

// The mute is stored in the shared set first, so SendEvent sees it for the very next message. The
// MutesChanged command then makes the sending thread release any notes of muted tracks that are
// still sounding.
void OutputSender::SetMuted(unsigned short trackId, bool muted)
{
    if (muted) {
        mutes_.Mute(trackId);
    } else {
        mutes_.Unmute(trackId);
    }
    Post({ OutputCommand::MutesChanged, trackId, 0 });
}

void OutputSender::SetMuted(const std::map<unsigned short, bool>& muted)
{
    mutes_.SetMuted(muted);
    Post({ OutputCommand::MutesChanged, 0, 0 });
}

void OutputSender::SetMuted(const TrackMutes& muted)
{
    mutes_.CopyFrom(muted);
    Post({ OutputCommand::MutesChanged, 0, 0 });
}

void OutputSender::SetClickLevel(double level)
{
    // A level that is no number silences the click rather than deafening anyone.
    clickLevel_.store(level == level ? std::clamp(level, 0.0, 1.0) : 0.0, std::memory_order_relaxed);
}

// Ids at or above kMaxTracks are not recorded, but the command is still posted, and SetTrackValue
// ignores it there. The program is masked to seven bits: 200 & 0x7F gives 72.
void OutputSender::SetTrackProgram(unsigned short trackId, unsigned char program)
{
    if (trackId < kMaxTracks) {
        std::lock_guard lock(programsMutex_);
        mixerPrograms_.set(trackId);
    }
    Post({ OutputCommand::TrackProgram, trackId, static_cast<std::uint8_t>(program & 0x7F) });
}

// Scans every id under programsMutex_. Each track leaving the set gets a SongProgram command: the
// sending thread clears the mixer's program and, if the track already has a channel, sends the
// song's last program again.
void OutputSender::FollowSongPrograms(const std::map<unsigned short, unsigned char>& keep)
{
    std::lock_guard lock(programsMutex_);
    for (unsigned short id = 0; id < kMaxTracks; ++id) {
        if (mixerPrograms_.test(id) && keep.count(id) == 0) {
            mixerPrograms_.reset(id);
            Post({ OutputCommand::SongProgram, id, 0 });
        }
    }
}

bool OutputSender::RampGain(double target, double seconds, std::uint64_t tag)
{
    // A target that is no number means full gain, and seconds that are no number mean at once.
    // Seconds are capped at one day.
    target = target == target ? std::clamp(target, 0.0, 1.0) : 1.0;
    seconds = seconds == seconds ? std::clamp(seconds, 0.0, 24.0 * 3600.0) : 0.0;
    const bool queued = queued_.load();
    // Without a queue, the ramp is immediate and untagged, and a tag of 0 is never reported as
    // ended by UpdateMasterGain.
    if (!queued) {
        seconds = 0.0;
        tag = 0;
    }
    {
        // The new ramp starts from the current one at time_->Now(). It is published for
        // UpdateMasterGain to read without a lock, and the MasterGain command applies it at once.
        std::lock_guard lock(gainMutex_);
        gainRamp_ = GainRamp::Towards(gainRamp_, target, seconds, tag, time_->Now());
        publishedRamp_.Store(gainRamp_);
    }
    Post({ OutputCommand::MasterGain, 0, 0 });
    return queued;
}

void OutputSender::Post(const OutputCommand& command)
{
    std::lock_guard lock(commandMutex_);
    if (!queued_.load()) {
        // No thread (not initialised yet, or the clock is gone): the caller is the
        // only one driving the sink now.
        if (sink_) {
            Execute(command, time_->Now());
        }
        return;
    }
    // Counting before the push keeps CommandsDone false until the command has run.
    posted_.fetch_add(1);
    int attempts = 0;
    // Retries up to 2000 times with 500 us sleeps, about one second in all, waking the sender each
    // time. On giving up, done_ is bumped so that CommandsDone does not stay false for good.
    while (!commands_->Push(command)) {
        Wake();
        if (++attempts > 2000) {
            done_.fetch_add(1);
            if (!dropReported_.exchange(true)) {
                reports_.Error("the MIDI output thread does not take commands; some were dropped");
            }
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    Wake();
}

// done_ is counted only after Execute returns, so CommandsDone means the command's messages have
// reached the sink.
void OutputSender::ProcessCommands()
{
    OutputCommand command;
    while (commands_->Pop(command)) {
        Execute(command, time_->Now());
        done_.fetch_add(1);
    }
}

void OutputSender::Execute(const OutputCommand& command, TimePoint now)
{
    Sending& s = sending_;
    // Null for out-of-range ids; only SongProgram dereferences it.
    TrackState* track = command.trackId < kMaxTracks ? &s.tracks[command.trackId] : nullptr;
    switch (command.type) {
    case OutputCommand::AllNotesOff:
        SilenceAll(now);
        break;
    case OutputCommand::TrackNotesOff:
        SilenceTrack(command.trackId, now);
        break;
    case OutputCommand::TrackVolume:
        SetTrackValue(command, &TrackState::volume, now);
        break;
    case OutputCommand::TrackPan:
        SetTrackValue(command, &TrackState::pan, now);
        break;
    case OutputCommand::TrackProgram:
        SetTrackValue(command, &TrackState::program, now);
        break;
    case OutputCommand::SongProgram:
        if (track) {
            track->program = -1;
            if (track->channel != 0xFF && track->songProgram >= 0) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kProgramChange | track->channel),
                    static_cast<std::uint8_t>(track->songProgram), 0, command.trackId, now);
            }
        }
        break;
    case OutputCommand::Reset: {
        // Read before SilenceAll, because SilenceAll clears usedChannels and the reset controllers
        // would otherwise go to no channel.
        const std::uint16_t used = s.usedChannels;
        SilenceAll(now);
        for (int channel = 0; channel < 16; ++channel) {
            if (used & (1u << channel)) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kControlChange | channel), kResetControllers, 0, 0,
                    now);
            }
        }
        break;
    }
    case OutputCommand::Reverb:
        if (sink_) {
            sink_->SetGlobalReverb(command.value != 0);
        }
        break;
    case OutputCommand::MasterGain:
        UpdateMasterGain(now);
        break;
    case OutputCommand::MutesChanged:
        ReleaseMutedTracks(now);
        break;
    }
}

void OutputSender::SetTrackValue(const OutputCommand& command, std::int16_t TrackState::*field, TimePoint now)
{
    if (command.trackId >= kMaxTracks) {
        return;
    }
    TrackState& track = sending_.tracks[command.trackId];
    track.*field = command.value;
    // A track not yet heard has no channel. The value is kept, and ApplyTrackSettings sends it
    // when SendEvent first sees the track.
    if (track.channel == 0xFF) {
        return; // the track's first event brings it along
    }
    // A program goes out as a two-byte program change. Volume and pan go as control changes, and
    // Emit scales a volume by the master gain.
    if (field == &TrackState::program) {
        Emit(static_cast<std::uint8_t>(MidiEvent::kProgramChange | track.channel), command.value, 0,
            command.trackId, now);
    } else {
        Emit(static_cast<std::uint8_t>(MidiEvent::kControlChange | track.channel),
            field == &TrackState::volume ? kVolume : kPan, command.value, command.trackId, now);
    }
}

} // namespace mivo_midi::detail
