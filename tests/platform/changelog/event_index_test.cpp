/*
 * Tests CL::EventIndex, a table from event code and id to an event pointer it does not own. The
 * events stay alive in vectors or a std::map held by each test. Insert refuses a key already
 * present and keeps the first entry. Find and Erase return the stored pointer or nullptr, and Size
 * counts entries. A seeded random run checks the index against a std::map through growth and
 * erasure, and further tests check Reserve and moves.
 */
#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/EventIndex.h>
#include <mivo_core/CL/Marker.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A Cut for the cut code, a Marker for any other code. Only code and id matter to the index.
std::unique_ptr<cmn::MivoEvent> MakeEvent(unsigned char code, const std::string& id)
{
    if (code == CL::Cut::kCode) {
        return std::make_unique<CL::Cut>(0, 10, id, 0);
    }
    return std::make_unique<CL::Marker>(0, id, "");
}

TEST(EventIndex, EntersEachKindAndIdOnce)
{
    struct Case {
        const char* name;
        unsigned char code;
        const char* id;
        bool entered;
    };
    const Case cases[] = {
        { "first marker", CL::Marker::kCode, "X", true },
        { "same id, other kind", CL::Cut::kCode, "X", true },
        { "same kind and id again", CL::Marker::kCode, "X", false },
        { "empty id", CL::Marker::kCode, "", true },
        { "empty id again", CL::Marker::kCode, "", false },
        { "id that only starts alike", CL::Marker::kCode, "X ", true },
        { "other kind, empty id", CL::Cut::kCode, "", true },
    };
    CL::EventIndex index;
    std::vector<std::unique_ptr<cmn::MivoEvent>> events;
    for (const auto& c : cases) {
        events.push_back(MakeEvent(c.code, c.id));
        const cmn::MivoEvent* before = index.Find(c.code, c.id);
        // The Insert result must match the case, and Find must keep returning the entry that was
        // there before a refused Insert.
        EXPECT_EQ(index.Insert(events.back().get()), c.entered) << c.name;
        // A refused event leaves the one there before in place.
        EXPECT_EQ(index.Find(c.code, c.id), c.entered ? events.back().get() : before) << c.name;
    }
    // Five of the seven cases are entered.
    EXPECT_EQ(index.Size(), 5u);
    // "X " was entered only as a Marker, so a Cut with that id is absent.
    EXPECT_EQ(index.Find(CL::Cut::kCode, "X "), nullptr);
    EXPECT_EQ(CL::EventIndex().Find(CL::Marker::kCode, "X"), nullptr);
}

// Inserts, finds and erases at random against a plain map, in tables small and
// large: entries crowd into runs that wrap around the end of the table, and an
// erase in the middle of a run must leave every later entry of it findable.
TEST(EventIndex, AgreesWithAMapThroughGrowthAndErasure)
{
    // Three key counts, each with its own seed and 40 steps per key, split among insert, erase and
    // find. held is the map's entry for the key: Insert must succeed exactly when it is empty, and
    // Erase must return its pointer. The event is freed only after the index has let go of it.
    for (const std::size_t keys : { 5u, 40u, 3000u }) {
        std::mt19937 random(static_cast<unsigned>(keys));
        std::uniform_int_distribution<std::size_t> pick(0, keys - 1);
        CL::EventIndex index;
        std::map<std::pair<unsigned char, std::string>, std::unique_ptr<cmn::MivoEvent>> expected;
        for (std::size_t step = 0; step < 40 * keys; ++step) {
            const unsigned char code = random() % 2 ? CL::Cut::kCode : CL::Marker::kCode;
            const std::string id = "ID" + std::to_string(pick(random));
            auto& held = expected[{ code, id }];
            switch (random() % 3) {
            case 0: {
                auto event = MakeEvent(code, id);
                ASSERT_EQ(index.Insert(event.get()), held == nullptr) << keys << " keys, step " << step;
                if (!held) {
                    held = std::move(event);
                }
                break;
            }
            case 1:
                ASSERT_EQ(index.Erase(code, id), held.get()) << keys << " keys, step " << step;
                held.reset();
                break;
            default:
                ASSERT_EQ(index.Find(code, id), held.get()) << keys << " keys, step " << step;
            }
        }
        std::size_t present = 0;
        // The map also keeps keys whose entries were erased, and these must be absent from the
        // index.
        for (const auto& [key, event] : expected) {
            EXPECT_EQ(index.Find(key.first, key.second), event.get());
            present += event ? 1 : 0;
        }
        EXPECT_EQ(index.Size(), present);
    }
}

// Reserve(10000) halfway through the fill and Reserve(3) below the size must both keep all 100
// entries.
TEST(EventIndex, KeepsEntriesThroughReserveAndMove)
{
    std::vector<std::unique_ptr<cmn::MivoEvent>> events;
    CL::EventIndex index;
    for (int i = 0; i < 100; ++i) {
        events.push_back(MakeEvent(CL::Marker::kCode, std::to_string(i)));
        ASSERT_TRUE(index.Insert(events.back().get()));
        if (i == 50) {
            index.Reserve(10000);
        }
    }
    index.Reserve(3); // less than it holds: nothing is lost
    CL::EventIndex moved(std::move(index));
    // The moved-from index is empty but usable. It answers nullptr, and it takes an Insert that
    // the move assignment at 743 then replaces.
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(CL::Marker::kCode, "7"), nullptr);
    EXPECT_EQ(index.Erase(CL::Marker::kCode, "7"), nullptr);
    ASSERT_EQ(moved.Size(), 100u);
    for (const auto& event : events) {
        EXPECT_EQ(moved.Find(event->code(), event->EventId()), event.get());
    }
    // The emptied index takes entries again.
    EXPECT_TRUE(index.Insert(events.front().get()));
    index = std::move(moved);
    EXPECT_EQ(index.Size(), 100u);
    EXPECT_EQ(index.Find(CL::Marker::kCode, "99"), events.back().get());
}

} // namespace
