#include "FakeJack.h"

namespace mivo_midi::test {

detail::JackClient* FakeJack::OpenClient(const char*, std::string&, bool&)
{
    return reinterpret_cast<detail::JackClient*>(&clientTag_);
}

void FakeJack::CloseClient(detail::JackClient*)
{
    std::lock_guard lock(mutex_);
    if (active_) {
        stoppedAtCycle = cycles;
    }
    active_ = false;
    closed = true;
}

detail::JackPort* FakeJack::RegisterMidiOutput(detail::JackClient*, const char*)
{
    return reinterpret_cast<detail::JackPort*>(&portTag_);
}

bool FakeJack::Connect(detail::JackClient*, const std::string&, const std::string& to)
{
    connectedTo = to;
    return true;
}

bool FakeJack::SetCallbacks(
    detail::JackClient*, ProcessCallback process, ShutdownCallback shutdown, XrunCallback xrun, void* arg)
{
    process_ = process;
    shutdown_ = shutdown;
    xrun_ = xrun;
    arg_ = arg;
    return true;
}

bool FakeJack::Activate(detail::JackClient*)
{
    std::lock_guard lock(mutex_);
    active_ = !gone_;
    return active_;
}

void FakeJack::Deactivate(detail::JackClient*)
{
    std::lock_guard lock(mutex_);
    if (active_) {
        stoppedAtCycle = cycles;
    }
    active_ = false;
    deactivated = true;
}

void FakeJack::StopXrunReports(detail::JackClient*)
{
    std::lock_guard lock(mutex_);
    xrun_ = nullptr;
    xrunReportsStopped = true;
}

void FakeJack::ClearMidiBuffer(void* buffer)
{
    static_cast<std::vector<std::vector<std::uint8_t>>*>(buffer)->clear();
}

bool FakeJack::WriteMidi(void* buffer, std::uint32_t, const std::uint8_t* bytes, std::size_t size)
{
    auto& events = *static_cast<std::vector<std::vector<std::uint8_t>>*>(buffer);
    if (events.size() >= room) {
        return false;
    }
    events.emplace_back(bytes, bytes + size);
    return true;
}

bool FakeJack::RunCycle()
{
    std::lock_guard lock(mutex_);
    if (!active_ || gone_) {
        return false;
    }
    process_(64, arg_);
    if (loses && !buffer_.empty() && loses(buffer_)) {
        ++lostCycles;
        xrunDueAt_ = cycles + 1 + xrunReportAfter;
    } else {
        for (auto& bytes : buffer_) {
            delivered.push_back({ bytes, cycles });
        }
    }
    ++cycles;
    // After the cycle, as the server's own thread does; under the lock, as no
    // callback may run once the client is closed.
    if (xrunDueAt_ && cycles >= *xrunDueAt_ && xrun_) {
        xrunDueAt_.reset();
        xrun_(arg_);
    }
    return true;
}

void FakeJack::StartServer(std::chrono::microseconds every)
{
    serving_ = true;
    server_ = std::thread([this, every] {
        while (serving_) {
            RunCycle();
            std::this_thread::sleep_for(every);
        }
    });
}

void FakeJack::StopServer()
{
    serving_ = false;
    if (server_.joinable()) {
        server_.join();
    }
}

std::size_t FakeJack::DeliveredSoFar()
{
    std::lock_guard lock(mutex_);
    return delivered.size();
}

std::uint64_t FakeJack::LostSoFar()
{
    std::lock_guard lock(mutex_);
    return lostCycles;
}

void FakeJack::ReportXrun()
{
    std::lock_guard lock(mutex_);
    if (xrun_ && !closed) {
        xrun_(arg_);
    }
}

void FakeJack::GoAway()
{
    {
        std::lock_guard lock(mutex_);
        gone_ = true;
    }
    shutdown_(arg_);
}

} // namespace mivo_midi::test
