#pragma once

#include <mivo_core/cmn/MivoEvent.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace CL {

// A song's events by kind and id, for SongLog: finds one without scanning the
// song and refuses a second event of one kind and id. It holds pointers only;
// the events stay where their owner keeps them.
//
// One flat table (open addressing, linear probing) with each entry's hash kept
// beside it: a load enters a million events, and a node per entry plus a look
// into the event at every probe took a large part of it.
class EventIndex {
public:
    EventIndex() = default;
    EventIndex(EventIndex&& other) noexcept;
    EventIndex& operator=(EventIndex&& other) noexcept;
    EventIndex(const EventIndex&) = delete;
    EventIndex& operator=(const EventIndex&) = delete;
    ~EventIndex();

    std::size_t Size() const { return size_; }

    cmn::MivoEvent* Find(unsigned char code, std::string_view eventId) const;
    // Enters the event; false (and nothing changes) when an event of its kind
    // and id is there already. Allocates only when the room Reserve made is used
    // up, and then either enters the event or throws with nothing changed.
    bool Insert(cmn::MivoEvent* event);
    // Takes the entry of this kind and id out; the event it names; null when
    // there is none. Never allocates.
    cmn::MivoEvent* Erase(unsigned char code, std::string_view eventId) noexcept;
    // Room for `count` entries in all, so that Inserts up to that many allocate
    // nothing.
    void Reserve(std::size_t count);

private:
    static std::uint32_t HashOf(unsigned char code, std::string_view eventId) noexcept;
    // Where an entry of this hash is found or would go.
    std::size_t SlotOf(std::uint32_t hash, unsigned char code, std::string_view eventId) const noexcept;
    // A table of `slots` (a power of two) entries holding the present ones.
    void Rebuild(std::size_t slots);

    // 0 marks a free slot; a stored hash is never 0.
    std::unique_ptr<std::uint32_t[]> hashes_;
    std::unique_ptr<cmn::MivoEvent*[]> events_;
    std::size_t slots_ = 0;
    std::size_t size_ = 0;
};

} // namespace CL
