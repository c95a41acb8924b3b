#pragma once

#include <functional>
#include <memory>

namespace mivo::qt {

// Work that may wait on something outside the program (a MIDI system whose
// JACK server does not answer) runs here, off the GUI thread, one piece after
// the other in the order given; the GUI thread never waits for it. The pieces
// run on Qt's global thread pool, which the application waits for as it ends:
// each piece must end within a bound of its own, own what it uses, and hand its
// result back through a GuiThreadPoster.
class OffGuiThread {
public:
    OffGuiThread();
    // Leaves what is given to run by itself.
    ~OffGuiThread();
    OffGuiThread(const OffGuiThread&) = delete;
    OffGuiThread& operator=(const OffGuiThread&) = delete;

    void Run(std::function<void()> work);

private:
    struct Queue;
    std::shared_ptr<Queue> queue;
};

} // namespace mivo::qt
