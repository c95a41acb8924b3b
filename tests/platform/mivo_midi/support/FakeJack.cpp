/*
 * Stands in for the JACK server behind the output's JACK calls. Client handles are values from a
 * counter, a MIDI buffer is a vector of byte vectors, and RunCycle runs the registered process
 * callback for one 64-frame period, either by hand or from the StartServer thread. Freeze makes
 * every call that goes through Ask block until Thaw, GoAway and ComeBack model the server's loss
 * and return, and xrun reports run on a notifier thread. clientsMutex_ guards client bookkeeping,
 * mutex_ cycle and callback state, notifyMutex_ reporting and frozenMutex_ the freeze.
 */
#include "FakeJack.h"

namespace mivo_midi::test {

FakeJack::FakeJack(std::chrono::milliseconds answerBound)
    : notifier_([this] { NotifierMain(); })
    , server_(std::make_unique<detail::JackServer>(*this, answerBound))
{
}

FakeJack::~FakeJack()
{
    // The notifier quits and is joined last; reports still owed are dropped, because its loop
    // tests notifierQuit_ first.
    StopServer();
    // What was left to the server's thread ends now, as at a thaw.
    Thaw();
    server_.reset();
    {
        std::lock_guard lock(notifyMutex_);
        notifierQuit_ = true;
    }
    notify_.notify_all();
    notifier_.join();
}

void FakeJack::Ask()
{
    std::unique_lock lock(frozenMutex_);
    // Each call that meets the freeze is counted and announced on thawed_, which
    // WaitUntilCallsWait also waits on, and then blocks until Thaw.
    if (frozen_) {
        ++callsMetFrozen_;
        thawed_.notify_all();
        thawed_.wait(lock, [this] { return !frozen_; });
    }
}

void FakeJack::Freeze()
{
    std::lock_guard lock(frozenMutex_);
    frozen_ = true;
}

void FakeJack::Thaw()
{
    {
        std::lock_guard lock(frozenMutex_);
        frozen_ = false;
    }
    thawed_.notify_all();
}

void FakeJack::WaitUntilCallsWait(int count)
{
    std::unique_lock lock(frozenMutex_);
    // For example, with two calls meant to block, WaitUntilCallsWait(2) returns once both have
    // reached Ask.
    thawed_.wait(lock, [this, count] { return callsMetFrozen_ >= count; });
}

detail::JackClient* FakeJack::OpenClient(const char*, unsigned& status)
{
    // Ask comes before any lock, so a frozen open holds no lock while it blocks.
    Ask();
    std::lock_guard clients(clientsMutex_);
    ++opensTried_;
    // As JACK 2 does at the first open after its server's loss.
    for (detail::JackClient* client : lost_) {
        freed_.insert(client);
        --openClients_;
    }
    lost_.clear();
    {
        std::lock_guard lock(mutex_);
        if (gone_) {
            status = statusWithoutServer;
            return nullptr;
        }
    }
    // Counted only while the server is there: a value of 2 fails the next two opens and lets the
    // third succeed.
    if (opensToRefuse > 0) {
        --opensToRefuse;
        status = kFailure | kServerError;
        return nullptr;
    }
    ++openClients_;
    // Handles are never dereferenced; each open takes a new counter value.
    auto* client = reinterpret_cast<detail::JackClient*>(++nextClient_);
    open_.insert(client);
    return client;
}

bool FakeJack::Usable(detail::JackClient* client)
{
    std::lock_guard clients(clientsMutex_);
    // Only freed handles are refused; a handle never seen passes.
    if (freed_.count(client) > 0) {
        ++callsOnFreed_;
        return false;
    }
    return true;
}

void FakeJack::CloseClient(detail::JackClient* client)
{
    if (!Usable(client)) {
        return;
    }
    Ask();
    {
        std::lock_guard clients(clientsMutex_);
        open_.erase(client);
        lost_.erase(client);
    }
    // openClients_ is atomic, so it is decremented outside clientsMutex_.
    --openClients_;
    {
        std::lock_guard lock(mutex_);
        // Only the client that set the callbacks stops cycles when it closes.
        if (client != callbackClient_) {
            return;
        }
        if (active_) {
            // Records the cycle count at the moment an active client closes.
            stoppedAtCycle = cycles;
        }
        active_ = false;
        closed = true;
    }
    std::unique_lock lock(notifyMutex_);
    // Closing also clears the xrun callback and waits out any report in progress, so no report
    // reaches a closed client.
    StopReports(lock);
}

int FakeJack::OpenClients()
{
    return openClients_.load();
}

bool FakeJack::ClientClosed()
{
    std::lock_guard lock(mutex_);
    return closed;
}

int FakeJack::OpensTried()
{
    std::lock_guard clients(clientsMutex_);
    return opensTried_;
}

int FakeJack::CallsOnFreedClients()
{
    std::lock_guard clients(clientsMutex_);
    return callsOnFreed_;
}

std::vector<std::string> FakeJack::MidiInputs(detail::JackClient* client)
{
    if (!Usable(client)) {
        return {};
    }
    Ask();
    return inputs;
}

std::vector<std::string> FakeJack::MidiOutputs(detail::JackClient* client)
{
    if (!Usable(client)) {
        return {};
    }
    Ask();
    return sources;
}

detail::JackPort* FakeJack::RegisterMidiOutput(detail::JackClient* client, const char*)
{
    if (!Usable(client)) {
        return nullptr;
    }
    Ask();
    // Every port shares one address; a port handle only has to be non-null.
    return reinterpret_cast<detail::JackPort*>(&portTag_);
}

detail::JackPort* FakeJack::RegisterMidiInput(detail::JackClient* client, const char* name)
{
    if (!Usable(client)) {
        return nullptr;
    }
    Ask();
    std::lock_guard lock(mutex_);
    hasInput_ = true;
    // Registering an input puts RunCycle into input mode and changes the name PortName gives.
    inputName_ = std::string("Bellwyn2:") + name;
    return reinterpret_cast<detail::JackPort*>(&portTag_);
}

std::string FakeJack::PortName(detail::JackPort*)
{
    std::lock_guard lock(mutex_);
    return hasInput_ ? inputName_ : "Bellwyn2:Bellwyn2 Output";
}

bool FakeJack::Connect(detail::JackClient* client, const std::string& from, const std::string& to)
{
    if (!Usable(client)) {
        return false;
    }
    Ask();
    connectedFrom = from;
    connectedTo = to;
    return true;
}

bool FakeJack::SetCallbacks(detail::JackClient* client, ProcessCallback process, ShutdownCallback shutdown,
    XrunCallback xrun, void* arg)
{
    if (!Usable(client)) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        callbackClient_ = client;
        process_ = process;
        shutdown_ = shutdown;
        arg_ = arg;
    }
    std::lock_guard lock(notifyMutex_);
    xrun_ = xrun;
    xrunArg_ = arg;
    return true;
}

