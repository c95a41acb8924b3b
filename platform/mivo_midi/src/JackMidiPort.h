#pragma once

#include "FinalMessages.h"
#include "JackApi.h"
#include "JackServer.h"
#include "OwnJackClient.h"
#include "ShortMessage.h"
#include "SpscRing.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mivo_midi::detail {

// A MIDI output port of a JACK client of our own, used in place of RtMidi's JACK
// output (which also leaks a ring for each client it fails to open, as a busy
// server now and then refuses one): RtMidi (5.0) frees the ring its process callback reads before it
// closes its client, so a cycle still running when the port is closed reads
// freed memory (a crash on the way out, most often at small JACK periods). Here
// the ring is written out first, then the client is closed (which deactivates
// it and waits for a cycle that runs), then the ring goes.
//
// Messages go out at the start of the next process cycle, as RtMidi's do.
//
// A cycle the server reports as an xrun (a client, ours or a reader, had not
// finished it in time) loses what was written in it. When that may have been
// part of what a stop wrote to silence the receiver (see FinalMessages), it is
// written again: by the cycles themselves while the port stays open (a stop or
// pause of the user's; kXrunReportWait apart), by the close before the port
// goes; at most kRewrites times for one stop.
class JackMidiPort final : public OwnJackClient {
public:
    // True when the library was built with JACK; without it JACK ports go
    // through RtMidi.
    static bool Available();

    // Closes the port (see Close) as it goes; where the server did not answer,
    // the client is left to the server's thread, and the port goes once that
    // has closed it (its callbacks may run until then).
    struct Release {
        void operator()(JackMidiPort* port) const;
    };
    using Handle = std::unique_ptr<JackMidiPort, Release>;

    // A client named as RtMidi names ours, with an output port connected to the
    // first JACK MIDI input whose name contains `wanted` (the first one when
    // `wanted` is empty; a port of its own for others to connect where there is
    // none and nothing is wanted). `name` is the port played to. Null when the
    // JACK server is not running, does not answer (JackServer::IsNoAnswer) or
    // the port cannot be had (`whyNot` says why), or when no input is named
    // `wanted` (`portMissing`, `whyNot` empty). `serverGone` is called once, on a
    // thread of JACK's, when the server goes away while the port is open; it
    // must not block, and may be called as long as the port lives.
    static Handle Open(const std::string& wanted, std::string& name, bool& portMissing, std::string& whyNot,
        std::function<void()> serverGone = {});
    // The same on the given server (a test's own).
    static Handle Open(JackServer& server, const std::string& wanted, std::string& name, bool& portMissing,
        std::string& whyNot, std::function<void()> serverGone = {});
    // The names of the JACK MIDI inputs a port can play to, in the order Open
    // takes them; none when the JACK server is not running or does not answer
    // (`whyNot` says why).
    static std::optional<std::vector<std::string>> ListInputs(std::string& whyNot);
    static std::optional<std::vector<std::string>> ListInputs(JackServer& server, std::string& whyNot);

    enum class WriteResult {
        Queued,
        RingFull, // the port fell behind: the message is dropped
        Refused, // empty, or longer than a short message
        ServerGone, // the JACK server went away: nothing goes out any more
    };
    // One thread writes: hands a message to the next cycle. Never blocks or
    // allocates.
    WriteResult Write(const std::uint8_t* bytes, std::size_t size);

    struct Closing {
        // Messages written to the port that never reached the server.
        std::size_t unsent = 0;
        bool serverGone = false;
        // The server did not answer the close: the client is left to the
        // server's thread, and what was not sent is not known.
        bool noAnswer = false;
        // Times a stop's silence was written again after a lost cycle, while the
        // port was open or as it closed.
        std::uint64_t silencedAgain = 0;
    };
    // After the last Write. Waits until the cycles have written everything
    // handed over to the server and the cycle after has begun (its readers have
    // read it): as a rule one cycle's buffer takes the whole ring, so that is
    // two or three cycles. When the last messages silenced the receiver (a
    // stop), waits a little longer for the server to report a lost cycle
    // (kXrunReportWait, or three cycles), and while it reports them has the
    // silence written again and waits as before, at most kRewrites times and
    // kXrunReportWait apart (a load that made the server lose a cycle may last a
    // while). Gives up after kDrainCycles cycles that write nothing, when the
    // server calls no cycle for as long, or half a second after the close began;
    // then closes the client, waiting for the server no longer than its bound.
    // Once only; later calls return what the first found.
    Closing Close();
    static constexpr std::uint64_t kDrainCycles = 8;
    static constexpr std::uint64_t kRewrites = 8;
    static constexpr std::chrono::milliseconds kXrunReportWait { 20 };

