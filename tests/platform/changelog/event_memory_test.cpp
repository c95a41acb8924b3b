#include "EventMemory.h"

#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/Osc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// An event larger than the slots events are kept in.
class WideEvent : public cmn::MivoEvent {
public:
    WideEvent()
        : MivoEvent('E', 0, 0, "wide")
    {
        std::memset(extra, 7, sizeof extra);
    }
    char extra[200];
};

std::vector<std::unique_ptr<cmn::MivoEvent>> MakeMarkers(std::size_t count, const std::string& prefix)
{
    std::vector<std::unique_ptr<cmn::MivoEvent>> events;
    events.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        events.push_back(std::make_unique<CL::Marker>(static_cast<std::uint32_t>(i),
            prefix + std::to_string(i), "a text too long to be kept inside the string " + std::to_string(i)));
    }
    return events;
}

// Events over several blocks, dropped in an order that empties blocks at
// different times: every event keeps its own memory while it lives, and blocks
// whose events are all gone go back to the system, but one.
TEST(EventMemory, GivesBackEmptyBlocksAndKeepsEventsApart)
{
    const auto probe = std::make_unique<CL::Marker>();
    if (CL::detail::EventBlocksHeld() == 0) {
        GTEST_SKIP() << "this build allocates each event on its own";
    }
    const std::size_t perBlock = CL::detail::EventsPerBlock();
    const std::size_t before = CL::detail::EventBlocksHeld();
    struct Case {
        const char* name;
        std::size_t count;
        bool shuffled;
    };
    const Case cases[] = {
        { "one event", 1, false },
        { "a block's worth and one more", perBlock + 1, false },
        { "three blocks, dropped in random order", 3 * perBlock, true },
    };
    for (const auto& c : cases) {
        auto events = MakeMarkers(c.count, "M");
        std::set<const void*> addresses;
        for (const auto& event : events) {
            addresses.insert(event.get());
        }
        EXPECT_EQ(addresses.size(), c.count) << c.name;
        EXPECT_GE(CL::detail::EventBlocksHeld(), before + (c.count + perBlock - 1) / perBlock - 1) << c.name;
        if (c.shuffled) {
            std::shuffle(events.begin(), events.end(), std::mt19937(5));
        }
        // Half of them go; the others are untouched by the memory freed around them.
        for (std::size_t i = 0; i < events.size(); i += 2) {
            events[i].reset();
        }
        auto refill = MakeMarkers(c.count / 2, "R");
        for (std::size_t i = 1; i < events.size(); i += 2) {
            const auto& marker = *events[i];
            EXPECT_EQ(marker.EventId(), "M" + std::to_string(marker.start())) << c.name;
            EXPECT_EQ(marker.GetStoredText(),
                "a text too long to be kept inside the string " + std::to_string(marker.start()))
                << c.name;
        }
        events.clear();
        refill.clear();
        // Those of the events still alive, and one kept empty.
        EXPECT_LE(CL::detail::EventBlocksHeld(), before + 1) << c.name;
    }
}

TEST(EventMemory, ServesLargerEventsFromTheHeap)
{
    auto marker = std::make_unique<CL::Marker>(1, "M", "");
    const std::size_t held = CL::detail::EventBlocksHeld();
    std::vector<std::unique_ptr<cmn::MivoEvent>> wide;
    for (std::size_t i = 0; i < 3 * CL::detail::EventsPerBlock(); ++i) {
        wide.push_back(std::make_unique<WideEvent>());
    }
    EXPECT_EQ(CL::detail::EventBlocksHeld(), held);
    EXPECT_EQ(static_cast<const WideEvent&>(*wide.back()).extra[199], 7);
    wide.clear();
    // Through the base, with the size of what was made.
    std::unique_ptr<cmn::MivoEvent> copy = marker->Clone();
    EXPECT_TRUE(*copy == *marker);
}

// Threads make and drop events at once, as a load on a worker thread does
// while the window edits: no event is handed out twice.
TEST(EventMemory, ThreadsMakeAndDropEventsAtOnce)
{
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    std::vector<int> sound(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &sound] {
            bool ok = true;
            for (int round = 0; round < 20; ++round) {
                const std::string prefix = "T" + std::to_string(t) + "-";
                auto events = MakeMarkers(2000, prefix);
                for (std::size_t i = 0; i < events.size(); i += 3) {
                    events[i].reset();
                }
                for (const auto& event : events) {
                    ok = ok && (!event || event->EventId() == prefix + std::to_string(event->start()));
                }
            }
            sound[static_cast<std::size_t>(t)] = ok ? 1 : 0;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(std::count(sound.begin(), sound.end(), 1), kThreads);
}

} // namespace