bool FakeJack::Activate(detail::JackClient* client)
{
    if (!Usable(client)) {
        return false;
    }
    Ask();
    std::lock_guard lock(mutex_);
    // Activation fails while the server is gone.
    active_ = !gone_;
    return active_;
}

void FakeJack::Deactivate(detail::JackClient* client)
{
    if (!Usable(client)) {
        return;
    }
    Ask();
    std::lock_guard lock(mutex_);
    if (active_) {
        stoppedAtCycle = cycles;
    }
    active_ = false;
    deactivated = true;
}

void FakeJack::StopXrunReports(detail::JackClient* client)
{
    if (!Usable(client)) {
        return;
    }
    std::unique_lock lock(notifyMutex_);
    StopReports(lock);
    xrunReportsStopped = true;
}

void FakeJack::StopReports(std::unique_lock<std::mutex>& lock)
{
    xrun_ = nullptr;
    xrunsOwed_ = 0;
    // No report runs once the client no longer takes them.
    notify_.wait(lock, [this] { return !reporting_; });
    // Wakes ReportXrun waiters, whose wait ends now that xrun_ is null.
    notify_.notify_all();
}

void FakeJack::ClearMidiBuffer(void* buffer)
{
    static_cast<std::vector<std::vector<std::uint8_t>>*>(buffer)->clear();
}

bool FakeJack::WriteMidi(void* buffer, std::uint32_t, const std::uint8_t* bytes, std::size_t size)
{
    auto& events = *static_cast<std::vector<std::vector<std::uint8_t>>*>(buffer);
    // room caps the events in one buffer; a full buffer refuses the write.
    if (events.size() >= room) {
        return false;
    }
    events.emplace_back(bytes, bytes + size);
    return true;
}

std::uint32_t FakeJack::MidiEventCount(void* buffer)
{
    return static_cast<std::uint32_t>(static_cast<std::vector<std::vector<std::uint8_t>>*>(buffer)->size());
}

bool FakeJack::ReadMidi(void* buffer, std::uint32_t index, const std::uint8_t*& bytes, std::size_t& size)
{
    const auto& events = *static_cast<std::vector<std::vector<std::uint8_t>>*>(buffer);
    if (index >= events.size()) {
        return false;
    }
    bytes = events[index].data();
    size = events[index].size();
    return true;
}

void FakeJack::SendFromSource(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard lock(mutex_);
    fromSource_.push_back(bytes);
}

