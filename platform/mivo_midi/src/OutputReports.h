#pragma once

#include <mivo_midi/ErrorCallbackSlot.h>
#include <mivo_midi/TimeSource.h>

#include "PulseReport.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace mivo_midi {
class MidiClock;
}

namespace mivo_midi::detail {

class StatusNotifier;

// What the program hears of what the output has sounded: the position (the tick
// that sounds, the GUI tick), the tempo, click, downbeat and time code reports,
// the programs sent, a caesura reached, cues, the ends of gain ramps, and the
// engine's errors. A pulse is reported when it sounds, not when it is prepared:
// the preparing thread defers its report and tells it once its time has come.
// Neither the preparing nor the sending thread calls the program: what they
// report goes through the status notifier's rings and is told on its threads
// (on a stepped clock cues and ramp ends are told at once, at their time).
class OutputReports {
public:
    using TimePoint = TimeSource::TimePoint;
    using GuiTickCallback = std::function<void(unsigned int)>;
    static constexpr int kMaxGuiDelay = 32; // MIDI clocks

    explicit OutputReports(GuiTickCallback guiTick);
    ~OutputReports();
    OutputReports(const OutputReports&) = delete;
    OutputReports& operator=(const OutputReports&) = delete;

    // --- Set-up, before Start (SetTimeCodeCallback and SetErrorCallback: any time) ---
    void SetErrorCallback(ErrorCallbackSlot::Callback callback) { errors_.Set(std::move(callback)); }
    bool HasErrorCallback() const { return errors_.IsSet(); }
    void SetTimeCodeCallback(std::function<void(double, double, double)> callback);
    void SetRampEndedCallback(std::function<void(std::uint64_t)> callback)
    {
        rampEnded_ = std::move(callback);
    }
    void SetCueCallback(std::function<void(std::uint32_t)> callback) { cueSounded_ = std::move(callback); }
    // The notifier starts. `tellAtOnce`: no thread sends in real time.
    void Start(MidiClock* clock, bool tellAtOnce, bool realTimeCues);
    // It stops after telling what was posted.
    void Stop();
    // The clock is gone: the notifier (which calls its click callbacks) goes too.
    void Forget();

    // --- Any thread ---
    void Error(const std::string& text) const { errors_.Report(text); }
    unsigned int Tick() const { return tick_.load(); }
    void SetTick(unsigned int tick) { tick_.store(tick); }
    // The tick becomes `tick` unless it has moved from `expected` meanwhile.
    void ReplaceTick(unsigned int expected, unsigned int tick)
    {
        tick_.compare_exchange_strong(expected, tick);
    }
    void IncreaseGuiDelay();
    void DecreaseGuiDelay();

    // --- The preparing thread ---
    void Defer(const PulseReport& report);
    void DeliverDue(TimePoint now);
    // Those due by `now` are told, the rest dropped.
    void DropPending(TimePoint now);
    // The pulse reports of pulses handed over after `seq` are dropped.
    void DropAfter(std::uint64_t seq);
    TimePoint NextTime() const;
    void ActualTempo(double bpm);
    void CaesuraReached(std::uint64_t armGeneration);
    // False without a notifier (the caller reports at once).
    bool PostError(const char* what, const char* detail);

    // --- The thread that sends ---
    void ProgramSent(unsigned short trackId, std::uint8_t program);
    void CueSounded(std::uint32_t cue);
    void RampEnded(std::uint64_t tag);
    bool PostErrorFromSender(const char* what, const char* detail);

private:
    void Deliver(const PulseReport& report);
    void TellPulse(const PulseReport& report);
    void SendGuiTick(unsigned int tick);

    GuiTickCallback guiTick_;
    ErrorCallbackSlot errors_ { "mivo_midi" };
    std::function<void(std::uint64_t)> rampEnded_;
    std::function<void(std::uint32_t)> cueSounded_;
    std::mutex timeCodeMutex_;
    std::function<void(double, double, double)> timeCode_;
    std::unique_ptr<StatusNotifier> notifier_;
    std::atomic<unsigned int> tick_ { 0 };
    std::atomic<int> guiDelay_ { 0 };
    // Errors that found the notifier's ring full.
    std::atomic<std::size_t> droppedErrors_ { 0 };

    // The preparing thread's.
    std::array<PulseReport, 64> pending_ {};
    std::size_t pendingHead_ = 0;
    std::size_t pendingCount_ = 0;
    std::array<unsigned int, kMaxGuiDelay + 1> guiHistory_ {};
    std::uint64_t guiPulses_ = 0;
    double reportedTarget_ = -1.0;
    double reportedActual_ = -1.0;
};

} // namespace mivo_midi::detail
