#pragma once

#include "JackApi.h"
#include "JackServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace mivo_midi::test {

// A JACK server in the test's hands: it runs the process cycles of the client
// that set its callbacks when told (or on a thread of its own), gives each
// cycle's buffer a set room, hands what the cycle wrote to a reader, loses the
// cycles a test picks and reports each as an xrun (from a thread of its own, as
// libjack's notification thread does), feeds an input port what a source sent,
// goes away when told (as JACK 2's does: the clients it had are freed by the
// next open of any client, and a call on one of them after is counted), comes
// back when told, and stops answering when told (as a server stopped with
// SIGSTOP: every call that asks the server something waits until it is thawed).
// Server() makes the calls that wait on it, as JackServer::System() does libjack's.
class FakeJack final : public detail::JackApi {
public:
    struct Delivery {
        std::vector<std::uint8_t> bytes;
        std::uint64_t cycle = 0;
    };

    // `answerBound`: how long Server()'s callers wait for an answer; long
    // unless the test is about a server that does not answer.
    explicit FakeJack(std::chrono::milliseconds answerBound = std::chrono::seconds(20));
    ~FakeJack() override;

    detail::JackServer& Server() { return *server_; }

    // What jack_client_open says while no server runs: JACK 2, and JACK 1
    // whose jackd is installed, JackFailure | JackServerFailed; JACK 1 without
    // jackd (a fresh machine) JackFailure alone.
    static constexpr unsigned kNoServerJack2 = 0x11;
    static constexpr unsigned kNoServerJack1 = 0x01;
    unsigned statusWithoutServer = kNoServerJack2;
    // Opens the server turns away, as a busy one now and then does
    // (JackFailure | JackServerError).
    int opensToRefuse = 0;
    // Messages one cycle's buffer takes.
    std::size_t room = 1000;
    std::vector<std::string> inputs { "midi-monitor:input" };
    std::vector<std::string> sources { "Seq:out" };
    // Set before the cycles run. A cycle whose messages it picks is lost (the
    // reader gets none of them) and reported as an xrun once `xrunReportAfter`
    // more cycles have begun.
    std::function<bool(const std::vector<std::vector<std::uint8_t>>& messages)> loses;
    std::uint64_t xrunReportAfter = 0;

    detail::JackClient* OpenClient(const char*, unsigned& status) override;
    void CloseClient(detail::JackClient* client) override;
    std::vector<std::string> MidiInputs(detail::JackClient*) override;
    std::vector<std::string> MidiOutputs(detail::JackClient*) override;
    detail::JackPort* RegisterMidiOutput(detail::JackClient*, const char*) override;
    detail::JackPort* RegisterMidiInput(detail::JackClient*, const char*) override;
    std::string PortName(detail::JackPort* port) override;
    bool Connect(detail::JackClient*, const std::string& from, const std::string& to) override;
    bool SetCallbacks(detail::JackClient* client, ProcessCallback process, ShutdownCallback shutdown,
        XrunCallback xrun, void* arg) override;
    bool Activate(detail::JackClient* client) override;
    void Deactivate(detail::JackClient* client) override;
    void StopXrunReports(detail::JackClient* client) override;
    std::chrono::nanoseconds CycleLength(detail::JackClient*) override
    {
        return std::chrono::milliseconds(1);
    }
    void* MidiBuffer(detail::JackPort*, std::uint32_t) override { return &buffer_; }
    void ClearMidiBuffer(void* buffer) override;
    bool WriteMidi(void* buffer, std::uint32_t frame, const std::uint8_t* bytes, std::size_t size) override;
    std::uint32_t MidiEventCount(void* buffer) override;
    bool ReadMidi(void* buffer, std::uint32_t index, const std::uint8_t*& bytes, std::size_t& size) override;