bool FakeJack::RunCycle()
{
    {
        std::lock_guard frozen(frozenMutex_);
        // A frozen, inactive or lost server runs no cycle and answers false.
        if (frozen_) {
            return false;
        }
    }
    std::lock_guard lock(mutex_);
    if (!active_ || gone_) {
        return false;
    }
    if (hasInput_) {
        // Input mode: messages queued by SendFromSource are moved into buffer_ for this cycle and
        // dropped after it.
        buffer_ = std::move(fromSource_);
        fromSource_.clear();
    }
    // The process callback runs with mutex_ held, so it must not call methods that take mutex_.
    process_(64, arg_);
    if (hasInput_) {
        buffer_.clear();
        ++cycles;
        return true;
    }
    // Output mode: loses, if set, decides whether this cycle's messages are dropped. A loss at
    // cycles 10 with xrunReportAfter 2 sets the due point to 13, so the report is queued at the
    // end of the cycle that brings cycles to 13.
    if (loses && !buffer_.empty() && loses(buffer_)) {
        ++lostCycles;
        xrunDueAt_ = cycles + 1 + xrunReportAfter;
    } else {
        for (auto& bytes : buffer_) {
            // Each delivered message is stamped with the cycle it went out in.
            delivered.push_back({ bytes, cycles });
        }
    }
    ++cycles;
    // After the cycle, on the notification thread: as the server reports a
    // late client from its own thread, and libjack hands the report on.
    if (xrunDueAt_ && cycles >= *xrunDueAt_) {
        xrunDueAt_.reset();
        std::lock_guard notifyLock(notifyMutex_);
        if (xrun_) {
            ++xrunsOwed_;
            notify_.notify_all();
        }
    }
    return true;
}

void FakeJack::NotifierMain()
{
    std::unique_lock lock(notifyMutex_);
    while (true) {
        // Wakes on quit or an owed report; quit wins over reports still owed.
        notify_.wait(lock, [this] { return notifierQuit_ || xrunsOwed_ > 0; });
        if (notifierQuit_) {
            return;
        }
        --xrunsOwed_;
        const XrunCallback xrun = xrun_;
        void* const arg = xrunArg_;
        // The callback runs with notifyMutex_ released and reporting_ set, so StopReports can wait
        // for it to finish.
        reporting_ = true;
        lock.unlock();
        if (xrun) {
            xrun(arg);
        }
        lock.lock();
        reporting_ = false;
        ++xrunsMade_;
        notify_.notify_all();
    }
}

void FakeJack::ReportXrun()
{
    std::unique_lock lock(notifyMutex_);
    if (!xrun_) {
        return;
    }
    // The target counts this report after all reports made and owed: 3 made and 1 owed gives 5.
    // The wait ends once this report has run, or once reports are stopped.
    const std::uint64_t made = xrunsMade_ + xrunsOwed_ + 1;
    ++xrunsOwed_;
    notify_.notify_all();
    notify_.wait(lock, [this, made] { return xrunsMade_ >= made || !xrun_; });
}

void FakeJack::StartServer(std::chrono::microseconds every)
{
    serving_ = true;
    // Runs a cycle, then sleeps for `every`, until StopServer clears serving_ and joins; a refused
    // cycle still sleeps.
    cycler_ = std::thread([this, every] {
        while (serving_) {
            RunCycle();
            std::this_thread::sleep_for(every);
        }
    });
}

void FakeJack::StopServer()
{
    serving_ = false;
    if (cycler_.joinable()) {
        cycler_.join();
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

void FakeJack::GoAway()
{
    ShutdownCallback shutdown = nullptr;
    void* arg = nullptr;
    {
        std::lock_guard clients(clientsMutex_);
        // Open clients move to lost_: they stay usable until the next OpenClient frees them.
        lost_.insert(open_.begin(), open_.end());
        open_.clear();
    }
    {
        std::lock_guard lock(mutex_);
        gone_ = true;
        shutdown = shutdown_;
        arg = arg_;
    }
    // The shutdown callback runs with no fake lock held, so it can call back into the fake.
    if (shutdown) {
        shutdown(arg);
    }
}

void FakeJack::ComeBack()
{
    {
        std::lock_guard lock(mutex_);
        // The callbacks and the active state are cleared, so no cycle runs until a client sets
        // callbacks and activates again.
        gone_ = false;
        active_ = false;
        callbackClient_ = nullptr;
        process_ = nullptr;
        shutdown_ = nullptr;
        arg_ = nullptr;
    }
    std::unique_lock lock(notifyMutex_);
    // Any xrun callback is cleared too, after a report in progress has finished.
    StopReports(lock);
}

} // namespace mivo_midi::test
