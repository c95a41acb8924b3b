// The set-up of MidiOutput: its sink, its threads, its errors.

#include <mivo_core/mivo_midi/MidiEvent.h>
#include <mivo_midi/MidiOutput.h>

#include <mivo_midi/ManualTimeSource.h>
#include <mivo_midi/OutputKind.h>

#include "ClockLink.h"
#include "ControllerNumbers.h"
#include "Diagnostics.h"
#include "MidiOutputThreadState.h"
#include "OutputCommand.h"
#include "OutputReports.h"
#include "OutputTransport.h"
#include "PulseReport.h"
#include "PulseScheduler.h"
#include "RealtimePriority.h"
#include "SendItem.h"
#include "SpscRing.h"
#include "StatusNotifier.h"

#include <mivo_midi/SteadyTimeSource.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace mivo_midi {

using detail::OutputCommand;
using detail::PulseReport;
using detail::SendItem;
using detail::StatusNotifier;
using TimePoint = TimeSource::TimePoint;

MidiOutput::MidiOutput(unsigned char outputKind, FillBufferCallback fillBuffer, GuiTickCallback guiTick,
    OutputStoppedCallback outputStopped, ConductorIdleOffCallback conductorIdleOff,
    CheckCaesuraCallback checkCaesura, MidiClock& clock, std::recursive_mutex* playerLock)
    : fillBuffer_(std::move(fillBuffer))
    , outputStopped_(std::move(outputStopped))
    , conductorIdleOff_(std::move(conductorIdleOff))
    , checkCaesura_(std::move(checkCaesura))
    , clock_(&clock)
    , playerLock_(playerLock)
    , options_(MidiOutputOptions::GetDefaults())
    , reports_(std::make_unique<detail::OutputReports>(std::move(guiTick)))
    , actualKind_(outputKind)
    , commands_(std::make_unique<detail::SpscRing<OutputCommand, 4096>>())
    , transport_(std::make_unique<detail::OutputTransport>())
    , sendRing_(std::make_unique<detail::SpscRing<SendItem, 16384>>())
    , senderWait_(clock.GetTimeSource()->MakeWaiter())
    , state_(std::make_unique<ThreadState>())
{
    if (!senderWait_) {
        senderWait_ = std::make_shared<SteadyTimeSource>();
    }
    clockLink_ = clock.AttachOutput(this);
    timeSource_ = clock.GetTimeSource();
}

MidiOutput::~MidiOutput()
{
    {
        std::lock_guard lock(clockLink_->mutex);
        if (clockLink_->output == this) {
            clockLink_->output = nullptr;
        }
    }
    StopThread();
    // The sink completes its own output (a WAV file's header) when destroyed,
    // and may report while this output is still whole.
    sink_.reset();
}

// ---------------------------------------------------------------- set-up

void MidiOutput::Initialize(unsigned char outputKind)
{
    StopThread();
    std::shared_ptr<MidiSink> old;
    {
        // A command posted meanwhile runs on its caller's thread (there is no
        // output thread yet), under commandMutex_: it reaches the old sink or
        // the new one whole, or none.
        std::lock_guard lock(commandMutex_);
        old = std::move(sink_);
    }
    old.reset();
    failureReason_.clear();
    auto fallBack = [&](const std::string& what) {
        const std::string text = what + " is not available (" + failureReason_
            + "); MIDI playback goes to the in-memory recorder";
        // Standard error hears of it once per process; a callback every time.
        if (HasErrorCallback() || detail::FirstTime("fallback:" + what + ":" + failureReason_)) {
            ReportEngineError(text);
        }
        CreateRecorderOutput();
    };
    switch (outputKind) {
    case output_kind::Automatic:
        if (!CreateSynthOutput()) {
            fallBack("the built-in synthesizer");
        }
        break;
    case output_kind::Synthesizer:
        if (!CreateSynthOutput()) {
            fallBack("the built-in synthesizer");
        }
        break;
    case output_kind::MidiPort:
        if (!CreateKeysOutput()) {
            fallBack("the MIDI port");
        }
        break;
    case output_kind::WavRender:
        if (!CreateAudioUnitOutput()) {
            fallBack("the WAV render");
        }
        break;
    case output_kind::Recorder:
        CreateRecorderOutput();
        break;
    default:
        failureReason_ = "unknown output kind " + std::to_string(outputKind);
        fallBack("the MIDI output");
        break;
    }
    {
        std::lock_guard lock(clockLink_->mutex);
        if (clock_) {
            if (actualKind_.load() == output_kind::WavRender && clock_->GetTimeSource()->IsRealTime()) {
                // A render runs as fast as it can: its time jumps to each deadline.
                clock_->SetTimeSource(
                    std::make_shared<ManualTimeSource>(ManualTimeSource::Mode::AutoAdvance));
            }
            std::lock_guard commands(commandMutex_);
            timeSource_ = clock_->GetTimeSource();
        }
    }
    StartThread();
}

