#include "JackMidiPort.h"

#include "JackClientTries.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace mivo_midi::detail {

namespace {

// How often a close looks at the cycles' progress.
std::chrono::nanoseconds PauseFor(std::chrono::nanoseconds cycle)
{
    return std::clamp<std::chrono::nanoseconds>(
        cycle / 2, std::chrono::microseconds(50), std::chrono::milliseconds(2));
}

// How long a close waits beyond its cycles for a server that does not call the
// port at all (stalled by load, or going away).
constexpr auto kStalledServer = std::chrono::milliseconds(100);
// The longest a close waits for a server that takes the ring a little at a time.
constexpr auto kLongestDrain = std::chrono::milliseconds(500);

} // namespace

bool JackMidiPort::Available()
{
    return JackServer::System() != nullptr;
}

std::optional<std::vector<std::string>> JackMidiPort::ListInputs(std::string& whyNot)
{
    JackServer* server = JackServer::System();
    if (!server) {
        whyNot = "built without JACK";
        return std::nullopt;
    }
    return ListInputs(*server, whyNot);
}

std::optional<std::vector<std::string>> JackMidiPort::ListInputs(JackServer& server, std::string& whyNot)
{
    return ListMidiPorts(server, MidiPortDirection::Inputs, whyNot);
}

JackMidiPort::Handle JackMidiPort::Open(const std::string& wanted, std::string& name, bool& portMissing,
    std::string& whyNot, std::function<void()> serverGone)
{
    JackServer* server = JackServer::System();
    if (!server) {
        whyNot = "built without JACK";
        return nullptr;
    }
    return Open(*server, wanted, name, portMissing, whyNot, std::move(serverGone));
}

JackMidiPort::Handle JackMidiPort::Open(JackServer& server, const std::string& wanted, std::string& name,
    bool& portMissing, std::string& whyNot, std::function<void()> serverGone)
{
    return WithJackClientTries([&](bool& tryAgain) {
        bool noServer = false;
        auto port = OpenOnce(server, wanted, name, portMissing, whyNot, noServer, serverGone);
        tryAgain = !port && !portMissing && !noServer && !JackServer::IsNoAnswer(whyNot);
        return port;
    });
}

struct JackMidiPort::Opened {
    JackMidiPort* made = nullptr;
    std::string name;
    std::string whyNot;
    bool portMissing = false;
    bool noServer = false;
};

JackMidiPort::Handle JackMidiPort::OpenOnce(JackServer& server, const std::string& wanted, std::string& name,
    bool& portMissing, std::string& whyNot, bool& noServer, const std::function<void()>& serverGone)
{
    auto opened = AskToOpen<JackMidiPort, Opened>(
        server,
        [&server, serverGone] {
            auto* port = new JackMidiPort(server);
            port->serverGoneHook_ = serverGone;
            return port;
        },
        [wanted](JackMidiPort& port, Opened& result) { return port.Start(wanted, result); });
    if (!opened) {
        whyNot = JackServer::kNoAnswerReason;
        return nullptr;
    }
    name = opened->name;
    whyNot = opened->whyNot;
    portMissing = opened->portMissing;
    noServer = opened->noServer;
    return Handle(opened->made);
}

bool JackMidiPort::Start(const std::string& wanted, Opened& opened)
{
    bool serverSeen = false;
    if (!OpenOnServer(opened.whyNot, serverSeen)) {
        opened.noServer = !serverSeen;
        return false;
    }
    std::string target;
    for (const std::string& input : jack_.MidiInputs(client_)) {
        if (wanted.empty() || input.find(wanted) != std::string::npos) {
            target = input;
            break;
        }
    }
    if (target.empty() && !wanted.empty()) {
        opened.portMissing = true;
        return false;
    }
    port_ = jack_.RegisterMidiOutput(client_, target.empty() ? "Bellwyn2" : "Bellwyn2 Output");
    if (!port_) {
        opened.whyNot = "the JACK MIDI port cannot be made";
        return false;
    }
    if (!jack_.SetCallbacks(
            client_, &JackMidiPort::Process, &JackMidiPort::OnShutdown, &JackMidiPort::OnXrun, this)
        || !jack_.Activate(client_)) {
        opened.whyNot = "the JACK client cannot be started";
        return false;
    }
    active_ = true;
    if (!target.empty() && !jack_.Connect(client_, jack_.PortName(port_), target)) {
        opened.whyNot = "the JACK MIDI port cannot be connected to \"" + target + "\"";
        return false;
    }
    opened.name = target.empty() ? "Bellwyn2 (virtual port)" : target;
    return true;
}

