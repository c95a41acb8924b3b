// The mixer and silences of MidiOutput, from the player's threads: heard at once,
// through the sender's command ring.

#include <mivo_midi/MidiOutput.h>

#include "OutputCommand.h"
#include "OutputSender.h"

namespace mivo_midi {

using detail::OutputCommand;

void MidiOutput::ResetMidiOutput()
{
    sender_->Post({ OutputCommand::Reset, 0, 0 });
}

void MidiOutput::AllNotesOff()
{
    sender_->Post({ OutputCommand::AllNotesOff, 0, 0 });
}

void MidiOutput::SendAllNotesOff(unsigned short trackId)
{
    sender_->Post({ OutputCommand::TrackNotesOff, trackId, 0 });
}

void MidiOutput::SetTrackVolume(unsigned short trackId, unsigned char volume)
{
    // Volume and pan are masked to 7 bits, the MIDI data-byte range; for example, 200 becomes 72.
    sender_->Post({ OutputCommand::TrackVolume, trackId, static_cast<std::uint8_t>(volume & 0x7F) });
}

void MidiOutput::SetTrackPan(unsigned short trackId, unsigned char pan)
{
    sender_->Post({ OutputCommand::TrackPan, trackId, static_cast<std::uint8_t>(pan & 0x7F) });
}

void MidiOutput::SetTrackProgramId(unsigned short trackId, unsigned char program)
{
    // Programs go to the sender directly instead of through the command ring.
    sender_->SetTrackProgram(trackId, program);
}

void MidiOutput::SetAllTracksVolume(const std::map<unsigned short, unsigned char>& volumes)
{
    // One command is posted per entry, in ascending track id order as the map keeps them.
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
    // The whole map goes to the sender first, then each program is set one by one.
    sender_->FollowSongPrograms(programs);
    for (const auto& [id, program] : programs) {
        SetTrackProgramId(id, program);
    }
}

void MidiOutput::SetTrackMuted(unsigned short trackId, bool muted)
{
    // Mutes are set on the sender directly and read back through Mutes(); they are not posted as
    // commands.
    sender_->SetMuted(trackId, muted);
}

void MidiOutput::SetMutedTracks(const std::map<unsigned short, bool>& muted)
{
    sender_->SetMuted(muted);
}

void MidiOutput::SetMutedTracks(const TrackMutes& muted)
{
    sender_->SetMuted(muted);
}

bool MidiOutput::IsTrackMuted(unsigned short trackId) const
{
    return sender_->Mutes().IsMuted(trackId);
}

const TrackMutes& MidiOutput::GetMutedTracks() const
{
    return sender_->Mutes();
}

void MidiOutput::SetClickLevel(double level)
{
    sender_->SetClickLevel(level);
}

void MidiOutput::SetGlobalReverb(bool on)
{
    // The reverb switch travels as 1 or 0 in the command's value byte.
    sender_->Post({ OutputCommand::Reverb, 0, static_cast<std::uint8_t>(on ? 1 : 0) });
}

bool MidiOutput::RampMasterGain(double target, double seconds, std::uint64_t tag)
{
    return sender_->RampGain(target, seconds, tag);
}

} // namespace mivo_midi
