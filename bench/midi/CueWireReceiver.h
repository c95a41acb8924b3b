#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

// The bench's end of the wire: a UDP socket on 127.0.0.1 that takes the OSC
// cues "/cue/<n>" and keeps, for each, the time the kernel received it (its
// arrival, whatever the reading thread's own lateness), on the steady clock.
class CueWireReceiver {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit CueWireReceiver(std::size_t capacity);
    ~CueWireReceiver();
    CueWireReceiver(const CueWireReceiver&) = delete;
    CueWireReceiver& operator=(const CueWireReceiver&) = delete;

    int Port() const { return port_; }

    // Stops reading; then (cue number, arrival) of every cue that came, in order.
    std::vector<std::pair<std::uint32_t, TimePoint>> Stop();

private:
    void Read();

    int fd_ = -1;
    int port_ = 0;
    // The real-time clock minus the steady one: the kernel stamps arrivals on
    // the real-time clock.
    std::chrono::nanoseconds realMinusSteady_ {};
    std::vector<std::pair<std::uint32_t, TimePoint>> arrivals_;
    std::atomic<bool> stop_ { false };
    std::thread reader_;
};
