#include <mivo_midi/ClickTrack.h>

#include <mivo_midi/MidiEvent.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace mivo_midi {

void ClickTrack::Load(const SongData* song, std::vector<ClickRegion> regions)
{
    const VoiceTrack* track = song ? song->GetClickTrack() : nullptr;
    std::optional<Voice> accent;
    std::optional<Voice> plain;
    if (track) {
        for (const MidiEvent& e : track->GetEvents()) {
            if (!e.IsNoteOn()) {
                continue;
            }
            const TL::BarsBeats beat = song->GetBarBeatAt(e.tick);
            std::optional<Voice>& role = (beat.tick == e.tick && beat.IsDownbeat()) ? accent : plain;
            if (!role) {
                role = Voice { e.Note(), e.Velocity() };
            }
            if (accent && plain) {
                break;
            }
        }
    }
    std::stable_sort(regions.begin(), regions.end(),
        [](const ClickRegion& a, const ClickRegion& b) { return a.start < b.start; });
    {
        std::lock_guard lock(mutex_);
        song_ = track ? song : nullptr;
        regions_.swap(regions); // the old regions are freed outside the lock
        trackId_ = track ? track->GetTrackId() : 0;
        accent_ = accent.value_or(plain.value_or(kDefaultAccent));
        plain_ = plain.value_or(accent.value_or(kDefaultPlain));
        followValid_ = false;
    }
}

bool ClickTrack::HasClick() const
{
    std::lock_guard lock(mutex_);
    return song_ != nullptr;
}

ClickTrack::Voice ClickTrack::GetAccent() const
{
    std::lock_guard lock(mutex_);
    return accent_;
}

ClickTrack::Voice ClickTrack::GetPlain() const
{
    std::lock_guard lock(mutex_);
    return plain_;
}

std::pair<int, std::uint64_t> ClickTrack::ResolutionAtLocked(unsigned int tick) const
{
    int clicks = 1;
    std::uint64_t stop = std::numeric_limits<std::uint64_t>::max();
    // Sorted by start: the last region holding the tick is the one that starts last.
    for (const ClickRegion& region : regions_) {
        if (region.Contains(tick)) {
            clicks = region.value;
            stop = region.end;
        }
    }
    return { clicks, stop };
}

std::uint32_t ClickTrack::BeatLengthLocked(std::size_t beat) const
{
    const auto& beats = song_->GetBarsBeats();
    if (beat + 1 < beats.size()) {
        return std::max<std::uint32_t>(1, beats[beat + 1].tick - beats[beat].tick);
    }
    const TL::Meter& meter = song_->GetTimeline().MeterAt(beats[beat].tick);
    return std::max<std::uint32_t>(1, meter.BeatTicks(song_->GetTicksPerQuarterNote()));
}

void ClickTrack::ReleaseLocked(std::uint32_t tick, MidiBuffer& buffer)
{
    buffer.AddMessage(
        tick, release_.trackId, static_cast<std::uint8_t>(MidiEvent::kNoteOff | kChannel), release_.note, 0);
    release_.pending = false;
}

void ClickTrack::SoundLocked(
    std::uint32_t tick, Voice voice, std::uint32_t length, unsigned int to, double level, MidiBuffer& buffer)
{
    if (release_.pending) {
        ReleaseLocked(std::min(release_.tick, tick), buffer);
    }
    if (!(level > 0.0)) {
        return;
    }
    // Never 0: a note-on of velocity 0 would be a note-off.
    const long velocity = std::lround(voice.velocity * std::min(level, 1.0));
    buffer.AddMessage(tick, trackId_, static_cast<std::uint8_t>(MidiEvent::kNoteOn | kChannel), voice.note,
        static_cast<std::uint8_t>(std::clamp(velocity, 1L, 127L)));
    const std::uint64_t off = static_cast<std::uint64_t>(tick) + length;
    if (off < to) {
        buffer.AddMessage(static_cast<std::uint32_t>(off), trackId_,
            static_cast<std::uint8_t>(MidiEvent::kNoteOff | kChannel), voice.note, 0);
    } else {
        release_ = Release { true, static_cast<std::uint32_t>(std::min<std::uint64_t>(off, 0xFFFFFFFFu)),
            voice.note, trackId_ };
    }
}

void ClickTrack::Enqueue(unsigned int from, unsigned int to, double level, MidiBuffer& buffer)
{
    std::lock_guard lock(mutex_);
    const bool follows = followValid_ && from == followTick_;
    followValid_ = true;
    followTick_ = to;
    if (release_.pending && (!follows || release_.tick < to)) {
        ReleaseLocked(follows ? std::max<std::uint32_t>(release_.tick, from) : from, buffer);
    }
    if (!song_ || to <= from) {
        return;
    }
    const auto& beats = song_->GetBarsBeats();
    auto it = std::upper_bound(
        beats.begin(), beats.end(), from, [](unsigned int t, const TL::BarsBeats& b) { return t < b.tick; });
    if (it != beats.begin()) {
        --it; // the beat `from` lies in may still have subdivisions to come
    }
    // Short enough to end before the next click, long enough for any synthesizer.
    const std::uint32_t longest = std::max(1u, song_->GetTicksPerQuarterNote() / 16u);
    for (; it != beats.end() && it->tick < to; ++it) {
        const std::uint32_t beatLength = BeatLengthLocked(static_cast<std::size_t>(it - beats.begin()));
        auto [clicks, stop] = ResolutionAtLocked(it->tick);
        const int most = static_cast<int>(std::min<std::uint32_t>(kMaxClicksPerBeat, beatLength));
        clicks = std::clamp(clicks, 1, most);
        const std::uint32_t length = std::max(1u, std::min(longest, beatLength / clicks / 2));
        for (int k = 0; k < clicks; ++k) {
            const std::uint64_t tick = it->tick + static_cast<std::uint64_t>(k) * beatLength / clicks;
            if (tick >= to || (k > 0 && tick >= stop)) {
                break;
            }
            if (tick < from) {
                continue;
            }
            const Voice voice = (k == 0 && it->IsDownbeat()) ? accent_ : plain_;
            SoundLocked(static_cast<std::uint32_t>(tick), voice, length, to, level, buffer);
        }
    }
}

} // namespace mivo_midi
