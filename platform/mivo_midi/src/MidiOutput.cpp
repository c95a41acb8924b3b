// The set-up of MidiOutput: its roles, its sink, its threads, its errors.

#include <mivo_midi/MidiOutput.h>

#include <mivo_midi/ManualTimeSource.h>
#include <mivo_midi/OutputKind.h>

#include "ClockLink.h"
#include "Diagnostics.h"
#include "OutputPreparing.h"
#include "OutputReports.h"
#include "OutputSender.h"
#include "OutputTransport.h"

#include <algorithm>

namespace mivo_midi {

// The build fails if the public track limit and the sender's ever differ.
static_assert(MidiOutput::kMaxTracks == detail::OutputSender::kMaxTracks);

// The sender gets the reports and the clock's time source. The preparing part gets the four
// callbacks, the optional player lock, and the transport, reports and sender by reference.
MidiOutput::MidiOutput(unsigned char outputKind, FillBufferCallback fillBuffer, GuiTickCallback guiTick,
    OutputStoppedCallback outputStopped, ConductorIdleOffCallback conductorIdleOff,
    CheckCaesuraCallback checkCaesura, MidiClock& clock, std::recursive_mutex* playerLock)
    : clock_(&clock)
    , options_(MidiOutputOptions::GetDefaults())
    , timeSource_(clock.GetTimeSource())
    , actualKind_(outputKind)
    , reports_(std::make_unique<detail::OutputReports>(std::move(guiTick)))
    , transport_(std::make_unique<detail::OutputTransport>())
    , sender_(std::make_unique<detail::OutputSender>(*reports_, timeSource_, timeSource_->MakeWaiter()))
    , preparing_(std::make_unique<detail::OutputPreparing>(
          detail::OutputPreparing::Callbacks { std::move(fillBuffer), std::move(outputStopped),
              std::move(conductorIdleOff), std::move(checkCaesura) },
          playerLock, *transport_, *reports_, *sender_))
{
    // Registering lets the clock's destructor stop this output. The returned link is kept so the
    // destructor can unhook from it.
    clockLink_ = clock.AttachOutput(this);
}

MidiOutput::~MidiOutput()
{
    {
        // The output unhooks under the link's mutex, so DetachFromOutput either has already run or
        // will find null. Only an entry that points at this output is cleared.
        std::lock_guard lock(clockLink_->mutex);
        if (clockLink_->output == this) {
            clockLink_->output = nullptr;
        }
    }
    // The threads are stopped before the sink is dropped.
    StopThread();
    // The sink completes its own output (a WAV file's header) when destroyed,
    // and may report while this output is still whole.
    sender_->ReplaceSink(nullptr).reset();
}

// ---------------------------------------------------------------- set-up

void MidiOutput::Initialize(unsigned char outputKind)
{
    // Any running thread stops first and the old sink is dropped, so the new sink is set up while
    // nothing is sending.
    StopThread();
    // A command posted meanwhile runs on its caller's thread (there is no output
    // thread yet): it reaches the old sink or the new one whole, or none.
    sender_->ReplaceSink(nullptr).reset();
    // The reason is cleared so that one left from an earlier Initialize does not show up in this
    // call's fallback message.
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
    // Automatic takes the same path as Synthesizer.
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
    // Any kind not listed above is reported with its number and falls back to the recorder.
    default:
        failureReason_ = "unknown output kind " + std::to_string(outputKind);
        fallBack("the MIDI output");
        break;
    }
    {
        // clock_ is read under the link's mutex, because the clock's destructor clears it through
        // OnClockDestroyed while holding that mutex.
        std::lock_guard lock(clockLink_->mutex);
        if (clock_) {
            // actualKind_ names the sink actually set, so a WAV request that fell back to the
            // recorder keeps the real-time source.
            if (actualKind_.load() == output_kind::WavRender && clock_->GetTimeSource()->IsRealTime()) {
                // A render runs as fast as it can: its time jumps to each deadline.
                clock_->SetTimeSource(
                    std::make_shared<ManualTimeSource>(ManualTimeSource::Mode::AutoAdvance));
            }
            // The output and its sender follow the clock's source, whether or not it was replaced
            // just above.
            timeSource_ = clock_->GetTimeSource();
            sender_->SetTimeSource(timeSource_);
        }
    }
    // This does nothing if the clock is already gone.
    StartThread();
}

void MidiOutput::SetSink(std::shared_ptr<MidiSink> sink, unsigned char kind)
{
    // The sink's error reports are routed through this output before it can send anything.
    if (sink) {
        sink->SetErrorReport(SinkErrorReport());
    }
    sender_->ReplaceSink(std::move(sink));
    // The kind is stored after the sink, so after a fallback it reads Recorder.
    actualKind_.store(kind);
}

void MidiOutput::SetAudioDevice(const std::string& device)
{
    options_.audioDevice = device;
    if (MidiSink* sink = sender_->Sink()) {
        sink->UseAudioDevice(device);
    }
}

void MidiOutput::CreateRecorderOutput()
{
    SetSink(std::make_shared<RecorderSink>(options_.recorderCapacity), output_kind::Recorder);
}

