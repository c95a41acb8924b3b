/*
 * Tests a dispatcher that delivers named notifications to callbacks registered under a target
 * pointer. Notify runs the matching callbacks synchronously on the caller's thread, in
 * registration order, handing over the payload pointer as given. RemoveCallbacksForTarget drops
 * every callback of a target. The tests expect it to wait for callbacks still running on other
 * threads, but not for the one it is called from. Tests that could block run inside
 * RunWithWatchdog, and the last one uses the shared global instance.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Watchdog.h"
#include "mivo_core/notify/CallbackDispatcher.h"

namespace {

using mivo::test::RunWithWatchdog;
using namespace std::chrono_literals;

// The payload points at a string on the caller's stack. Seeing "hello" rather than "changed after"
// shows it was used before Notify returned, and on the caller's own thread.
TEST(CallbackDispatcher, DeliversSynchronouslyWithAPayloadOnTheCallersStack)
{
    notify::CallbackDispatcher bus;
    int target = 0;
    std::vector<std::string> seen;
    std::thread::id callbackThread;
    bus.AddCallback(&target, "msg", [&](void* payload) {
        seen.push_back(*static_cast<std::string*>(payload));
        callbackThread = std::this_thread::get_id();
    });
    bus.AddCallback(&target, "other", [&](void*) { seen.push_back("wrong"); });
    {
        std::string onStack = "hello";
        bus.Notify("msg", &onStack);
        onStack = "changed after";
    }
    EXPECT_EQ(seen, std::vector<std::string> { "hello" });
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    // Notify with no listeners and a null payload must simply return.
    bus.Notify("nobody listens", nullptr);
}

// One target may register twice on the same name. Removing it drops both of its callbacks, which
// leaves a count of 1 and "abAb".
TEST(CallbackDispatcher, DeliversToEveryTargetInRegistrationOrderUntilRemoved)
{
    notify::CallbackDispatcher bus;
    int a = 0;
    int b = 0;
    std::string order;
    bus.AddCallback(&a, notify::names::songLoaded, [&](void*) { order += 'a'; });
    bus.AddCallback(&b, notify::names::songLoaded, [&](void*) { order += 'b'; });
    bus.AddCallback(&a, notify::names::songLoaded, [&](void*) { order += 'A'; });
    bus.Notify(notify::names::songLoaded, nullptr);
    EXPECT_EQ(order, "abA");
    bus.RemoveCallbacksForTarget(&a);
    EXPECT_EQ(bus.CallbackCount(notify::names::songLoaded), 1u);
    bus.Notify(notify::names::songLoaded, nullptr);
    EXPECT_EQ(order, "abAb");
}

// The inner notification is delivered in full while the outer callback runs, which gives "(i)".
TEST(CallbackDispatcher, NotifyFromInsideACallback)
{
    RunWithWatchdog([] {
        notify::CallbackDispatcher bus;
        int target = 0;
        std::string order;
        bus.AddCallback(&target, "outer", [&](void*) {
            order += "(";
            bus.Notify("inner", nullptr);
            order += ")";
        });
        bus.AddCallback(&target, "inner", [&](void*) { order += "i"; });
        bus.Notify("outer", nullptr);
        EXPECT_EQ(order, "(i)");
    });
}

// "other" is removed before its turn comes in the same dispatch, so it never runs. "late" is added
// during the dispatch and runs only from the next one, so calls reaches 2.
TEST(CallbackDispatcher, AddAndRemoveDuringADispatch)
{
    RunWithWatchdog([] {
        notify::CallbackDispatcher bus;
        int self = 0;
        int late = 0;
        int other = 0;
        int calls = 0;
        int otherCalls = 0;
        bus.AddCallback(&self, "m", [&](void*) {
            ++calls;
            // Adding applies from the next dispatch on; removing ourselves from inside
            // our own callback must not wait for ourselves.
            bus.AddCallback(&late, "m", [&](void*) { ++calls; });
            bus.RemoveCallbacksForTarget(&other);
            bus.RemoveCallbacksForTarget(&self);
        });
        bus.AddCallback(&other, "m", [&](void*) { ++otherCalls; });
        bus.Notify("m", nullptr);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(otherCalls, 0); // removed before its turn in the same dispatch
        bus.Notify("m", nullptr);
        EXPECT_EQ(calls, 2); // only the late one now
    });
}

// Three threads notify without pause. Once three calls are seen, the target is removed and alive
// is cleared straight after. A callback that sees alive false ran or was still running after
// removal returned. The 50us sleep inside widens that window, and 50 rounds repeat the race.
TEST(CallbackDispatcher, NoCallbackRunsAfterItsTargetWasRemoved)
{
    RunWithWatchdog([] {
        notify::CallbackDispatcher bus;
        for (int round = 0; round < 50; ++round) {
            struct Subscriber {
                std::atomic<bool> alive { true };
                std::atomic<int> calls { 0 };
            };
            auto subscriber = std::make_unique<Subscriber>();
            std::atomic<bool> ranAfterRemoval { false };
            Subscriber* raw = subscriber.get();
            bus.AddCallback(raw, "tick", [raw, &ranAfterRemoval](void*) {
                if (!raw->alive.load()) {
                    ranAfterRemoval = true;
                }
                raw->calls++;
                std::this_thread::sleep_for(50us);
                if (!raw->alive.load()) {
                    ranAfterRemoval = true;
                }
            });
            std::atomic<bool> stop { false };
            std::vector<std::thread> senders;
            for (int t = 0; t < 3; ++t) {
                senders.emplace_back([&] {
                    while (!stop.load()) {
                        bus.Notify("tick", nullptr);
                    }
                });
            }
            while (raw->calls.load() < 3) {
                std::this_thread::yield();
            }
            bus.RemoveCallbacksForTarget(raw); // must wait for running callbacks
            raw->alive = false;
            std::this_thread::sleep_for(200us);
            stop = true;
            for (auto& s : senders) {
                s.join();
            }
            EXPECT_FALSE(ranAfterRemoval.load()) << "round " << round;
        }
    });
}

// The callback takes playerLock while the main thread holds it across Notify and AddCallback. The
// test finishes only if those two calls never wait for the output thread's callback, which is
// itself waiting for playerLock.
TEST(CallbackDispatcher, NotifyWhileHoldingAMutexAnotherThreadsCallbackWants)
{
    RunWithWatchdog([] {
        notify::CallbackDispatcher bus;
        std::mutex playerLock;
        int target = 0;
        std::atomic<int> calls { 0 };
        bus.AddCallback(&target, "pulse", [&](void*) {
            std::lock_guard<std::mutex> lock(playerLock); // the callback wants the player's lock
            calls++;
        });
        std::atomic<bool> stop { false };
        std::thread outputThread([&] {
            while (!stop.load()) {
                bus.Notify("pulse", nullptr);
            }
        });
        for (int i = 0; i < 2000; ++i) {
            std::lock_guard<std::mutex> lock(playerLock); // the GUI thread holds it and notifies
            bus.Notify("other", nullptr);
            bus.AddCallback(&target, "other", [](void*) {});
        }
        stop = true;
        outputThread.join();
        EXPECT_GT(calls.load(), 0);
    });
}

// The target is removed at the end, so the global instance keeps no pointer to this test's stack;
// the second Notify reaches nobody, and calls stays 1.
TEST(CallbackDispatcher, GlobalInstanceIsShared)
{
    int target = 0;
    int calls = 0;
    notify::callbackDispatcher.AddCallback(&target, notify::names::statusPulse, [&](void*) { ++calls; });
    notify::callbackDispatcher.Notify(notify::names::statusPulse, nullptr);
    notify::callbackDispatcher.RemoveCallbacksForTarget(&target);
    notify::callbackDispatcher.Notify(notify::names::statusPulse, nullptr);
    EXPECT_EQ(calls, 1);
}

} // namespace
