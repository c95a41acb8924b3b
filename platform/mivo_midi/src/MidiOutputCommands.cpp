// Commands into MidiOutput from the player's threads (the mixer, silences, the
// master gain): posted into a lock-free ring, executed by the thread that sends.

#include <mivo_core/mivo_midi/MidiEvent.h>
#include <mivo_midi/MidiOutput.h>

#include "ClockLink.h"
#include "ControllerNumbers.h"
#include "Diagnostics.h"
#include "MidiOutputThreadState.h"
#include "OutputCommand.h"
#include "PulseReport.h"
#include "PulseScheduler.h"
#include "RealtimePriority.h"
#include "SendItem.h"
#include "SpscRing.h"
#include "StatusNotifier.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace mivo_midi {

using detail::OutputCommand;
using detail::PulseReport;
using detail::SendItem;
using detail::StatusNotifier;
using TimePoint = TimeSource::TimePoint;

void MidiOutput::ResetMidiOutput()
{
    Post({ OutputCommand::Reset, 0, 0 });
}

void MidiOutput::AllNotesOff()
{
    Post({ OutputCommand::AllNotesOff, 0, 0 });
}

void MidiOutput::SendAllNotesOff(unsigned short trackId)
{
    Post({ OutputCommand::TrackNotesOff, trackId, 0 });
}

void MidiOutput::SetTrackVolume(unsigned short trackId, unsigned char volume)
{
    Post({ OutputCommand::TrackVolume, trackId, static_cast<std::uint8_t>(volume & 0x7F) });
}

void MidiOutput::SetTrackPan(unsigned short trackId, unsigned char pan)
{
    Post({ OutputCommand::TrackPan, trackId, static_cast<std::uint8_t>(pan & 0x7F) });
}

void MidiOutput::SetTrackProgramId(unsigned short trackId, unsigned char program)
{
    if (trackId < kMaxTracks) {
        std::lock_guard lock(programsMutex_);
        mixerPrograms_.set(trackId);
    }
    Post({ OutputCommand::TrackProgram, trackId, static_cast<std::uint8_t>(program & 0x7F) });
}

void MidiOutput::SetAllTracksVolume(const std::map<unsigned short, unsigned char>& volumes)
{
    for (const auto& [id, volume] : volumes) {
        SetTrackVolume(id, volume);
    }
}

void MidiOutput::SetAllTracksPan(const std::map<unsigned short, unsigned char>& pans)
{
    for (const auto& [id, pan] : pans) {
        SetTrackPan(id, pan);
    }
}

void MidiOutput::SetAllTracksProgramId(const std::map<unsigned short, unsigned char>& programs)
{
    {
        std::lock_guard lock(programsMutex_);
        for (unsigned short id = 0; id < kMaxTracks; ++id) {
            if (mixerPrograms_.test(id) && programs.count(id) == 0) {
                mixerPrograms_.reset(id);
                Post({ OutputCommand::SongProgram, id, 0 });
            }
        }
    }
    for (const auto& [id, program] : programs) {
        SetTrackProgramId(id, program);
    }
}

void MidiOutput::SetTrackMuted(unsigned short trackId, bool muted)
{
    if (muted) {
        mutes_.Mute(trackId);
    } else {
        mutes_.Unmute(trackId);
    }
    Post({ OutputCommand::MutesChanged, trackId, 0 });
}

void MidiOutput::SetMutedTracks(const std::map<unsigned short, bool>& muted)
{
    mutes_.SetMuted(muted);
    Post({ OutputCommand::MutesChanged, 0, 0 });
}

void MidiOutput::SetMutedTracks(const TrackMutes& muted)
{
    mutes_.CopyFrom(muted);
    Post({ OutputCommand::MutesChanged, 0, 0 });
}

void MidiOutput::SetClickLevel(double level)
{
    // A level that is no number silences the click rather than deafening anyone.
    clickLevel_.store(level == level ? std::clamp(level, 0.0, 1.0) : 0.0, std::memory_order_relaxed);
}

void MidiOutput::SetGlobalReverb(bool on)
{
    Post({ OutputCommand::Reverb, 0, static_cast<std::uint8_t>(on ? 1 : 0) });
}

bool MidiOutput::RampMasterGain(double target, double seconds, std::uint64_t tag)
{
    target = target == target ? std::clamp(target, 0.0, 1.0) : 1.0;
    seconds = seconds == seconds ? std::clamp(seconds, 0.0, 24.0 * 3600.0) : 0.0;
    const bool running = threadRunning_.load();
    if (!running) {
        seconds = 0.0;
        tag = 0;
    }
    {
        std::lock_guard lock(gainMutex_);
        gainRamp_ = GainRamp::Towards(gainRamp_, target, seconds, tag, timeSource_->Now());
        publishedRamp_.Store(gainRamp_);
    }
    Post({ OutputCommand::MasterGain, 0, 0 });
    return running;
}

void MidiOutput::Post(const OutputCommand& command)
{
    std::lock_guard lock(commandMutex_);
    if (!threadRunning_.load()) {
        // No thread (not initialised yet, or the clock is gone): the caller is the
        // only one driving the sink now.
        if (sink_) {
            Execute(command, timeSource_->Now());
        }
        return;
    }
    commandsPosted_.fetch_add(1);
    int attempts = 0;
    while (!commands_->Push(command)) {
        WakeSender();
        if (++attempts > 2000) {
            commandsDone_.fetch_add(1);
            if (!commandsDropReported_.exchange(true)) {
                ReportEngineError("the MIDI output thread does not take commands; some were dropped");
            }
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    WakeSender();
}

void MidiOutput::ProcessCommands()
{
    OutputCommand command;
    while (commands_->Pop(command)) {
        Execute(command, timeSource_->Now());
        commandsDone_.fetch_add(1);
    }
}

void MidiOutput::Execute(const OutputCommand& command, TimePoint now)
{
    ThreadState::Sending& s = state_->sending;
    TrackState* track = command.trackId < kMaxTracks ? &s.tracks[command.trackId] : nullptr;
    switch (command.type) {
    case OutputCommand::AllNotesOff:
        SilenceAll(now);
        break;
    case OutputCommand::TrackNotesOff:
        SilenceTrack(command.trackId, now);
        break;
    case OutputCommand::TrackVolume:
        if (track) {
            track->volume = command.value;
            if (track->channel != 0xFF) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kControlChange | track->channel), kVolume,
                    command.value, command.trackId, now);
            }
        }
        break;
    case OutputCommand::TrackPan:
        if (track) {
            track->pan = command.value;
            if (track->channel != 0xFF) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kControlChange | track->channel), kPan,
                    command.value, command.trackId, now);
            }
        }
        break;
    case OutputCommand::TrackProgram:
        if (track) {
            track->program = command.value;
            if (track->channel != 0xFF) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kProgramChange | track->channel), command.value, 0,
                    command.trackId, now);
            }
        }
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

} // namespace mivo_midi
