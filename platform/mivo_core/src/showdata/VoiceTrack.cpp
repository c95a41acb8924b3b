#include <mivo_core/mivo_midi/VoiceTrack.h>

#include <algorithm>
#include <iterator>

namespace mivo_midi {
namespace {

// Note-offs first on a tick, so a note ending where the next one of the same
// pitch starts is not cut short by a late off.
bool PlaysBefore(const MidiEvent& a, const MidiEvent& b)
{
    if (a.tick != b.tick) {
        return a.tick < b.tick;
    }
    return a.IsNoteOff() && !b.IsNoteOff();
}

bool IsNoteOff(const MidiEvent& e)
{
    return e.IsNoteOff();
}

// The order a stable sort by PlaysBefore gives, at little cost for the usual
// case: a file's track is in tick order already, at most with a note-off after
// another event on its tick, so only such ticks are reordered.
void PutInPlayOrder(std::vector<MidiEvent>& events)
{
    auto unordered = std::is_sorted_until(events.begin(), events.end(), PlaysBefore);
    if (unordered == events.end()) {
        return;
    }
    if (!std::is_sorted(events.begin(), events.end(),
            [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; })) {
        std::stable_sort(events.begin(), events.end(), PlaysBefore);
        return;
    }
    while (unordered != events.end()) {
        const std::uint32_t tick = unordered->tick;
        auto first = unordered;
        while (first != events.begin() && std::prev(first)->tick == tick) {
            --first;
        }
        auto last
            = std::find_if(unordered, events.end(), [tick](const MidiEvent& e) { return e.tick != tick; });
        std::stable_partition(first, last, IsNoteOff);
        unordered = std::is_sorted_until(last, events.end(), PlaysBefore);
    }
}

} // namespace

VoiceTrack::VoiceTrack(unsigned short trackId, std::string name, std::vector<MidiEvent> events)
    : trackId_(trackId)
    , name_(std::move(name))
{
    PutInPlayOrder(events);
    if (!events.empty()) {
        channel_ = events.front().Channel();
    }
    auto program
        = std::find_if(events.begin(), events.end(), [](const MidiEvent& e) { return e.IsProgramChange(); });
    if (program != events.end()) {
        hasProgramChange_ = true;
        defaultProgram_ = program->Program();
    }
    events_ = std::make_shared<const PackedEvents>(events);
}

TrackEvents VoiceTrack::GetEvents() const
{
    return events_ ? events_->Unpack() : TrackEvents();
}

std::pair<std::size_t, std::size_t> VoiceTrack::GetEventRange(std::uint32_t from, std::uint32_t to) const
{
    const TrackEvents held = GetEvents();
    const std::vector<MidiEvent>& events = held.Get();
    auto byTick = [](const MidiEvent& e, std::uint32_t tick) { return e.tick < tick; };
    auto first = std::lower_bound(events.begin(), events.end(), from, byTick);
    auto last = to <= from ? first : std::lower_bound(first, events.end(), to, byTick);
    return { static_cast<std::size_t>(first - events.begin()),
        static_cast<std::size_t>(last - events.begin()) };
}

bool VoiceTrack::IsClickTrack() const
{
    return name_ == "Click" && GetEventCount() != 0 && channel_ == kDrumChannel;
}

} // namespace mivo_midi