    // One cycle: what a source sent reaches the input port, the process
    // callback runs, then the reader takes what it wrote. False when no client
    // is active, or the server is frozen.
    bool RunCycle();
    // Cycles every `every` on a thread of the fake's own until StopServer.
    void StartServer(std::chrono::microseconds every = std::chrono::microseconds(200));
    void StopServer();
    // The server goes away: the shutdown callback runs, no cycle runs any more,
    // and no client opens. Also before any client opened: no server runs.
    void GoAway();
    // A server runs again, which knows nothing of the clients the last one had.
    void ComeBack();
    // The server reports an xrun; returns once the xrun callback has run (on
    // the fake's notification thread), or once reports are stopped.
    void ReportXrun();
    // What a source sends: it reaches the input port in the next cycle.
    void SendFromSource(const std::vector<std::uint8_t>& bytes);
    // The server stops answering (and calls no cycle) until thawed.
    void Freeze();
    void Thaw();
    // Waits until `count` calls in all have met the frozen server.
    void WaitUntilCallsWait(int count);
    // Messages the reader has taken so far, and cycles lost; while the cycles run.
    std::size_t DeliveredSoFar();
    std::uint64_t LostSoFar();
    // Clients opened and not closed, of any kind; whether the client that set
    // callbacks is closed. Any thread, while the server's calls run.
    int OpenClients();
    bool ClientClosed();
    // Opens asked for so far, whether a client opened or not.
    int OpensTried();
    // Calls made on a client after the server freed it: each would have read
    // freed memory in libjack.
    int CallsOnFreedClients();

    // Read once the port is closed and the server stopped.
    std::vector<Delivery> delivered;
    std::uint64_t cycles = 0;
    std::uint64_t lostCycles = 0;
    // Of the client that set callbacks: the cycle count when it was
    // deactivated (or closed while active), and what happened to it.
    std::uint64_t stoppedAtCycle = 0;
    bool deactivated = false;
    bool xrunReportsStopped = false;
    bool closed = false;
    std::string connectedFrom;
    std::string connectedTo;

private:
    // As libjack's calls that ask the server: they wait while it is frozen.
    void Ask();
    // False, and counted, for a client the server freed.
    bool Usable(detail::JackClient* client);
    void NotifierMain();
    // Stops the xrun reports and waits for one under way (the notification lock held).
    void StopReports(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_; // a cycle, and the calls that wait for one to end
    bool active_ = false;
    bool gone_ = false;
    ProcessCallback process_ = nullptr;
    ShutdownCallback shutdown_ = nullptr;
    void* arg_ = nullptr;
    detail::JackClient* callbackClient_ = nullptr;
    // The cycle count at which the last lost cycle is reported.
    std::optional<std::uint64_t> xrunDueAt_;
    std::vector<std::vector<std::uint8_t>> buffer_;
    std::vector<std::vector<std::uint8_t>> fromSource_;
    bool hasInput_ = false;
    std::string inputName_;
    std::atomic<int> openClients_ { 0 };
    // Of the clients opened and not closed: those a server that went away had
    // (freed at the next open), and those it freed.
    std::mutex clientsMutex_;
    std::set<detail::JackClient*> open_;
    std::set<detail::JackClient*> lost_;
    std::set<detail::JackClient*> freed_;
    int opensTried_ = 0;
    int callsOnFreed_ = 0;
    std::atomic<std::uintptr_t> nextClient_ { 0 };
    int portTag_ = 0;
    std::atomic<bool> serving_ { false };
    std::thread cycler_;

    std::mutex frozenMutex_;
    std::condition_variable thawed_;
    bool frozen_ = false;
    int callsMetFrozen_ = 0;

    // The notification thread's: the xrun callback, reports owed and made.
    std::mutex notifyMutex_;
    std::condition_variable notify_;
    XrunCallback xrun_ = nullptr;
    void* xrunArg_ = nullptr;
    std::uint64_t xrunsOwed_ = 0;
    std::uint64_t xrunsMade_ = 0;
    bool reporting_ = false;
    bool notifierQuit_ = false;
    std::thread notifier_;

    // Last: it goes first, while what its calls use is still whole.
    std::unique_ptr<detail::JackServer> server_;
};

} // namespace mivo_midi::test
