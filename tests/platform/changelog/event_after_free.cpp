// Run under valgrind's memcheck by event_after_free.cmake. Events live in
// blocks of their own, which memcheck sees as one mapping: an event read after
// it was deleted must still be reported, as heap memory would be, while events
// that live on and slots handed out again are read without a word.

#include <mivo_core/CL/Marker.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main()
{
    // Enough for the kept block to fill and a second one to start.
    constexpr std::size_t kCount = 30000;
    std::vector<std::unique_ptr<cmn::MivoEvent>> events;
    for (std::size_t i = 0; i < kCount; ++i) {
        events.push_back(std::make_unique<CL::Marker>(static_cast<std::uint32_t>(i), "M" + std::to_string(i),
            "a name too long to be kept inside the string " + std::to_string(i)));
    }
    for (std::size_t i = 0; i < kCount; i += 2) {
        events[i].reset();
    }
    for (std::size_t i = 0; i < kCount; i += 2) {
        events[i]
            = std::make_unique<CL::Marker>(static_cast<std::uint32_t>(i), "R" + std::to_string(i), "again");
    }
    std::size_t sum = 0;
    for (const auto& event : events) {
        sum += event->start() + event->EventId().size() + event->value().size();
    }

    // A pointer kept past the event's end, as a stale view of a changelog would.
    const cmn::MivoEvent* volatile gone = events[kCount / 2 + 1].get();
    events[kCount / 2 + 1].reset();
    const std::uint32_t start = gone->start();

    events.clear();
    std::printf("%zu %u\n", sum, start);
    return 0;
}
