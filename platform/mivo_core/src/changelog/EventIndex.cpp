/*
 * A hash table from an event's code and id to the event, using linear probing over a power-of-two
 * number of slots. Two parallel arrays hold one 32-bit hash per slot, where 0 marks an empty slot,
 * and the event pointer. Find, Insert and Erase all locate their slot through SlotOf. Insert grows
 * the table through Rebuild before it would pass seven entries in eight slots. Erase closes the
 * gap by moving later entries back, so no tombstones are left. The index holds raw pointers and
 * does not free the events.
 */
#include "mivo_core/CL/EventIndex.h"

#include <functional>
#include <utility>

namespace CL {

namespace {

// At most seven entries in eight slots. Probes compare the kept hashes, which
// lie side by side, and look into an event only when its hash is the one sought.
std::size_t Limit(std::size_t slots)
{
    // With 8 slots the limit is 7, and with 16 it is 14. With 0 slots it is 0, so the first Insert
    // always builds a table.
    return slots - slots / 8;
}

} // namespace

// The source is left with no slots and size 0, so Find on it returns null and Insert on it builds
// a new table.
EventIndex::EventIndex(EventIndex&& other) noexcept
    : hashes_(std::move(other.hashes_))
    , events_(std::move(other.events_))
    , slots_(std::exchange(other.slots_, 0))
    , size_(std::exchange(other.size_, 0))
{
}

EventIndex& EventIndex::operator=(EventIndex&& other) noexcept
{
    if (this != &other) {
        hashes_ = std::move(other.hashes_);
        events_ = std::move(other.events_);
        slots_ = std::exchange(other.slots_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

EventIndex::~EventIndex() = default;

std::uint32_t EventIndex::HashOf(unsigned char code, std::string_view eventId) noexcept
{
    // The code is mixed in through a multiplication, so the same id under two codes lands on
    // different hashes. The upper half is folded into the lower before the cut to 32 bits.
    std::uint64_t hash = std::hash<std::string_view> {}(eventId) ^ (code * 0x9E3779B97F4A7C15ull);
    hash ^= hash >> 32;
    const auto folded = static_cast<std::uint32_t>(hash);
    // 0 marks an empty slot, so a hash that folds to 0 is stored as 1.
    return folded != 0 ? folded : 1;
}

std::size_t EventIndex::SlotOf(
    std::uint32_t hash, unsigned char code, std::string_view eventId) const noexcept
{
    // Returns the slot holding this code and id, or the first empty slot on its probe path. The
    // loop ends only because the load limit keeps at least one slot empty. The mask works only
    // because slots_ is always 8 times a power of two.
    const std::size_t mask = slots_ - 1;
    std::size_t slot = hash & mask;
    while (hashes_[slot] != 0) {
        if (hashes_[slot] == hash && events_[slot]->code() == code && events_[slot]->EventId() == eventId) {
            break;
        }
        slot = (slot + 1) & mask;
    }
    return slot;
}

cmn::MivoEvent* EventIndex::Find(unsigned char code, std::string_view eventId) const
{
    // Also covers a table that has no slots yet, which SlotOf could not probe.
    if (size_ == 0) {
        return nullptr;
    }
    const std::size_t slot = SlotOf(HashOf(code, eventId), code, eventId);
    return hashes_[slot] != 0 ? events_[slot] : nullptr;
}

bool EventIndex::Insert(cmn::MivoEvent* event)
{
    const unsigned char code = event->code();
    const std::string_view eventId = event->EventId();
    const std::uint32_t hash = HashOf(code, eventId);
    std::size_t slot = 0;
    if (slots_ > 0) {
        slot = SlotOf(hash, code, eventId);
        // A duplicate code and id is refused, and the index is left unchanged.
        if (hashes_[slot] != 0) {
            return false;
        }
    }
    // With 8 slots, the eighth insert would make 8 > 7, so the table doubles to 16. The slot is
    // then looked up again, because positions change with the new mask.
    if (size_ + 1 > Limit(slots_)) {
        Rebuild(slots_ == 0 ? 8 : 2 * slots_);
        slot = SlotOf(hash, code, eventId);
    }
    hashes_[slot] = hash;
    events_[slot] = event;
    ++size_;
    return true;
}

cmn::MivoEvent* EventIndex::Erase(unsigned char code, std::string_view eventId) noexcept
{
    if (size_ == 0) {
        return nullptr;
    }
    const std::size_t mask = slots_ - 1;
    std::size_t hole = SlotOf(HashOf(code, eventId), code, eventId);
    if (hashes_[hole] == 0) {
        return nullptr;
    }
    cmn::MivoEvent* erased = events_[hole];
    // Entries after the hole that could stand in it move up, so that no probe
    // stops at the hole before reaching them.
    for (std::size_t slot = (hole + 1) & mask; hashes_[slot] != 0; slot = (slot + 1) & mask) {
        const std::size_t home = hashes_[slot] & mask;
        // An entry moves into the hole only if the hole lies on its probe path, counted around the
        // ring. With 8 slots and the hole at 2, an entry at 4 with home 3 has 1 < 2 and stays.
        // With home 1 it has 3 >= 2 and moves.
        if (((slot - home) & mask) >= ((slot - hole) & mask)) {
            hashes_[hole] = hashes_[slot];
            events_[hole] = events_[slot];
            hole = slot;
        }
    }
    // The last slot vacated by the shifts becomes empty. The scan stopped at an empty slot, and no
    // entry beyond that slot can probe back past it.
    hashes_[hole] = 0;
    --size_;
    return erased;
}

void EventIndex::Reserve(std::size_t count)
{
    // Never shrinks. Reserving 20 from empty tries 8 (limit 7), then 16 (limit 14), and settles on
    // 32 (limit 28).
    if (count <= Limit(slots_)) {
        return;
    }
    std::size_t slots = slots_ == 0 ? 8 : slots_;
    while (count > Limit(slots)) {
        slots *= 2;
    }
    Rebuild(slots);
}

void EventIndex::Rebuild(std::size_t slots)
{
    auto hashes = std::make_unique<std::uint32_t[]>(slots);
    // Hashes start zeroed so every slot reads empty. Event pointers stay unset, because a pointer
    // is read only where its hash is nonzero.
    auto events = std::make_unique_for_overwrite<cmn::MivoEvent*[]>(slots);
    const std::size_t mask = slots - 1;
    // Entries are placed by home slot under the new mask with no comparison of ids, since they are
    // already distinct.
    for (std::size_t from = 0; from < slots_; ++from) {
        if (hashes_[from] == 0) {
            continue;
        }
        std::size_t to = hashes_[from] & mask;
        while (hashes[to] != 0) {
            to = (to + 1) & mask;
        }
        hashes[to] = hashes_[from];
        events[to] = events_[from];
    }
    hashes_ = std::move(hashes);
    events_ = std::move(events);
    slots_ = slots;
}

} // namespace CL