void MidiOutput::SetSink(std::shared_ptr<MidiSink> sink, unsigned char kind)
{
    if (sink) {
        sink->SetErrorReport(SinkErrorReport());
    }
    std::lock_guard lock(commandMutex_);
    sink_ = std::move(sink);
    actualKind_.store(kind);
}

void MidiOutput::SetAudioDevice(const std::string& device)
{
    options_.audioDevice = device;
    if (sink_) {
        sink_->UseAudioDevice(device);
    }
}

void MidiOutput::CreateRecorderOutput()
{
    SetSink(std::make_shared<RecorderSink>(options_.recorderCapacity), output_kind::Recorder);
}

RecorderSink* MidiOutput::GetRecorder() const
{
    return dynamic_cast<RecorderSink*>(sink_.get());
}

void MidiOutput::StartThread()
{
    if (threadRunning_.load() || !clock_ || !sink_) {
        return;
    }
    transport_->Restart();
    senderThreaded_ = timeSource_->IsRealTime();
    reports_->Start(clock_, !senderThreaded_, options_.realTimePriority && senderThreaded_);
    {
        // From here on a command goes into the ring: a caller that is running one
        // on its own thread (Post without a thread) finishes before the threads
        // start, and none begins while they run.
        std::lock_guard lock(commandMutex_);
        threadRunning_.store(true);
    }
    if (senderThreaded_) {
        StartSender();
    }
    thread_ = std::thread([this] { ThreadMain(); });
}

void MidiOutput::StopThread()
{
    if (thread_.joinable()) {
        transport_->Quit();
        timeSource_->Wake();
        thread_.join();
    }
    {
        // Commands that came in after the thread's last look go out directly.
        std::lock_guard lock(commandMutex_);
        threadRunning_.store(false);
        ProcessCommands();
    }
    reports_->Stop();
    transport_->Ended();
}

void MidiOutput::OnClockDestroyed()
{
    // Called with the clock link's mutex held, by the clock's destructor.
    StopThread();
    reports_->Forget();
    clock_ = nullptr;
}

std::chrono::milliseconds MidiOutput::ThreadWait() const
{
    return std::chrono::milliseconds(
        options_.threadWaitMilliseconds > 0 ? options_.threadWaitMilliseconds : 1);
}

bool MidiOutput::OnOutputThread() const
{
    return threadRunning_.load() && threadId_.load() == std::this_thread::get_id();
}

// ---------------------------------------------------------------- errors

void MidiOutput::SetGainRampEndedCallback(std::function<void(std::uint64_t)> callback)
{
    reports_->SetRampEndedCallback(std::move(callback));
}

void MidiOutput::SetCueCallback(std::function<void(std::uint32_t)> callback)
{
    reports_->SetCueCallback(std::move(callback));
}

void MidiOutput::SetErrorCallback(ErrorCallback callback)
{
    reports_->SetErrorCallback(std::move(callback));
}

bool MidiOutput::HasErrorCallback() const
{
    return reports_->HasErrorCallback();
}

void MidiOutput::ReportEngineError(const std::string& text) const
{
    reports_->Error(text);
}

void MidiOutput::ReportFromOutputThread(const char* what, const char* detail)
{
    if (OnOutputThread() && reports_->PostError(what, detail)) {
        return;
    }
    ReportEngineError(detail ? std::string(what) + ": " + detail : std::string(what));
}

MidiSink::ErrorReport MidiOutput::SinkErrorReport()
{
    return [this](const char* what, const char* detail) { ReportSinkError(what, detail); };
}

void MidiOutput::ReportSinkError(const char* what, const char* detail)
{
    if (senderRunning_.load() && senderId_.load() == std::this_thread::get_id()
        && reports_->PostErrorFromSender(what, detail)) {
        return;
    }
    ReportFromOutputThread(what, detail);
}

std::vector<std::string> MidiOutput::GetTrackManuAndSubType(unsigned short /*trackId*/)
{
    if (!sink_) {
        return {};
    }
    return { sink_->GetManufacturer(), sink_->GetSubType() };
}

void MidiOutput::PrepareForExit()
{
    DisarmPlayback();
    AllNotesOff();
    WaitUntilIdle();
}

bool MidiOutput::WaitUntilIdle(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (commandsDone_.load() < commandsPosted_.load() || transport_->PrimePending()) {
        if (!threadRunning_.load()) {
            return !transport_->PrimePending();
        }
        if (!senderThreaded_) {
            std::lock_guard park(parkMutex_);
            if (parked_) {
                // The thread waits for the player's lock: its commands are ours to send.
                SendDue(timeSource_->Now());
                continue;
            }
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        timeSource_->Wake();
        WakeSender();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

std::chrono::nanoseconds MidiOutput::GetOutputThreadCpuTime() const
{
    if (!threadRunning_.load()) {
        return std::chrono::nanoseconds(0);
    }
    auto& thread = const_cast<std::thread&>(senderRunning_.load() ? sender_ : thread_);
    clockid_t id {};
    if (pthread_getcpuclockid(thread.native_handle(), &id) != 0) {
        return std::chrono::nanoseconds(0);
    }
    timespec ts {};
    clock_gettime(id, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

} // namespace mivo_midi
