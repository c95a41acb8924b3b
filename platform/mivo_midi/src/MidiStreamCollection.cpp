/*
 * Holds one MidiStream per song of the show, all sharing one TrackMutes object, so muting a track
 * reaches every song's stream. GetMidiStream keeps at most kLoadedStreams streams with their
 * events loaded, most recently asked first, and releases the least recently asked one.
 */
#include <mivo_midi/MidiStreamCollection.h>

#include <algorithm>
#include <stdexcept>

namespace mivo_midi {

MidiStreamCollection::MidiStreamCollection(const ShowData& show)
{
    for (const auto& [number, song] : show.GetSongs()) {
        streams_.insert(number, std::make_unique<MidiStream>(*song, mutes_));
    }
}

MidiStream& MidiStreamCollection::GetMidiStream(const std::string& songNumber)
{
    MidiStream* stream = streams_.get(songNumber);
    if (!stream) {
        // An unknown song number throws std::out_of_range instead of returning null.
        throw std::out_of_range("The show has no song \"" + songNumber + "\" to play.");
    }
    // Under the collection's lock, so that the streams holding their events are
    // always the ones asked for last, whichever threads ask.
    std::lock_guard lock(mutex_);
    auto it = std::find(loaded_.begin(), loaded_.end(), stream);
    if (it != loaded_.end()) {
        loaded_.erase(it);
    }
    loaded_.push_front(stream);
    if (loaded_.size() > kLoadedStreams) {
        loaded_.back()->ReleaseEvents();
        loaded_.pop_back();
    }
    // Loading comes after the eviction, so at most kLoadedStreams streams hold events; Load
    // returns at once when the stream is already loaded.
    stream->Load();
    return *stream;
}

bool MidiStreamCollection::HasMidiStream(const std::string& songNumber) const
{
    return streams_.contains(songNumber);
}

void MidiStreamCollection::MuteTrack(unsigned short trackId)
{
    mutes_.Mute(trackId);
}

void MidiStreamCollection::UnmuteTrack(unsigned short trackId)
{
    mutes_.Unmute(trackId);
}

void MidiStreamCollection::SetMutedTracks(const std::map<unsigned short, bool>& muted)
{
    mutes_.SetMuted(muted);
}

bool MidiStreamCollection::IsTrackMuted(unsigned short trackId) const
{
    return mutes_.IsMuted(trackId);
}

} // namespace mivo_midi
