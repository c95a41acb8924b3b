#include "EventMemory.h"

#include <mivo_core/cmn/MivoEvent.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include <sys/mman.h>

// Events are cut from blocks of 2 MiB, each aligned to its size, so that a
// freed event finds its block from its address. The system is asked to back a
// block with one large page where it can: a load of a million events then costs
// some sixty page faults instead of thirty thousand, which on a virtual machine
// took as long as reading the file. A block whose events are all gone goes back
// to the system, except one kept for the next events.
//
// Sanitizer builds allocate each event on its own, so that a use after free is
// still found. Valgrind's memcheck sees only the mapping as a whole: where its
// header is at hand, each slot is announced to it as an allocation of its own.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_HWADDRESS__)
#define MIVO_EVENTS_EACH_ALONE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(hwaddress_sanitizer)
#define MIVO_EVENTS_EACH_ALONE 1
#endif
#endif

#ifdef MIVO_HAVE_VALGRIND_MEMCHECK_H
#include <valgrind/memcheck.h>
#endif

namespace CL::detail {

namespace {

constexpr std::size_t kBlockBytes = std::size_t { 2 } << 20;
// Every kind of event is a MivoEvent with nothing added.
constexpr std::size_t kSlotBytes
    = (sizeof(cmn::MivoEvent) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
// A slot lies a whole number of slots past its block's start, which is aligned
// to the block's size; MivoEvent refuses kinds aligned beyond what new gives.
static_assert(kSlotBytes % alignof(cmn::MivoEvent) == 0 && alignof(cmn::MivoEvent) <= kBlockBytes,
    "an event's alignment must fit its slot");
static_assert(kSlotBytes % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0, "a slot must be aligned as new promises");

// What memcheck is told: the store is a pool of its own, each event one of the
// pool's pieces, so a read of a freed event is named as such. Nothing without
// valgrind's header, a few instructions when the program runs without valgrind.
#ifdef MIVO_HAVE_VALGRIND_MEMCHECK_H
void MarkPool(const void* pool)
{
    VALGRIND_CREATE_MEMPOOL(pool, 0, 0);
}
void MarkMade(const void* pool, void* slot, std::size_t size)
{
    VALGRIND_MEMPOOL_ALLOC(pool, slot, size);
}
void MarkGone(const void* pool, void* slot)
{
    VALGRIND_MEMPOOL_FREE(pool, slot);
}
void MarkUnused(void* area, std::size_t size)
{
    VALGRIND_MAKE_MEM_NOACCESS(area, size);
}
void MarkOursToRead(void* area, std::size_t size)
{
    VALGRIND_MAKE_MEM_DEFINED(area, size);
}
#else
void MarkPool(const void*) { }
void MarkMade(const void*, void*, std::size_t) { }
void MarkGone(const void*, void*) { }
void MarkUnused(void*, std::size_t) { }
void MarkOursToRead(void*, std::size_t) { }
#endif

struct FreeSlot {
    FreeSlot* next;
};

// The head of a block, in its first slot.
struct Block {
    Block* prev; // in the list of blocks with room
    Block* next;
    bool hasRoom;
    FreeSlot* freed; // slots given back
    std::size_t cut; // slots cut so far, the head's included
    std::size_t live; // events in it now
};
static_assert(sizeof(Block) <= kSlotBytes);

constexpr std::size_t kSlotsPerBlock = kBlockBytes / kSlotBytes;

class Store {
public:
    Store() { MarkPool(this); }

    void* Allocate(std::size_t size)
    {
        std::lock_guard lock(mutex_);
        Block* block = withRoom_ != nullptr ? withRoom_ : NewBlock();
        void* slot = nullptr;
        if (block->freed != nullptr) {
            slot = block->freed;
            // Out of bounds to memcheck since its event went; the link in it is ours.
            MarkOursToRead(slot, sizeof(FreeSlot));
            block->freed = block->freed->next;
        } else {
            slot = reinterpret_cast<char*>(block) + block->cut * kSlotBytes;
            ++block->cut;
        }
        ++block->live;
        if (block == kept_) {
            kept_ = nullptr;
        }
        if (block->freed == nullptr && block->cut == kSlotsPerBlock) {
            Unlink(block);
        }
        MarkMade(this, slot, size);
        return slot;
    }

    void Free(void* memory) noexcept
    {
        auto* block = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(memory) & ~(kBlockBytes - 1));
        std::lock_guard lock(mutex_);
        auto* slot = static_cast<FreeSlot*>(memory);
        slot->next = block->freed;
        MarkGone(this, slot);
        block->freed = slot;
        --block->live;
        if (!block->hasRoom) {
            Link(block);
        }
        if (block->live > 0) {
            return;
        }
        if (kept_ == nullptr) {
            kept_ = block;
            return;
        }
        Unlink(block);
        ::munmap(block, kBlockBytes);
        --blocks_;
    }

    std::size_t Blocks() noexcept
    {
        std::lock_guard lock(mutex_);
        return blocks_;
    }

private:
    Block* NewBlock()
    {
        // Twice the size, so that a block's worth aligned to its size lies inside.
        void* area
            = ::mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED) {
            throw std::bad_alloc();
        }
        const auto start = reinterpret_cast<std::uintptr_t>(area);
        const std::uintptr_t aligned = (start + kBlockBytes - 1) & ~(kBlockBytes - 1);
        if (aligned > start) {
            ::munmap(area, aligned - start);
        }
        if (aligned + kBlockBytes < start + 2 * kBlockBytes) {
            ::munmap(reinterpret_cast<void*>(aligned + kBlockBytes),
                start + 2 * kBlockBytes - aligned - kBlockBytes);
        }
        // Only advice: where large pages are off, small ones serve as before.
        ::madvise(reinterpret_cast<void*>(aligned), kBlockBytes, MADV_HUGEPAGE);
        auto* block = new (reinterpret_cast<void*>(aligned)) Block { nullptr, nullptr, false, nullptr, 1, 0 };
        MarkUnused(reinterpret_cast<char*>(aligned) + kSlotBytes, kBlockBytes - kSlotBytes);
        Link(block);
        ++blocks_;
        return block;
    }

