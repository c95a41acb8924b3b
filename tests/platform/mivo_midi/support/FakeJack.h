#pragma once

#include "JackApi.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace mivo_midi::test {

// A JACK server in the test's hands: it runs the port's process cycles when told
// (or on a thread of its own), gives each cycle's buffer a set room, hands what
// the cycle wrote to a reader, loses the cycles a test picks and reports each as
// an xrun, and goes away when told.
class FakeJack final : public detail::JackApi {
public:
    struct Delivery {
        std::vector<std::uint8_t> bytes;
        std::uint64_t cycle = 0;
    };

    ~FakeJack() override { StopServer(); }

    // Messages one cycle's buffer takes.
    std::size_t room = 1000;
    std::vector<std::string> inputs { "midi-monitor:input" };
    // Set before the cycles run. A cycle whose messages it picks is lost (the
    // reader gets none of them) and reported as an xrun once `xrunReportAfter`
    // more cycles have begun.
    std::function<bool(const std::vector<std::vector<std::uint8_t>>& messages)> loses;
    std::uint64_t xrunReportAfter = 0;

    detail::JackClient* OpenClient(const char*, std::string&, bool&) override;
    void CloseClient(detail::JackClient*) override;
    std::vector<std::string> MidiInputs(detail::JackClient*) override { return inputs; }
    detail::JackPort* RegisterMidiOutput(detail::JackClient*, const char*) override;
    std::string PortName(detail::JackPort*) override { return "Bellwyn2:Bellwyn2 Output"; }
    bool Connect(detail::JackClient*, const std::string&, const std::string& to) override;
    bool SetCallbacks(detail::JackClient*, ProcessCallback process, ShutdownCallback shutdown,
        XrunCallback xrun, void* arg) override;
    bool Activate(detail::JackClient*) override;
    void Deactivate(detail::JackClient*) override;
    void StopXrunReports(detail::JackClient*) override;
    std::chrono::nanoseconds CycleLength(detail::JackClient*) override
    {
        return std::chrono::milliseconds(1);
    }
    void* MidiBuffer(detail::JackPort*, std::uint32_t) override { return &buffer_; }
    void ClearMidiBuffer(void* buffer) override;
    bool WriteMidi(void* buffer, std::uint32_t frame, const std::uint8_t* bytes, std::size_t size) override;

    // One cycle: the port's process callback, then the reader takes what it
    // wrote. False when the client is not active.
    bool RunCycle();
    // Cycles every `every` on a thread of the fake's own until StopServer.
    void StartServer(std::chrono::microseconds every = std::chrono::microseconds(200));
    void StopServer();
    // The server goes away: the shutdown callback runs, no cycle runs any more.
    void GoAway();
    // The server reports an xrun: the xrun callback runs on the calling thread.
    void ReportXrun();
    // Messages the reader has taken so far, and cycles lost; while the cycles run.
    std::size_t DeliveredSoFar();
    std::uint64_t LostSoFar();

    // Read once the port is closed and the server stopped.
    std::vector<Delivery> delivered;
    std::uint64_t cycles = 0;
    std::uint64_t lostCycles = 0;
    // The cycle count when the client was deactivated (or closed while active).
    std::uint64_t stoppedAtCycle = 0;
    bool deactivated = false;
    bool xrunReportsStopped = false;
    bool closed = false;
    std::string connectedTo;

private:
    std::mutex mutex_; // a cycle, and the calls that wait for one to end
    bool active_ = false;
    bool gone_ = false;
    ProcessCallback process_ = nullptr;
    ShutdownCallback shutdown_ = nullptr;
    XrunCallback xrun_ = nullptr;
    // The cycle count at which the last lost cycle is reported.
    std::optional<std::uint64_t> xrunDueAt_;
    void* arg_ = nullptr;
    std::vector<std::vector<std::uint8_t>> buffer_;
    int clientTag_ = 0;
    int portTag_ = 0;
    std::atomic<bool> serving_ { false };
    std::thread server_;
};

} // namespace mivo_midi::test
