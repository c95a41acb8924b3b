#pragma once

#include <cstddef>
#include <deque>

// A boundary of a flow-control region ahead of the show position: the start or
// end of a vamp, repeat or skip. `type` is the changelog code of the region
// ('M' for a skip, 'A' repeat, '@' vamp). The show control processes a loop
// event once the position reaches its tick: the flow-control label changes there.
struct LoopEvent {
    unsigned int tick = 0;
    unsigned char type = 0;
};

// The loop events ahead of the position, in tick order (the first is the next).
class LoopEventList {
public:
    std::size_t GetSize() const { return events_.size(); }
    bool IsEmpty() const { return events_.empty(); }
    // The next loop event; the list must not be empty.
    LoopEvent& GetFirstLoopEvent() { return events_.front(); }
    const LoopEvent& GetFirstLoopEvent() const { return events_.front(); }
    void PopFirst() { events_.pop_front(); }
    void Clear() { events_.clear(); }
    // Keeps tick order; events on one tick keep the order they were added in.
    void Add(const LoopEvent& event);

private:
    std::deque<LoopEvent> events_;
};
