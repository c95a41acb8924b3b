#include <benchmark/benchmark.h>

#include "mivo_core/notify/CallbackDispatcher.h"

// The output thread notifies through the bus while it plays; this is the cost of
// one notification with a few subscribers.
static void BM_NotifyFourSubscribers(benchmark::State& state)
{
    notify::CallbackDispatcher bus;
    int targets[4];
    int sink = 0;
    for (int& t : targets) {
        bus.AddCallback(&t, notify::names::statusPulse, [&sink](void*) { ++sink; });
    }
    for (auto _ : state) {
        bus.Notify(notify::names::statusPulse, nullptr);
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_NotifyFourSubscribers);
