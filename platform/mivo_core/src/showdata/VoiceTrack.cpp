#include <mivo_midi/VoiceTrack.h>

#include <algorithm>

namespace mivo_midi {

VoiceTrack::VoiceTrack(unsigned short trackId, std::string name, std::vector<MidiEvent> events)
    : trackId_(trackId)
    , name_(std::move(name))
    , events_(std::move(events))
{
    // Note-offs first on a tick, so a note ending where the next one of the same
    // pitch starts is not cut short by a late off.
    std::stable_sort(events_.begin(), events_.end(), [](const MidiEvent& a, const MidiEvent& b) {
        if (a.tick != b.tick) {
            return a.tick < b.tick;
        }
        return a.IsNoteOff() && !b.IsNoteOff();
    });
    if (!events_.empty()) {
        channel_ = events_.front().Channel();
    }
    auto program = std::find_if(
        events_.begin(), events_.end(), [](const MidiEvent& e) { return e.IsProgramChange(); });
    if (program != events_.end()) {
        hasProgramChange_ = true;
        defaultProgram_ = program->Program();
    }
}

std::pair<std::size_t, std::size_t> VoiceTrack::GetEventRange(std::uint32_t from, std::uint32_t to) const
{
    auto byTick = [](const MidiEvent& e, std::uint32_t tick) { return e.tick < tick; };
    auto first = std::lower_bound(events_.begin(), events_.end(), from, byTick);
    auto last = to <= from ? first : std::lower_bound(first, events_.end(), to, byTick);
    return { static_cast<std::size_t>(first - events_.begin()),
        static_cast<std::size_t>(last - events_.begin()) };
}

bool VoiceTrack::IsClickTrack() const
{
    return name_ == "Click" && !events_.empty() && channel_ == kDrumChannel;
}

} // namespace mivo_midi