void JackMidiPort::Release::operator()(JackMidiPort* port) const
{
    port->Close();
    Free(port);
}

JackMidiPort::Closing JackMidiPort::Close()
{
    if (closed_) {
        return *closed_;
    }
    Closing closing;
    if (client_) {
        if (active_ && !ServerGone()) {
            closing_.store(true);
            const Deadline deadline = std::chrono::steady_clock::now() + kLongestDrain;
            Drain(deadline);
            SilenceAgainAfterLostCycles(deadline);
        }
        if (!ShutOnServer()) {
            // The cycles may still run: the ring and what they count are theirs.
            closing.noAnswer = true;
            closing.serverGone = ServerGone();
            closed_ = closing;
            return closing;
        }
    }
    // No cycle runs any more: what is left was never written.
    ShortMessage rest;
    while (messages_.Pop(rest)) {
        ++closing.unsent;
    }
    if (holding_) {
        ++closing.unsent;
        holding_ = false;
    }
    closing.serverGone = ServerGone();
    closing.silencedAgain = rewritesDone_;
    closed_ = closing;
    return closing;
}

void JackMidiPort::Drain(Deadline deadline)
{
    const auto cycle = jack_.CycleLength(client_);
    const auto pause = PauseFor(cycle);
    // Cycle `first` and later ones begin after every Write and every request to
    // write the silence again: they see all of it.
    const std::uint64_t first = cycles_.load();
    std::uint64_t lastWritten = written_.load(std::memory_order_relaxed);
    std::uint64_t progressAt = first;
    auto lastCycleAt = std::chrono::steady_clock::now();
    std::uint64_t lastBegun = first;
    while (!ServerGone()) {
        const std::uint64_t settledAfter = settledAfter_.load(std::memory_order_acquire);
        const std::uint64_t begun = cycles_.load(std::memory_order_acquire);
        // Once the cycle after the one that wrote the last message has begun, the
        // server has run that cycle's readers.
        if (settledAfter > first && begun > settledAfter) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (begun != lastBegun) {
            lastBegun = begun;
            lastCycleAt = now;
        }
        const std::uint64_t written = written_.load(std::memory_order_relaxed);
        if (written != lastWritten) {
            lastWritten = written;
            progressAt = begun;
        }
        // Cycles that write nothing more, a server that calls no more cycles,
        // or a ring too long to wait for: the rest is left.
        if (begun >= progressAt + kDrainCycles || now - lastCycleAt >= cycle * kDrainCycles + kStalledServer
            || now >= deadline) {
            return;
        }
        std::this_thread::sleep_for(pause);
    }
}

void JackMidiPort::SilenceAgainAfterLostCycles(Deadline deadline)
{
    Deadline earliest = std::chrono::steady_clock::now();
    // The cycles may have written it again already while the port was open.
    for (std::uint64_t times = 0;
         times < kRewrites && silenceRewrites_.load(std::memory_order_acquire) < kRewrites && !ServerGone();
         ++times) {
        const std::uint64_t before = silenceXruns_.load(std::memory_order_acquire);
        if (before == FinalMessages::kNone || !XrunReportedAfter(before, earliest, deadline)) {
            return;
        }
        rewritesWanted_.fetch_add(1); // sequentially consistent with the cycle count: see Drain
        Drain(deadline);
        earliest = std::chrono::steady_clock::now() + kXrunReportWait;
    }
}

