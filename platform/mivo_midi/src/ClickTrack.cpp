/*
 * Makes one song's click from its bar-and-beat grid and writes it into MIDI buffers range by
 * range. Load reads the song's click track for an accent voice and a plain voice, turns the click
 * regions into spans, and swaps all of it in under the lock. Enqueue walks the bars that overlap
 * [from, to), EnqueueBarLocked finds each click tick in a bar, and SoundLocked writes the notes. A
 * note-off that falls past the range is kept in `release_` for a later Enqueue, so consecutive
 * calls share state.
 */
#include <mivo_midi/ClickTrack.h>

#include <mivo_core/mivo_midi/MidiEvent.h>

#include <mivo_core/TL/ClickResolution.h>

#include <algorithm>
#include <cmath>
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
            // A note-on exactly on a downbeat sets the accent voice and any other note-on sets the
            // plain one; only the first of each counts.
            std::optional<Voice>& role = (beat.tick == e.tick && beat.IsDownbeat()) ? accent : plain;
            if (!role) {
                role = Voice { e.Note(), e.Velocity() };
            }
            if (accent && plain) {
                break;
            }
        }
    }
    std::vector<TL::ClickSpan> spans;
    if (track) {
        spans.reserve(regions.size());
        for (const ClickRegion& region : regions) {
            if (const auto span = TL::MakeClickSpan(region.start, region.end, region.value,
                    song->GetTimeline(), song->GetTicksPerQuarterNote())) {
                spans.push_back(*span);
            }
        }
    }
    {
        std::lock_guard lock(mutex_);
        song_ = track ? song : nullptr;
        spans_.swap(spans); // the old spans are freed outside the lock
        trackId_ = track ? track->GetTrackId() : 0;
        // Each voice falls back to the other voice, then to its default, so a click track with
        // only downbeat notes uses that note for every click.
        accent_ = accent.value_or(plain.value_or(kDefaultAccent));
        plain_ = plain.value_or(accent.value_or(kDefaultPlain));
        // After a new Load, the next Enqueue never counts as following on, so a pending release
        // goes out at its `from`.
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

void ClickTrack::ReleaseLocked(std::uint32_t tick, MidiBuffer& buffer)
{
    buffer.AddClick(
        tick, release_.trackId, static_cast<std::uint8_t>(MidiEvent::kNoteOff | kChannel), release_.note, 0);
    release_.pending = false;
}

void ClickTrack::SoundLocked(
    std::uint32_t tick, Voice voice, std::uint32_t length, unsigned int to, double level, MidiBuffer& buffer)
{
    if (release_.pending) {
        // A click still held from before ends no later than the new click starts.
        ReleaseLocked(std::min(release_.tick, tick), buffer);
    }
    // Zero, negative or NaN levels sound nothing; the pending release has still gone out.
    if (!(level > 0.0)) {
        return;
    }
    // Never 0: a note-on of velocity 0 would be a note-off.
    const long velocity = std::lround(voice.velocity * std::min(level, 1.0));
    buffer.AddClick(tick, trackId_, static_cast<std::uint8_t>(MidiEvent::kNoteOn | kChannel), voice.note,
        static_cast<std::uint8_t>(std::clamp(velocity, 1L, 127L)));
    // Example: tick 100, length 30, `to` 120 gives off 130, which is not before 120, so it is kept
    // in `release_`. The 64-bit sum is clamped to 32 bits so that it cannot wrap.
    const std::uint64_t off = static_cast<std::uint64_t>(tick) + length;
    if (off < to) {
        buffer.AddClick(static_cast<std::uint32_t>(off), trackId_,
            static_cast<std::uint8_t>(MidiEvent::kNoteOff | kChannel), voice.note, 0);
    } else {
        release_ = Release { true, static_cast<std::uint32_t>(std::min<std::uint64_t>(off, 0xFFFFFFFFu)),
            voice.note, trackId_ };
    }
}

void ClickTrack::Enqueue(unsigned int from, unsigned int to, double level, MidiBuffer& buffer)
{
    std::lock_guard lock(mutex_);
    // Only a range that starts where the last one ended may let a pending release wait for its own
    // tick.
    const bool follows = followValid_ && from == followTick_;
    followValid_ = true;
    followTick_ = to;
    // Example: a release at 130 and a following range [120,160) go out at 130. A range [200,240)
    // that does not follow releases it at 200.
    if (release_.pending && (!follows || release_.tick < to)) {
        ReleaseLocked(follows ? std::max<std::uint32_t>(release_.tick, from) : from, buffer);
    }
    if (!song_ || to <= from) {
        return;
    }
    const auto& grid = song_->GetBarsBeats();
    if (grid.empty()) {
        return;
    }
    auto it = std::upper_bound(
        grid.begin(), grid.end(), from, [](unsigned int t, const TL::BarsBeats& b) { return t < b.tick; });
    // Starts from the last grid entry at or before `from`, or from the first entry, so the bar
    // holding `from` is included.
    std::size_t index = it == grid.begin() ? 0 : static_cast<std::size_t>(it - grid.begin()) - 1;
    while (index < grid.size() && grid[index].tick < to) {
        const TL::GridBar bar = TL::BarAround(
            grid, index, song_->GetTimeline(), song_->GetTicksPerQuarterNote(), song_->GetEndTick());
        EnqueueBarLocked(bar, from, to, level, buffer);
        index = bar.last;
    }
}

void ClickTrack::EnqueueBarLocked(
    const TL::GridBar& bar, unsigned int from, unsigned int to, double level, MidiBuffer& buffer)
{
    const std::uint16_t tpq = song_->GetTicksPerQuarterNote();
    const std::uint32_t outside = TL::DefaultClickTicks(song_->GetTimeline().MeterAt(bar.begin), tpq);
    // Short enough to end before the next click, long enough for any synthesizer.
    const std::uint32_t longest = std::max(1u, tpq / 16u);
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(bar.end), to);
    auto click = TL::NextClickTick(bar, spans_, outside, std::max<std::int64_t>(from, bar.begin));
    while (click && *click < end) {
        const auto next = TL::NextClickTick(bar, spans_, outside, *click + 1);
        const std::int64_t gap = (next ? *next : static_cast<std::int64_t>(bar.end)) - *click;
        // Half the gap to the next click, kept between 1 and `longest`; with 480 ticks per quarter
        // a gap of 480 gives 240, clamped to 30.
        const auto length = static_cast<std::uint32_t>(std::clamp<std::int64_t>(gap / 2, 1, longest));
        // Only the click on the bar line gets the accent.
        const Voice voice = *click == bar.line ? accent_ : plain_;
        SoundLocked(static_cast<std::uint32_t>(*click), voice, length, to, level, buffer);
        click = next;
    }
}

} // namespace mivo_midi