    // Messages written to the server's buffers so far.
    std::uint64_t Written() const { return written_.load(std::memory_order_relaxed); }
    // Cycles the server has called so far, and whether messages handed to the
    // port wait for one: the writer's to see a server that stops calling them.
    std::uint64_t Cycles() const { return cycles_.load(std::memory_order_acquire); }
    bool Waiting() const { return !messages_.Empty(); }

private:
    explicit JackMidiPort(JackServer& server)
        : OwnJackClient(server)
    {
    }
    ~JackMidiPort() override = default;
    struct Opened;
    static Handle OpenOnce(JackServer& server, const std::string& wanted, std::string& name,
        bool& portMissing, std::string& whyNot, bool& noServer, const std::function<void()>& serverGone);
    // The server's thread: opens the client and its port, starts it and connects it.
    bool Start(const std::string& wanted, Opened& opened);
    // No report is on its way while the client closes (once, under load, the
    // server failed such a report to a closing client and libjack's close then
    // waited for good).
    void Deactivated(JackApi& jack) override { jack.StopXrunReports(client_); }
    using Deadline = std::chrono::steady_clock::time_point;
    static int Process(std::uint32_t frames, void* self);
    static void OnShutdown(void* self);
    static int OnXrun(void* self);
    // Waits for the cycles to write the ring out, and what they were asked to
    // write again (see Close).
    void Drain(Deadline deadline);
    // Has the silence written again while the server reports lost cycles after it.
    void SilenceAgainAfterLostCycles(Deadline deadline);
    // True once more than `before` xruns are reported, and not before
    // `earliest`; false when none is within the time the server takes to report one.
    bool XrunReportedAfter(std::uint64_t before, Deadline earliest, Deadline deadline) const;
    // Process thread: writes the silence again once asked, or once lost while
    // the port stays open; false while part of it waits for the next cycle.
    bool WriteSilenceAgain(void* buffer, std::uint64_t xruns, std::uint64_t& written);
    // Process thread: the port is open, every channel that played was
    // silenced, and the server reported an xrun since: due to be written again.
    bool SilenceLostWhileOpen();

    JackPort* port_ = nullptr;
    std::function<void()> serverGoneHook_;
    SpscRing<ShortMessage, 8192> messages_;
    // Process thread only (until the client is closed): the message the last
    // cycle had no room for.
    ShortMessage held_ {};
    bool holding_ = false;
    // Process thread only (until the client is closed): what the cycles wrote
    // to silence the receiver, and the writing of it again under way.
    FinalMessages finals_;
    // The xruns reported when each of the last cycles began: a cycle the server
    // had called late may have been reported lost before it even began.
    std::array<std::uint64_t, 4> xrunsAtCycle_ {};
    bool rewriting_ = false;
    std::uint64_t rewriteXruns_ = 0;
    std::uint64_t rewritesDone_ = 0;
    // Requests of the close answered; when the cycles may next write the
    // silence again of their own accord.
    std::uint64_t rewritesAnswered_ = 0;
    std::chrono::steady_clock::time_point nextOwnRewrite_ {};
    // Cycles begun so far, and the last one that ended with nothing held or
    // left in the ring (one more than its number; 0 for none).
    std::atomic<std::uint64_t> cycles_ { 0 };
    std::atomic<std::uint64_t> settledAfter_ { 0 };
    std::atomic<std::uint64_t> written_ { 0 };
    // Xruns the server reported; what FinalMessages says came before the
    // silence (kNone when there is none to write again); times Close asked for
    // it again.
    std::atomic<std::uint64_t> xruns_ { 0 };
    std::atomic<std::uint64_t> silenceXruns_ { FinalMessages::kNone };
    std::atomic<std::uint64_t> rewritesWanted_ { 0 };
    // Times the last stop's silence was written again (by the cycles).
    std::atomic<std::uint64_t> silenceRewrites_ { 0 };
    // Set once the close has begun: from then on the close asks for the tries.
    std::atomic<bool> closing_ { false };
    std::optional<Closing> closed_;
};

} // namespace mivo_midi::detail
