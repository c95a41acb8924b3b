#pragma once

#include "SpscRing.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <semaphore>
#include <thread>

namespace mivo_midi {
class MidiClock;
}

namespace mivo_midi::detail {

// What the output thread has to tell the rest of the program. It never sends on
// the event bus itself (the subscribers take locks and allocate); it puts a
// status into a lock-free ring and this object's own thread sends it:
// `currentProgramIds`, `reportTargetTempo`, `reportActualTempo`, `hit_caesura`,
// the time code callback and the clock's click and downbeat callbacks.
class StatusNotifier {
public:
    struct Status {
        enum Kind : std::uint8_t { Program, TargetTempo, ActualTempo, HitCaesura, TimeCode, Click, Downbeat };
        Kind kind = Program;
        std::uint16_t trackId = 0;
        std::uint8_t value = 0;
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        // HitCaesura: the clock's arm generation the output was playing under,
        // so a report that arrives after a new arming can be told apart.
        std::uint64_t armGeneration = 0;
    };

    explicit StatusNotifier(MidiClock* clock);
    ~StatusNotifier();
    StatusNotifier(const StatusNotifier&) = delete;
    StatusNotifier& operator=(const StatusNotifier&) = delete;

    // Output thread only; never blocks. False when the ring is full (dropped).
    bool Post(const Status& status);

    void SetTimeCodeCallback(std::function<void(double, double, double)> callback);
    bool HasTimeCodeCallback() const { return hasTimeCode_.load(std::memory_order_acquire); }

    // Stops the thread after it has sent what was posted. Idempotent.
    void Stop();

private:
    void Run();
    void Deliver(const Status& status, std::map<unsigned short, unsigned char>& programs);

    MidiClock* clock_;
    SpscRing<Status, 1024> ring_;
    std::counting_semaphore<> posted_ { 0 };
    std::atomic<bool> stop_ { false };
    std::mutex callbackMutex_;
    std::function<void(double, double, double)> timeCode_;
    std::atomic<bool> hasTimeCode_ { false };
    std::thread thread_;
};

} // namespace mivo_midi::detail
