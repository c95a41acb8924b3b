#pragma once

#include "SpscRing.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>

namespace mivo_midi {
class MidiClock;
}

namespace mivo_midi::detail {

// What the output's preparing and sending threads have to tell the rest of the
// program. It never sends on the event bus itself (the subscribers take locks
// and allocate); it puts a status into a lock-free ring and this object's own
// thread sends it:
// `currentProgramIds`, `reportTargetTempo`, `reportActualTempo`, `hit_caesura`,
// the time code callback and the clock's click and downbeat callbacks.
class StatusNotifier {
public:
    struct Status {
        enum Kind : std::uint8_t {
            Program,
            TargetTempo,
            ActualTempo,
            HitCaesura,
            TimeCode,
            Click,
            Downbeat,
            RampEnded, // armGeneration holds the ramp's tag
        };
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

    using ErrorReporter = std::function<void(const std::string&)>;

    // `reportError` gets the errors posted with PostError, on this object's thread.
    StatusNotifier(MidiClock* clock, ErrorReporter reportError);
    ~StatusNotifier();
    StatusNotifier(const StatusNotifier&) = delete;
    StatusNotifier& operator=(const StatusNotifier&) = delete;

    // Preparing thread only; never blocks. False when the ring is full (dropped).
    bool Post(const Status& status);
    // The same for the sending thread, through a ring of its own.
    bool PostFromSender(const Status& status);
    // Before the first RampEnded status.
    void SetRampEndedCallback(std::function<void(std::uint64_t)> callback)
    {
        rampEnded_ = std::move(callback);
    }

    // Before StartCueThread. Where no thread sends in real time (a stepped clock,
    // a WAV render), the sender's code runs on the thread that steps the clock:
    // its cues and gain ramp ends are then told there at once, at the time they
    // are due, and no cue thread is started.
    void TellAtOnce() { tellAtOnce_ = true; }

    // Before the first cue. Cues are told on a thread of their own (at real-time
    // priority when `realTime`, where the system grants it), so that a cue leaves
    // as close to its tick as the notes do, whatever the status listeners cost.
    void StartCueThread(std::function<void(std::uint32_t)> callback, bool realTime);
    // The sending thread: a cue's tick sounds now. Never blocks (unless told at
    // once); false when dropped.
    bool PostCueFromSender(std::uint32_t cue);

    // Preparing thread only; never blocks or allocates: `what` and `detail` are
    // copied (cut short if long) into preallocated storage. False when dropped.
    bool PostError(const char* what, const char* detail = nullptr);
    // The same for the sending thread, through a ring of its own.
    bool PostErrorFromSender(const char* what, const char* detail = nullptr);

    void SetTimeCodeCallback(std::function<void(double, double, double)> callback);
    bool HasTimeCodeCallback() const { return hasTimeCode_.load(std::memory_order_acquire); }

    // Stops the thread after it has sent what was posted. Idempotent.
    void Stop();

private:
    void Run();
    void RunCues();
    void TellCue(std::uint32_t cue);
    void Report(const std::string& text) const;
    void Deliver(const Status& status, std::map<unsigned short, unsigned char>& programs);

    struct ErrorText {
        char text[224];
    };
    using ErrorRing = SpscRing<ErrorText, 16>;
    bool PushError(ErrorRing& ring, const char* what, const char* detail);

    MidiClock* clock_;
    ErrorReporter reportError_;
    SpscRing<Status, 1024> ring_;
    SpscRing<Status, 1024> senderRing_;
    std::function<void(std::uint64_t)> rampEnded_;
    std::function<void(std::uint32_t)> cueSounded_;
    ErrorRing errors_;
    ErrorRing senderErrors_;
    std::counting_semaphore<> posted_ { 0 };
    std::atomic<bool> stop_ { false };
    std::mutex callbackMutex_;
    std::function<void(double, double, double)> timeCode_;
    std::atomic<bool> hasTimeCode_ { false };
    std::thread thread_;
    SpscRing<std::uint32_t, 1024> cues_;
    std::counting_semaphore<> cuesPosted_ { 0 };
    std::atomic<bool> stopCues_ { false };
    bool tellAtOnce_ = false;
    std::thread cueThread_;
};

} // namespace mivo_midi::detail
