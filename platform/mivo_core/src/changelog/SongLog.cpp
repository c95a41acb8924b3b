/*
 * Keeps one song's events in a vector of owning pointers sorted by InTickOrder, plus an index
 * byKey_ that holds raw pointers to the same events under their code and id. Every change keeps
 * the two in step. TryAdd enters the index first and then inserts at the sorted place, Remove
 * erases from the index and then from the vector, and copying clones each event and indexes the
 * clone. Typed getters filter the vector by code and downcast.
 */
#include "mivo_core/CL/SongLog.h"

#include "EventKinds.h"

#include <algorithm>
#include <stdexcept>

namespace CL {

namespace {

// Adapts InTickOrder to owned pointers so that sort and upper_bound can use it on the vector.
bool TickOrder(const std::unique_ptr<cmn::MivoEvent>& a, const std::unique_ptr<cmn::MivoEvent>& b)
{
    return SongLog::InTickOrder(*a, *b);
}

} // namespace

// Orders by start, then end, then code, then id. The index refuses a repeated code and id, so no
// two events in one log compare equal. Two events at tick 480 ending at 960 and 1920 sort in that
// order.
bool SongLog::InTickOrder(const cmn::MivoEvent& a, const cmn::MivoEvent& b)
{
    if (a.start() != b.start()) {
        return a.start() < b.start();
    }
    if (a.end() != b.end()) {
        return a.end() < b.end();
    }
    if (a.code() != b.code()) {
        return a.code() < b.code();
    }
    return a.EventId() < b.EventId();
}

SongLog::SongLog(std::string songNumber)
    : songNumber_(std::move(songNumber))
{
}

// Each event is cloned and the clone is indexed as it is pushed, so the copy shares no event with
// other.
SongLog::SongLog(const SongLog& other)
    : songNumber_(other.songNumber_)
    , attacca_(other.attacca_)
{
    events_.reserve(other.events_.size());
    byKey_.Reserve(other.byKey_.Size());
    for (const auto& event : other.events_) {
        events_.push_back(event->Clone());
        byKey_.Insert(events_.back().get());
    }
}

// The copy is built completely before this log changes, so a throw while cloning leaves it as it
// was.
SongLog& SongLog::operator=(const SongLog& other)
{
    if (this != &other) {
        SongLog copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SongLog::~SongLog() = default;

// The pointers are in tick order, do not own the events, and point at events that stay alive only
// while they remain in this log.
std::vector<const cmn::MivoEvent*> SongLog::GetEvents() const
{
    std::vector<const cmn::MivoEvent*> events;
    events.reserve(events_.size());
    for (const auto& event : events_) {
        events.push_back(event.get());
    }
    return events;
}

// The const overload reuses the non-const lookup and hands the result back as const.
const cmn::MivoEvent* SongLog::FindEvent(unsigned char code, const std::string& eventId) const
{
    return const_cast<SongLog*>(this)->FindEvent(code, eventId);
}

cmn::MivoEvent* SongLog::FindEvent(unsigned char code, const std::string& eventId)
{
    return byKey_.Find(code, eventId);
}

// The index is keyed by code and id together, so a search by id alone scans every event.
bool SongLog::HasEventId(const std::string& eventId) const
{
    return std::any_of(
        events_.begin(), events_.end(), [&](const auto& event) { return event->EventId() == eventId; });
}

template <typename T> std::vector<const T*> SongLog::Collect() const
{
    std::vector<const T*> events;
    for (const auto& event : events_) {
        if (event->code() == T::kCode) {
            // Stored events are made by MakeMivoEvent, so the type follows the code.
            events.push_back(static_cast<const T*>(event.get()));
        }
    }
    return events;
}

std::vector<const Cut*> SongLog::GetCuts() const
{
    return Collect<Cut>();
}
std::vector<const Click*> SongLog::GetClicks() const
{
    return Collect<Click>();
}
std::vector<const Fermata*> SongLog::GetFermatas() const
{
    return Collect<Fermata>();
}
std::vector<const Repeat*> SongLog::GetRepeats() const
{
    return Collect<Repeat>();
}
std::vector<const Transpose*> SongLog::GetTranspositions() const
{
    return Collect<Transpose>();
}
std::vector<const Vamp*> SongLog::GetVamps() const
{
    return Collect<Vamp>();
}
std::vector<const TempoScale*> SongLog::GetTempoScales() const
{
    return Collect<TempoScale>();
}
std::vector<const Marker*> SongLog::GetMarkers() const
{
    return Collect<Marker>();
}
std::vector<const Osc*> SongLog::GetOscs() const
{
    return Collect<Osc>();
}
std::vector<const Sfx*> SongLog::GetSfxs() const
{
    return Collect<Sfx>();
}
std::vector<const AmbientSfx*> SongLog::GetAmbientSfxs() const
{
    return Collect<AmbientSfx>();
}

// Leaves out caesuras for which AppliesToThisProduct is false, while GetDisplayCaesurasRef keeps
// them all.
std::vector<const Caesura*> SongLog::GetCaesuras() const
{
    auto caesuras = Collect<Caesura>();
    std::erase_if(caesuras, [](const Caesura* caesura) { return !caesura->AppliesToThisProduct(); });
    return caesuras;
}

// The returned reference points at a member that each call refills, so a caller holding it sees it
// change on the next call.
const std::vector<const Caesura*>& SongLog::GetDisplayCaesurasRef() const
{
    displayCaesuras_ = Collect<Caesura>();
    return displayCaesuras_;
}

// On a repeated code and id, TryAdd leaves the event in the parameter. It is still alive for the
// message and is destroyed when the exception leaves.
cmn::MivoEvent& SongLog::Add(std::unique_ptr<cmn::MivoEvent> event)
{
    cmn::MivoEvent* added = TryAdd(event);
    if (!added) {
        throw std::invalid_argument(
            "Song " + songNumber_ + " already holds a " + detail::DescribeEvent(*event) + ".");
    }
    return *added;
}

// Takes the pointer by reference so that a refused event stays with the caller. Returns nullptr
// for a repeated code and id, and throws on a null event.
cmn::MivoEvent* SongLog::TryAdd(std::unique_ptr<cmn::MivoEvent>& event)
{
    if (!event) {
        throw std::invalid_argument("No event was given to add.");
    }
    if (events_.size() == events_.capacity()) {
        // Room grows by doubling, as push_back would: growing it by one event
        // each time would move every event on every Add.
        events_.reserve(std::max<std::size_t>(8, 2 * events_.capacity()));
    }
    // One look into the index both refuses a repeated kind and id and enters
    // the event.
    if (!byKey_.Insert(event.get())) {
        // Refused: nothing was moved, and the caller still owns the event.
        return nullptr;
    }
    // After the reserve and the index nothing below throws: the log is either
    // unchanged or done. Events mostly come in tick order (files are written so),
    // and then the search ends at once.
    auto where = events_.end();
    // With events starting at 0, 480 and 960, a new event at 1200 is appended without a search,
    // and one at 600 is placed by upper_bound between 480 and 960.
    if (!events_.empty() && TickOrder(event, events_.back())) {
        where = std::upper_bound(events_.begin(), events_.end(), event, TickOrder);
    }
    return events_.insert(where, std::move(event))->get();
}

// Returns ownership of the removed event, or nullptr when the code and id are not in the log.
std::unique_ptr<cmn::MivoEvent> SongLog::Remove(unsigned char code, const std::string& eventId)
{
    const cmn::MivoEvent* target = byKey_.Erase(code, eventId);
    if (!target) {
        return nullptr;
    }
    // The index and the vector hold the same events, so this search finds the one just taken out
    // of the index.
    auto it = std::find_if(
        events_.begin(), events_.end(), [&](const auto& event) { return event.get() == target; });
    auto event = std::move(*it);
    events_.erase(it);
    return event;
}

// Makes room for count events beyond the current ones in both the vector and the index.
void SongLog::Reserve(std::size_t count)
{
    events_.reserve(events_.size() + count);
    byKey_.Reserve(events_.size() + count);
}

// Restores tick order after ticks were changed in place, for example through the non-const
// FindEvent. The index looks events up by code and id, so it needs no update.
void SongLog::Reorder() noexcept
{
    std::sort(events_.begin(), events_.end(), TickOrder);
}

// Both logs keep their events in tick order, so comparing them position by position compares the
// same events in the same order, settings included.
bool operator==(const SongLog& a, const SongLog& b)
{
    if (a.songNumber_ != b.songNumber_ || a.attacca_ != b.attacca_ || a.events_.size() != b.events_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.events_.size(); ++i) {
        if (!(*a.events_[i] == *b.events_[i])) {
            return false;
        }
    }
    return true;
}

} // namespace CL
