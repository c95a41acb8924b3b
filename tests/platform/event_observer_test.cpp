/*
 * Tests that an EventObserver attached to a GuiDispatcher passes each registered event kind to the
 * callback under the id given at registration, drops kinds never registered, and delivers nothing
 * before a callback is set or after the observer is destroyed. A Recorder keeps each delivery as
 * id, value and text, so the tests compare the sequence against expected tables. The last test
 * checks that destroying the observer blocks until a callback already running on another thread
 * has returned.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Watchdog.h"
#include "mivo_core/notify/EventObserver.h"

namespace {

struct Received {
    int id;
    int value;
    std::string text;
};

struct Recorder {
    std::vector<Received> items;
    static void Callback(int id, int value, const char* text, void* context)
    {
        // A null text becomes "<null>", since building a std::string from a null pointer is
        // undefined, and it keeps events without text comparable.
        static_cast<Recorder*>(context)->items.push_back({ id, value, text ? text : "<null>" });
    }
};

TEST(EventObserver, RoutesEachRegisteredKindToItsIdAndDropsTheRest)
{
    notify::GuiDispatcher dispatcher;
    notify::EventObserver observer(dispatcher);
    Recorder recorder;
    observer.SetCallbackFunc(&Recorder::Callback, &recorder);
    observer.RegisterPlaybackStarted(0);
    observer.RegisterStatusFlowControl(4);
    observer.RegisterTransposition(8);
    observer.RegisterBarBeat(10);
    observer.RegisterPlayhead(13);
    observer.RegisterSongLoaded(15);
    observer.RegisterLearnedMIDICommand(16);

    dispatcher.SendPlaybackStarted();
    dispatcher.SendPlaybackStopped(); // not registered: dropped
    dispatcher.SendStatusFlowControl("VAMP", 3);
    dispatcher.SendTransposition(-2);
    dispatcher.SendBarBeat("  12 1");
    dispatcher.SendPlayhead(3840);
    dispatcher.SendSongLoaded("12A");
    dispatcher.SendCaesura(100); // not registered: dropped
    dispatcher.SendLearnedMIDICommand(0x039045);

    struct Expect {
        int id;
        int value;
        const char* text;
    };
    // Same order as the sends, with the two unregistered kinds missing; a kind sent without a
    // number shows 0, one sent without text shows "<null>".
    const Expect expected[] = {
        { 0, 0, "<null>" },
        { 4, 3, "VAMP" },
        { 8, -2, "<null>" },
        { 10, 0, "  12 1" },
        { 13, 3840, "<null>" },
        { 15, 0, "12A" },
        { 16, 0x039045, "<null>" },
    };
    ASSERT_EQ(recorder.items.size(), std::size(expected));
    for (std::size_t i = 0; i < recorder.items.size(); ++i) {
        EXPECT_EQ(recorder.items[i].id, expected[i].id) << i;
        EXPECT_EQ(recorder.items[i].value, expected[i].value) << i;
        EXPECT_EQ(recorder.items[i].text, expected[i].text) << i;
    }
}

TEST(EventObserver, EveryKindReachesItsOwnId)
{
    notify::GuiDispatcher dispatcher;
    notify::EventObserver observer(dispatcher);
    Recorder recorder;
    observer.SetCallbackFunc(&Recorder::Callback, &recorder);
    // Count is one past the last kind, so each kind is registered once; ids are offset by 100 so a
    // kind reported under its own index instead of its id fails.
    constexpr int kinds = static_cast<int>(notify::GuiEventKind::Count);
    for (int k = 0; k < kinds; ++k) {
        observer.Register(static_cast<notify::GuiEventKind>(k), 100 + k);
    }
    for (int k = 0; k < kinds; ++k) {
        dispatcher.Send(static_cast<notify::GuiEventKind>(k), k, nullptr);
    }
    ASSERT_EQ(recorder.items.size(), static_cast<std::size_t>(kinds));
    for (int k = 0; k < kinds; ++k) {
        EXPECT_EQ(recorder.items[k].id, 100 + k);
        EXPECT_EQ(recorder.items[k].value, k);
    }
}

TEST(EventObserver, NothingArrivesBeforeACallbackIsSetOrAfterDestruction)
{
    notify::GuiDispatcher dispatcher;
    Recorder recorder;
    {
        notify::EventObserver observer(dispatcher);
        observer.RegisterPlaybackStarted(0);
        // Dropped: the single recorded item at the end comes from the send after SetCallbackFunc.
        dispatcher.SendPlaybackStarted(); // no callback yet
        observer.SetCallbackFunc(&Recorder::Callback, &recorder);
        dispatcher.SendPlaybackStarted();
    }
    // The recorder is still alive here, so any delivery after the observer's scope ends would show
    // up as a second item.
    dispatcher.SendPlaybackStarted();
    EXPECT_EQ(recorder.items.size(), 1u);
}

TEST(EventObserver, DestructorWaitsForACallbackRunningOnAnotherThread)
{
    mivo::test::RunWithWatchdog([] {
        notify::GuiDispatcher dispatcher;
        std::atomic<bool> inCallback { false };
        std::atomic<bool> finished { false };
        auto observer = std::make_unique<notify::EventObserver>(dispatcher);
        observer->SetCallbackFunc(
            [&](int, int, const char*, void*) {
                inCallback = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                finished = true;
            },
            nullptr);
        observer->RegisterPlayhead(13);
        std::thread player([&] { dispatcher.SendPlayhead(1); });
        // Spin until the callback has started, so the reset below happens while it is still in its
        // 100 ms sleep.
        while (!inCallback.load()) {
            std::this_thread::yield();
        }
        observer.reset();
        // True only if reset waited for the whole sleep; returning early would leave finished
        // false.
        EXPECT_TRUE(finished.load());
        player.join();
    });
}

} // namespace