RecorderSink* MidiOutput::GetRecorder() const
{
    // Null when there is no sink or the sink is not a RecorderSink.
    return dynamic_cast<RecorderSink*>(sender_->Sink());
}

void MidiOutput::StartThread()
{
    // A running thread, a destroyed clock or a missing sink leaves nothing to start, so a repeated
    // call is harmless.
    if (preparing_->IsRunning() || !clock_ || !sender_->Sink()) {
        return;
    }
    transport_->Restart();
    // Real-time priority is requested only when the option is on and the source runs in real time.
    const bool realTime = timeSource_->IsRealTime();
    reports_->Start(clock_, !realTime, options_.realTimePriority && realTime);
    sender_->Open(realTime, options_.realTimePriority, options_.spinMicroseconds);
    // On a stepped clock the preparing thread sends too, each pulse as it comes:
    // nothing is handed over ahead that a test or a render would have to step through.
    const auto lookAhead = realTime ? std::chrono::duration_cast<TimeSource::Duration>(
                               std::chrono::milliseconds(std::max(0, options_.lookAheadMilliseconds)))
                                    : TimeSource::Duration::zero();
    // A negative look-ahead option is clamped to 0 ms. For example, -5 gives no look-ahead, while
    // 20 on a real-time source lets each pulse be prepared up to 20 ms early.
    preparing_->Start(*clock_, timeSource_, lookAhead);
}

void MidiOutput::StopThread()
{
    // Quit comes before Join, so the preparing thread sees the flag and ends before the sender and
    // reports shut down.
    if (preparing_->IsRunning()) {
        transport_->Quit();
        preparing_->Join();
    }
    // These steps run even when there was no preparing thread, so a half-started output still
    // closes down.
    sender_->Close();
    reports_->Stop();
    transport_->Ended();
}

void MidiOutput::OnClockDestroyed()
{
    // Called with the clock link's mutex held, by the clock's destructor.
    StopThread();
    reports_->Forget();
    // With clock_ null, StartThread refuses to restart and Initialize skips the time-source step.
    clock_ = nullptr;
}

std::chrono::milliseconds MidiOutput::ThreadWait() const
{
    // Zero or a negative option gives 1 ms, so a wait is never zero.
    return std::chrono::milliseconds(
        options_.threadWaitMilliseconds > 0 ? options_.threadWaitMilliseconds : 1);
}

bool MidiOutput::OnOutputThread() const
{
    return preparing_->OnThread();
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

MidiSink::ErrorReport MidiOutput::SinkErrorReport()
{
    // The lambda holds this output by pointer. The destructor releases the sink early, so the
    // pointer stays valid for the sink's last reports.
    return [this](const char* what, const char* detail) { ReportSinkError(what, detail); };
}

void MidiOutput::ReportSinkError(const char* what, const char* detail)
{
    // On the sending thread, the error is posted from there when the reports accept it. Otherwise,
    // or on any other thread, it goes through the preparing part.
    if (sender_->OnSendingThread() && reports_->PostErrorFromSender(what, detail)) {
        return;
    }
    preparing_->Report(what, detail);
}

std::vector<std::string> MidiOutput::GetTrackManuAndSubType(unsigned short /*trackId*/)
{
    const MidiSink* sink = sender_->Sink();
    if (!sink) {
        return {};
    }
    // Manufacturer and sub-type come from the single sink, whatever track id is asked for.
    return { sink->GetManufacturer(), sink->GetSubType() };
}

void MidiOutput::PrepareForExit()
{
    // Disarm, silence, then wait, so that the all-notes-off posted here is sent before exit.
    DisarmPlayback();
    AllNotesOff();
    WaitUntilIdle();
}

bool MidiOutput::WaitUntilIdle(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!sender_->CommandsDone() || transport_->PrimePending()) {
        // With no preparing thread, commands run on the caller's thread, so only a pending prime
        // can be left.
        if (!preparing_->IsRunning()) {
            return !transport_->PrimePending();
        }
        // While the preparing thread is parked waiting for the player lock, this thread sends in
        // its place and loops without sleeping. A caller holding that lock therefore never waits
        // on the parked thread.
        if (preparing_->SendWhileParked()) {
            continue;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        // Otherwise both threads are woken and checked again every 200 microseconds until the
        // limit passes.
        timeSource_->Wake();
        sender_->Wake();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

std::chrono::nanoseconds MidiOutput::GetOutputThreadCpuTime() const
{
    // Reports the sending thread's CPU time when there is one; otherwise the preparing thread's,
    // which also sends on a stepped clock.
    return sender_->IsRunning() ? sender_->CpuTime() : preparing_->CpuTime();
}

bool MidiOutput::HasSendingThread() const
{
    return sender_->IsRunning();
}

std::thread::id MidiOutput::GetSendingThreadId() const
{
    return sender_->ThreadId();
}

std::size_t MidiOutput::GetLateHandovers() const
{
    return sender_->LateHandovers();
}

bool MidiOutput::IsFillingOnThisThread() const
{
    return preparing_->IsFillingOnThisThread();
}

} // namespace mivo_midi
