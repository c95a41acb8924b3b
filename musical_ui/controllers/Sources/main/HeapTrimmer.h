#pragma once

#include <QTimer>

namespace mivo::qt {

// Gives the memory freed by a song change back to the system once the change
// has settled. Loading a song builds its timeline, edit lists and mixer anew and
// frees the old ones; the C library keeps what was freed for later allocations,
// and after a few songs that is tens of megabytes resident that nothing uses.
// A moment after the last of a run of song loads (the old views are deleted by
// the event loop first) the heap is trimmed once.
class HeapTrimmer {
public:
    static constexpr int kSettleMs = 1000;

    HeapTrimmer();

    // (Re)starts the wait: a run of quick song changes trims once, after the last.
    void Schedule();
    // Whether a trim is waiting.
    bool IsScheduled() const { return timer_.isActive(); }

    // Trims now; returns whether the C library gave memory back.
    static bool Trim();

private:
    QTimer timer_;
};

} // namespace mivo::qt
