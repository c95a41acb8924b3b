#pragma once

#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/MidiSink.h>

#include "JackMidiPort.h"
#include "ShortMessage.h"
#include "SpscRing.h"
#include "Wakeup.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class RtMidiOut;

namespace mivo_midi::detail {

class JackServer;

// An external MIDI output port through RtMidi (ALSA), or a JACK client of our
// own (see JackMidiPort). Neither has timestamps: the output's sending thread
// hands each message over at its own time. RtMidi writes to the system (ALSA
// drains its sequencer with a write per message) and builds strings on its error
// path, so Send only puts the message into a lock-free ring and wakes this
// sink's writer thread, which writes to the port.
class PortSink final : public MidiSink {
public:
    // Null, with the reason in `whyNot`, when the system has no MIDI (no ALSA
    // sequencer) or the port cannot be opened.
    // RtMidi's own errors on the open port (a failed send) go to `report`.
    static std::unique_ptr<PortSink> Create(
        const MidiOutputOptions& options, std::string& whyNot, ErrorReport report = {});
    // The same on a JACK port alone, on the given server (a test's own).
    static std::unique_ptr<PortSink> CreateOnJack(
        JackServer& jack, const MidiOutputOptions& options, std::string& whyNot, ErrorReport report = {});
    ~PortSink() override;

    // Never blocks or allocates. A message the full ring cannot take is dropped
    // and counted, as is one longer than three bytes; the writer thread reports
    // them to the error report.
    void Send(const SinkMessage& message) override;
    std::string GetManufacturer() const override { return "RtMidi"; }
    std::string GetSubType() const override { return portName_; }

    // Names of the MIDI output ports; empty without MIDI, which is said to
    // `report` (once in the life of the process).
    static std::vector<std::string> ListPorts(const ErrorReport& report = {});

private:
    PortSink();
    static void OnRtMidiError(int type, const std::string& text, void* sink);
    bool OpenJack(JackServer& jack, const std::string& wanted, bool& portMissing, std::string& whyNot);
    void StartWriter(bool realTimePriority);
    void WriterMain();
    // Writer thread (or after it): says how many messages were dropped or
    // refused since last said, and that the JACK server went away.
    void ReportDrops();
    // Writer thread: says once that the JACK server does not answer when it
    // has called no cycle of the port for its bound while messages waited.
    void WatchJackCycles();
    // After the writer: the JACK port writes out what it holds, or says what it could not.
    void CloseJackPort();

    // One of them is the port.
    std::unique_ptr<RtMidiOut> out_;
    JackMidiPort::Handle jack_;
    JackServer* jackServer_ = nullptr;
    std::string portName_;
    SpscRing<ShortMessage, 8192> messages_;
    // Shared with the JACK port, which may outlive the sink where its server
    // does not answer the close.
    std::shared_ptr<Wakeup> posted_ = std::make_shared<Wakeup>();
    std::atomic<bool> quit_ { false };
    std::atomic<std::size_t> dropped_ { 0 };
    std::size_t reportedDrops_ = 0;
    // Empty or longer than a short message: never sent.
    std::atomic<std::size_t> refused_ { 0 };
    std::size_t reportedRefusals_ = 0;
    bool saidServerGone_ = false;
    // Writer thread: the port's cycles as last seen, when they last moved (or
    // nothing waited for them), and whether they have stopped for the bound.
    std::uint64_t seenCycles_ = 0;
    std::chrono::steady_clock::time_point cyclesMovedAt_ {};
    bool stalled_ = false;
    std::thread writer_;
};

} // namespace mivo_midi::detail