bool JackMidiPort::XrunReportedAfter(std::uint64_t before, Deadline earliest, Deadline deadline) const
{
    const auto cycle = jack_.CycleLength(client_);
    const auto pause = PauseFor(cycle);
    // The server reports a lost cycle from a thread of its own, a little after
    // the cycle; the report then reaches us on a thread of libjack's.
    const auto until = std::min<Deadline>(deadline,
        std::max<Deadline>(earliest,
            std::chrono::steady_clock::now()
                + std::max<std::chrono::nanoseconds>(kXrunReportWait, cycle * 3)));
    while (true) {
        const bool reported = xruns_.load(std::memory_order_acquire) > before;
        const auto now = std::chrono::steady_clock::now();
        if (reported && now >= earliest) {
            return true;
        }
        if (ServerGone() || now >= until) {
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
}

JackMidiPort::WriteResult JackMidiPort::Write(const std::uint8_t* bytes, std::size_t size)
{
    if (ServerGone()) {
        return WriteResult::ServerGone;
    }
    ShortMessage message;
    if (!ShortMessage::From(bytes, size, message)) {
        return WriteResult::Refused;
    }
    return messages_.Push(message) ? WriteResult::Queued : WriteResult::RingFull;
}

int JackMidiPort::Process(std::uint32_t frames, void* self)
{
    auto& port = *static_cast<JackMidiPort*>(self);
    // Sequentially consistent, as Close's request to write the silence again and
    // its reading of the count are: a cycle counted after that reading sees the request.
    const std::uint64_t cycle = port.cycles_.fetch_add(1);
    // An xrun reported from three cycles before this one began on may be the loss
    // of this one: the server may report a client late before its cycle has begun.
    auto& seen = port.xrunsAtCycle_;
    seen[cycle % seen.size()] = port.xruns_.load(std::memory_order_acquire);
    const std::uint64_t xruns = cycle < seen.size() ? 0 : seen[(cycle + 1) % seen.size()];
    void* buffer = port.jack_.MidiBuffer(port.port_, frames);
    if (!buffer) {
        return 0;
    }
    port.jack_.ClearMidiBuffer(buffer);
    // At the cycle's first frame, in order; what does not fit waits for the next cycle.
    std::uint64_t written = 0;
    while (port.holding_ || port.messages_.Pop(port.held_)) {
        if (!port.jack_.WriteMidi(buffer, 0, port.held_.bytes, port.held_.size)) {
            port.holding_ = true;
            break;
        }
        port.holding_ = false;
        port.finals_.Wrote(port.held_, xruns);
        ++written;
    }
    const bool settled = !port.holding_ && port.WriteSilenceAgain(buffer, xruns, written);
    if (!port.finals_.AllSilenced()) {
        // A channel plays: the next stop has its own tries.
        port.silenceRewrites_.store(0, std::memory_order_release);
    }
    if (written > 0) {
        port.silenceXruns_.store(
            port.finals_.Any() ? port.finals_.XrunsBeforeSilence() : FinalMessages::kNone,
            std::memory_order_relaxed);
    }
    port.written_.fetch_add(written, std::memory_order_relaxed);
    if (settled) {
        port.settledAfter_.store(cycle + 1, std::memory_order_release);
    }
    return 0;
}

bool JackMidiPort::WriteSilenceAgain(void* buffer, std::uint64_t xruns, std::uint64_t& written)
{
    if (!rewriting_) {
        const std::uint64_t wanted = rewritesWanted_.load();
        const bool asked = wanted != rewritesAnswered_;
        rewritesAnswered_ = wanted;
        // A request of the close that the cycles' own tries left no room for
        // is answered with nothing written.
        if (silenceRewrites_.load(std::memory_order_relaxed) >= kRewrites
            || (!asked && !SilenceLostWhileOpen())) {
            return true;
        }
        rewriting_ = true;
        rewriteXruns_ = xruns;
        finals_.Rewind();
    }
    ShortMessage message;
    while (finals_.Peek(message)) {
        if (!jack_.WriteMidi(buffer, 0, message.bytes, message.size)) {
            return false;
        }
        finals_.Advance();
        ++written;
    }
    rewriting_ = false;
    finals_.WrittenAgain(rewriteXruns_);
    ++rewritesDone_;
    silenceRewrites_.fetch_add(1, std::memory_order_release);
    return true;
}

bool JackMidiPort::SilenceLostWhileOpen()
{
    const std::uint64_t before = finals_.XrunsBeforeSilence();
    if (closing_.load(std::memory_order_relaxed) || before == FinalMessages::kNone || !finals_.AllSilenced()
        || xruns_.load(std::memory_order_acquire) <= before) {
        return false;
    }
    // Spread as the close spreads its tries: a load that made the server lose
    // a cycle may last a while.
    const auto now = std::chrono::steady_clock::now();
    if (now < nextOwnRewrite_) {
        return false;
    }
    nextOwnRewrite_ = now + kXrunReportWait;
    return true;
}

int JackMidiPort::OnXrun(void* self)
{
    static_cast<JackMidiPort*>(self)->xruns_.fetch_add(1, std::memory_order_release);
    return 0;
}

void JackMidiPort::OnShutdown(void* self)
{
    auto& port = *static_cast<JackMidiPort*>(self);
    if (port.SetServerGone() && port.serverGoneHook_) {
        port.serverGoneHook_();
    }
}

} // namespace mivo_midi::detail
