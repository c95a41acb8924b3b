#pragma once

#include <mivo_midi/TimeSource.h>

#include <cstdint>
#include <functional>
#include <string>

namespace mivo_midi {

// One message as the thread that sends hands it to a sink: the bytes, the track it
// came from, when it was due and when it went out.
struct SinkMessage {
    std::uint8_t bytes[3] = {};
    std::uint8_t size = 0;
    std::uint16_t trackId = 0;
    TimeSource::TimePoint scheduled {};
    TimeSource::TimePoint actual {};
};

// Where the output's messages go: the synthesizer, a MIDI port, a WAV render or
// the recorder. Send and AdvanceTo run on the thread that sends only (the
// sending thread on a real-time clock, else the preparing thread, which runs the
// sending thread's code), Finish on the preparing thread once that has stopped.
// In the sinks a real-time clock drives (the synthesizer, the MIDI port, the recorder) Send
// never blocks, locks, allocates or writes to the system: the synthesizer and
// the port hand the message to a thread of their own through a lock-free ring.
class MidiSink {
public:
    // Where a sink's errors go (its output passes them on to the output's error
    // callback). A sink may report on the thread that sends: a report is plain
    // text, and the output takes it there without allocating or locking.
    using ErrorReport = std::function<void(const char* what, const char* detail)>;

    virtual ~MidiSink() = default;

    // Before the sink is used. Without one, errors go to standard error.
    void SetErrorReport(ErrorReport report) { errorReport_ = std::move(report); }

    virtual void Send(const SinkMessage& message) = 0;
    // The output's time has reached `time` (an offline render renders up to it).
    virtual void AdvanceTo(TimeSource::TimePoint time) { (void)time; }
    // Playback is over (a render completes its file).
    virtual void Finish() { }
    virtual void SetGlobalReverb(bool on) { (void)on; }
    // The audio device to play to from now on ("" for the default); only sinks
    // that play to an audio device take it. Not on the output thread.
    virtual void UseAudioDevice(const std::string& device) { (void)device; }

    virtual std::string GetManufacturer() const = 0;
    virtual std::string GetSubType() const = 0;

protected:
    // "what: detail", or "what" alone when `detail` is null.
    void ReportError(const char* what, const char* detail = nullptr) const;

private:
    ErrorReport errorReport_;
};

} // namespace mivo_midi