    void Link(Block* block) noexcept
    {
        block->hasRoom = true;
        block->prev = nullptr;
        block->next = withRoom_;
        if (withRoom_ != nullptr) {
            withRoom_->prev = block;
        }
        withRoom_ = block;
    }

    void Unlink(Block* block) noexcept
    {
        block->hasRoom = false;
        if (block->prev != nullptr) {
            block->prev->next = block->next;
        } else {
            withRoom_ = block->next;
        }
        if (block->next != nullptr) {
            block->next->prev = block->prev;
        }
    }

    std::mutex mutex_;
    // Blocks with a free slot; new events go into the first.
    Block* withRoom_ = nullptr;
    // A block without events, kept for the next ones.
    Block* kept_ = nullptr;
    std::size_t blocks_ = 0;
};

// Never destroyed: events held by objects of static lifetime are freed after
// every static of this library is gone.
[[maybe_unused]] Store& TheStore()
{
    static Store* store = new Store;
    return *store;
}

} // namespace

#ifdef MIVO_EVENTS_EACH_ALONE

void* AllocateEvent(std::size_t size)
{
    return ::operator new(size);
}

void FreeEvent(void* memory, std::size_t size) noexcept
{
    ::operator delete(memory, size);
}

std::size_t EventBlocksHeld() noexcept
{
    return 0;
}

#else

void* AllocateEvent(std::size_t size)
{
    return size <= kSlotBytes ? TheStore().Allocate(size) : ::operator new(size);
}

void FreeEvent(void* memory, std::size_t size) noexcept
{
    if (memory == nullptr) {
        return;
    }
    if (size <= kSlotBytes) {
        TheStore().Free(memory);
    } else {
        ::operator delete(memory, size);
    }
}

std::size_t EventBlocksHeld() noexcept
{
    return TheStore().Blocks();
}

#endif

std::size_t EventsPerBlock() noexcept
{
    return kSlotsPerBlock - 1;
}

} // namespace CL::detail
