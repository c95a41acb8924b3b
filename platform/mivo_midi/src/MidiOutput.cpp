#include <mivo_midi/MidiEvent.h>
#include <mivo_midi/MidiOutput.h>

#include <mivo_midi/ManualTimeSource.h>
#include <mivo_midi/OutputKind.h>

#include "ClockLink.h"
#include "Diagnostics.h"
#include "MidiOutputThreadState.h"
#include "OutputCommand.h"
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

namespace {

constexpr std::uint8_t kVolume = 7;
constexpr std::uint8_t kPan = 10;
constexpr std::uint8_t kSustain = 64;
constexpr std::uint8_t kResetControllers = 121;
constexpr std::uint8_t kAllNotesOff = 123;
// How often a ramping gain is looked at while no buffer wakes the thread.
constexpr auto kGainStep = std::chrono::milliseconds(10);

std::int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

MidiOutput::MidiOutput(unsigned char outputKind, FillBufferCallback fillBuffer, GuiTickCallback guiTick,
    OutputStoppedCallback outputStopped, ConductorIdleOffCallback conductorIdleOff,
    CheckCaesuraCallback checkCaesura, MidiClock& clock, std::recursive_mutex* playerLock)
    : fillBuffer_(std::move(fillBuffer))
    , guiTick_(std::move(guiTick))
    , outputStopped_(std::move(outputStopped))
    , conductorIdleOff_(std::move(conductorIdleOff))
    , checkCaesura_(std::move(checkCaesura))
    , clock_(&clock)
    , playerLock_(playerLock)
    , options_(MidiOutputOptions::GetDefaults())
    , actualKind_(outputKind)
    , commands_(std::make_unique<detail::SpscRing<OutputCommand, 4096>>())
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
    quit_.store(false);
    {
        std::lock_guard lock(timeCodeMutex_);
        notifier_ = std::make_unique<StatusNotifier>(
            clock_, [this](const std::string& text) { ReportEngineError(text); });
        notifier_->SetTimeCodeCallback(timeCode_);
        notifier_->SetRampEndedCallback(gainRampEnded_);
        notifier_->SetCueCallback(cueSounded_);
    }
    sendInline_ = !timeSource_->IsRealTime();
    {
        // From here on a command goes into the ring: a caller that is running one
        // on its own thread (Post without a thread) finishes before the threads
        // start, and none begins while they run.
        std::lock_guard lock(commandMutex_);
        threadRunning_.store(true);
    }
    if (!sendInline_) {
        StartSender();
    }
    thread_ = std::thread([this] { ThreadMain(); });
}

void MidiOutput::StopThread()
{
    if (thread_.joinable()) {
        {
            std::lock_guard lock(stateMutex_);
            quit_.store(true);
        }
        timeSource_->Wake();
        thread_.join();
    }
    {
        // Commands that came in after the thread's last look go out directly.
        std::lock_guard lock(commandMutex_);
        threadRunning_.store(false);
        ProcessCommands();
    }
    if (notifier_) {
        notifier_->Stop();
    }
    {
        std::lock_guard lock(stateMutex_);
        armed_.store(false);
        playing_.store(false);
        primeInProgress_.store(false);
    }
    stateChanged_.notify_all();
}

void MidiOutput::OnClockDestroyed()
{
    // Called with the clock link's mutex held, by the clock's destructor.
    StopThread();
    {
        std::lock_guard lock(timeCodeMutex_);
        notifier_.reset(); // it calls the clock's click callbacks
    }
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

void MidiOutput::SetErrorCallback(ErrorCallback callback)
{
    errors_.Set(std::move(callback));
}

bool MidiOutput::HasErrorCallback() const
{
    return errors_.IsSet();
}

void MidiOutput::ReportEngineError(const std::string& text) const
{
    errors_.Report(text);
}

void MidiOutput::ReportFromOutputThread(const char* what, const char* detail)
{
    if (notifier_ && OnOutputThread()) {
        if (!notifier_->PostError(what, detail)) {
            droppedErrors_.fetch_add(1, std::memory_order_relaxed);
        }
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
    if (notifier_ && senderRunning_.load() && senderId_.load() == std::this_thread::get_id()) {
        if (!notifier_->PostErrorFromSender(what, detail)) {
            droppedErrors_.fetch_add(1, std::memory_order_relaxed);
        }
        return;
    }
    ReportFromOutputThread(what, detail);
}

// ---------------------------------------------------------------- player side

bool MidiOutput::PlaybackIsActive() const
{
    return armed_.load() || playing_.load();
}

bool MidiOutput::GetPrimeBuffersInProgress() const
{
    if (!primeInProgress_.load()) {
        return false;
    }
    const auto waited = std::chrono::nanoseconds(SteadyNanoseconds() - primeRequestedAt_.load());
    if (waited > ThreadWait() || !threadRunning_.load()) {
        if (primeInProgress_.exchange(false)) {
            ReportEngineError("priming the MIDI output did not finish within "
                + std::to_string(ThreadWait().count()) + " ms; playback is armed without it");
        }
        return false;
    }
    return true;
}

bool MidiOutput::WaitForPriming()
{
    if (OnOutputThread()) {
        // Nobody else fills for this thread: what is asked of it is done now.
        if (primeRequested_.load() != primeHandled_.load()) {
            DoPrime();
        }
        return true;
    }
    {
        std::unique_lock lock(stateMutex_);
        if (stateChanged_.wait_for(lock, ThreadWait(),
                [this] { return !primeInProgress_.load() || !threadRunning_.load() || quit_.load(); })) {
            return true;
        }
    }
    // Reports the overdue request and lets it count as done.
    return !GetPrimeBuffersInProgress();
}

void MidiOutput::PrimeBuffers(std::unique_lock<std::recursive_mutex>& lock)
{
    (void)lock; // outputLock is held by the caller; the output never takes it.
    if (OnOutputThread()) {
        primeRequestedAt_.store(SteadyNanoseconds());
        primeInProgress_.store(true);
        primeRequested_.fetch_add(1);
        DoPrime();
        return;
    }
    std::lock_guard park(parkMutex_);
    primeRequestedAt_.store(SteadyNanoseconds());
    primeInProgress_.store(true);
    primeRequested_.fetch_add(1);
    if (!threadRunning_.load()) {
        SetPrimeDone();
        return;
    }
    if (parked_) {
        // The thread waits for the player's lock and fills nothing until it has it.
        DoPrime();
        return;
    }
    timeSource_->Wake();
}

void MidiOutput::SetPrimeDone()
{
    {
        std::lock_guard lock(stateMutex_);
        primeInProgress_.store(false);
    }
    stateChanged_.notify_all();
}

void MidiOutput::Seek(unsigned int tick)
{
    if (!playing_.load()) {
        soundingTick_.store(tick);
    }
}

bool MidiOutput::ArmPlayback()
{
    if (!threadRunning_.load()) {
        return false;
    }
    {
        std::lock_guard lock(stateMutex_);
        armedAt_.store(timeSource_->Now().time_since_epoch().count());
        armed_.store(true);
        armGeneration_.fetch_add(1);
    }
    timeSource_->Wake();
    return true;
}

void MidiOutput::DisarmPlayback()
{
    {
        std::lock_guard lock(stateMutex_);
        armed_.store(false);
        disarmGeneration_.fetch_add(1);
    }
    if (!threadRunning_.load() || OnOutputThread()) {
        return; // the output thread stops when it looks next
    }
    timeSource_->Wake();
    std::unique_lock lock(stateMutex_);
    if (!stateChanged_.wait_for(lock, ThreadWait(), [this] { return !playing_.load() || quit_.load(); })) {
        ReportEngineError("the MIDI output thread did not stop within " + std::to_string(ThreadWait().count())
            + " ms; going on without waiting for it");
    }
}

unsigned int MidiOutput::GetTickIndex() const
{
    return soundingTick_.load();
}

void MidiOutput::ResetMidiOutput()
{
    Post({ OutputCommand::Reset, 0, 0 });
}

void MidiOutput::AllNotesOff()
{
    Post({ OutputCommand::AllNotesOff, 0, 0 });
}

void MidiOutput::SendAllNotesOff(unsigned short trackId)
{
    Post({ OutputCommand::TrackNotesOff, trackId, 0 });
}

void MidiOutput::SetTrackVolume(unsigned short trackId, unsigned char volume)
{
    Post({ OutputCommand::TrackVolume, trackId, static_cast<std::uint8_t>(volume & 0x7F) });
}

void MidiOutput::SetTrackPan(unsigned short trackId, unsigned char pan)
{
    Post({ OutputCommand::TrackPan, trackId, static_cast<std::uint8_t>(pan & 0x7F) });
}

void MidiOutput::SetTrackProgramId(unsigned short trackId, unsigned char program)
{
    if (trackId < kMaxTracks) {
        std::lock_guard lock(programsMutex_);
        mixerPrograms_.set(trackId);
    }
    Post({ OutputCommand::TrackProgram, trackId, static_cast<std::uint8_t>(program & 0x7F) });
}

void MidiOutput::SetAllTracksVolume(const std::map<unsigned short, unsigned char>& volumes)
{
    for (const auto& [id, volume] : volumes) {
        SetTrackVolume(id, volume);
    }
}

void MidiOutput::SetAllTracksPan(const std::map<unsigned short, unsigned char>& pans)
{
    for (const auto& [id, pan] : pans) {
        SetTrackPan(id, pan);
    }
}

void MidiOutput::SetAllTracksProgramId(const std::map<unsigned short, unsigned char>& programs)
{
    {
        std::lock_guard lock(programsMutex_);
        for (unsigned short id = 0; id < kMaxTracks; ++id) {
            if (mixerPrograms_.test(id) && programs.count(id) == 0) {
                mixerPrograms_.reset(id);
                Post({ OutputCommand::SongProgram, id, 0 });
            }
        }
    }
    for (const auto& [id, program] : programs) {
        SetTrackProgramId(id, program);
    }
}

void MidiOutput::SetTrackMuted(unsigned short trackId, bool muted)
{
    if (muted) {
        mutes_.Mute(trackId);
    } else {
        mutes_.Unmute(trackId);
    }
    Post({ OutputCommand::MutesChanged, trackId, 0 });
}

void MidiOutput::SetMutedTracks(const std::map<unsigned short, bool>& muted)
{
    mutes_.SetMuted(muted);
    Post({ OutputCommand::MutesChanged, 0, 0 });
}

void MidiOutput::SetMutedTracks(const TrackMutes& muted)
{
    mutes_.CopyFrom(muted);
    Post({ OutputCommand::MutesChanged, 0, 0 });
}

void MidiOutput::SetClickLevel(double level)
{
    // A level that is no number silences the click rather than deafening anyone.
    clickLevel_.store(level == level ? std::clamp(level, 0.0, 1.0) : 0.0, std::memory_order_relaxed);
}

void MidiOutput::SetGlobalReverb(bool on)
{
    Post({ OutputCommand::Reverb, 0, static_cast<std::uint8_t>(on ? 1 : 0) });
}

void MidiOutput::SetTimeCodeCallback(std::function<void(double, double, double)> callback)
{
    std::lock_guard lock(timeCodeMutex_);
    timeCode_ = std::move(callback);
    if (notifier_) {
        notifier_->SetTimeCodeCallback(timeCode_);
    }
}

void MidiOutput::DecreaseGuiDelay()
{
    int delay = guiDelay_.load();
    while (delay > 0 && !guiDelay_.compare_exchange_weak(delay, delay - 1)) { }
}

void MidiOutput::IncreaseGuiDelay()
{
    int delay = guiDelay_.load();
    while (delay < kMaxGuiDelay && !guiDelay_.compare_exchange_weak(delay, delay + 1)) { }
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
    while (commandsDone_.load() < commandsPosted_.load() || primeInProgress_.load()) {
        if (!threadRunning_.load()) {
            return !primeInProgress_.load();
        }
        if (sendInline_) {
            std::lock_guard park(parkMutex_);
            if (parked_) {
                // The thread waits for the player's lock: its commands are ours to send.
                ProcessCommands();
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

// ---------------------------------------------------------------- commands

void MidiOutput::Post(const OutputCommand& command)
{
    std::lock_guard lock(commandMutex_);
    if (!threadRunning_.load()) {
        // No thread (not initialised yet, or the clock is gone): the caller is the
        // only one driving the sink now.
        if (sink_) {
            Execute(command, timeSource_->Now());
        }
        return;
    }
    commandsPosted_.fetch_add(1);
    int attempts = 0;
    while (!commands_->Push(command)) {
        WakeSender();
        if (++attempts > 2000) {
            commandsDone_.fetch_add(1);
            if (!commandsDropReported_.exchange(true)) {
                ReportEngineError("the MIDI output thread does not take commands; some were dropped");
            }
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    WakeSender();
}

void MidiOutput::ProcessCommands()
{
    OutputCommand command;
    while (commands_->Pop(command)) {
        Execute(command, timeSource_->Now());
        commandsDone_.fetch_add(1);
    }
}

void MidiOutput::Execute(const OutputCommand& command, TimePoint now)
{
    ThreadState& s = *state_;
    TrackState* track = command.trackId < kMaxTracks ? &s.tracks[command.trackId] : nullptr;
    switch (command.type) {
    case OutputCommand::AllNotesOff:
        SilenceAll(now);
        break;
    case OutputCommand::TrackNotesOff:
        SilenceTrack(command.trackId, now);
        break;
    case OutputCommand::TrackVolume:
        if (track) {
            track->volume = command.value;
            if (track->channel != 0xFF) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kControlChange | track->channel), kVolume,
                    command.value, command.trackId, now);
            }
        }
        break;
    case OutputCommand::TrackPan:
        if (track) {
            track->pan = command.value;
            if (track->channel != 0xFF) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kControlChange | track->channel), kPan,
                    command.value, command.trackId, now);
            }
        }
        break;
    case OutputCommand::TrackProgram:
        if (track) {
            track->program = command.value;
            if (track->channel != 0xFF) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kProgramChange | track->channel), command.value, 0,
                    command.trackId, now);
            }
        }
        break;
    case OutputCommand::SongProgram:
        if (track) {
            track->program = -1;
            if (track->channel != 0xFF && track->songProgram >= 0) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kProgramChange | track->channel),
                    static_cast<std::uint8_t>(track->songProgram), 0, command.trackId, now);
            }
        }
        break;
    case OutputCommand::Reset: {
        const std::uint16_t used = s.usedChannels;
        SilenceAll(now);
        for (int channel = 0; channel < 16; ++channel) {
            if (used & (1u << channel)) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kControlChange | channel), kResetControllers, 0, 0,
                    now);
            }
        }
        break;
    }
    case OutputCommand::Reverb:
        if (sink_) {
            sink_->SetGlobalReverb(command.value != 0);
        }
        break;
    case OutputCommand::MasterGain:
        UpdateMasterGain(now);
        break;
    case OutputCommand::MutesChanged:
        ReleaseMutedTracks(now);
        break;
    }
}

// ---------------------------------------------------------------- sending

void MidiOutput::Emit(
    std::uint8_t status, std::uint8_t data1, std::uint8_t data2, unsigned short trackId, TimePoint scheduled)
{
    ThreadState& s = *state_;
    const std::uint8_t kind = status & 0xF0;
    const int channel = status & 0x0F;
    SinkMessage message;
    if (kind == MidiEvent::kControlChange && (data1 & 0x7F) == kVolume) {
        s.channelVolume[channel] = static_cast<std::int16_t>(data2 & 0x7F);
        data2 = VolumeUnderGain(data2 & 0x7F, s.gain);
        s.sentVolume[channel] = data2;
    } else if (kind == MidiEvent::kNoteOn && data2 != 0) {
        // A channel first heard under a lowered gain must not sound at its default.
        ResendVolumeUnderGain(channel, trackId, scheduled);
    }
    message.bytes[0] = status;
    message.bytes[1] = static_cast<std::uint8_t>(data1 & 0x7F);
    message.bytes[2] = static_cast<std::uint8_t>(data2 & 0x7F);
    message.size = static_cast<std::uint8_t>((kind == MidiEvent::kProgramChange || kind == 0xD0) ? 2 : 3);
    message.trackId = trackId;
    message.scheduled = scheduled;
    if (kind == MidiEvent::kNoteOn && data2 != 0) {
        s.sounding[channel][data1 & 0x7F] = static_cast<std::uint32_t>(trackId) + 1;
        s.mutedAway[channel][data1 & 0x7F] = false;
    } else if (kind == MidiEvent::kNoteOff || kind == MidiEvent::kNoteOn) {
        s.sounding[channel][data1 & 0x7F] = 0;
    }
    s.usedChannels = static_cast<std::uint16_t>(s.usedChannels | (1u << channel));
    message.actual = timeSource_->Now();
    sink_->Send(message);
    if (kind == MidiEvent::kProgramChange && notifier_) {
        StatusNotifier::Status report;
        report.kind = StatusNotifier::Status::Program;
        report.trackId = trackId;
        report.value = message.bytes[1];
        if (sendInline_) {
            notifier_->Post(report);
        } else {
            notifier_->PostFromSender(report);
        }
    }
}

void MidiOutput::ApplyTrackSettings(unsigned short trackId, TimePoint when)
{
    const TrackState& track = state_->tracks[trackId];
    const auto cc = static_cast<std::uint8_t>(MidiEvent::kControlChange | track.channel);
    if (track.volume >= 0) {
        Emit(cc, kVolume, static_cast<std::uint8_t>(track.volume), trackId, when);
    }
    if (track.pan >= 0) {
        Emit(cc, kPan, static_cast<std::uint8_t>(track.pan), trackId, when);
    }
    if (track.program >= 0) {
        Emit(static_cast<std::uint8_t>(MidiEvent::kProgramChange | track.channel),
            static_cast<std::uint8_t>(track.program), 0, trackId, when);
    }
}

void MidiOutput::TellCue(std::uint32_t cue)
{
    if (!sendInline_) {
        if (notifier_) {
            StatusNotifier::Status status;
            status.kind = StatusNotifier::Status::Cue;
            status.armGeneration = cue;
            notifier_->PostFromSender(status);
        }
        return;
    }
    if (cueSounded_) {
        try {
            cueSounded_(cue);
        } catch (const std::exception& e) {
            ReportFromOutputThread("telling an OSC cue failed", e.what());
        }
    }
}

void MidiOutput::SendEvent(const BufferEvent& event, TimePoint scheduled)
{
    if (event.IsCue()) {
        TellCue(event.cue);
        return;
    }
    ThreadState& s = *state_;
    const std::uint8_t kind = event.Kind();
    const std::uint8_t channel = event.Channel();
    std::uint8_t data1 = event.data1;
    std::uint8_t data2 = event.data2;
    // Mutes apply now, not when the event was prepared: a note of a muted track
    // does not start (nor is its pressure sent), and the note-off of a note a
    // mute kept from sounding is not sent either. Controllers and programs still
    // go out, so that an unmuted track sounds as the song has it by then.
    const int note = data1 & 0x7F;
    if (event.IsNoteOn() && mutes_.IsMuted(event.trackId)) {
        s.mutedAway[channel][note] = true;
        return;
    }
    if (kind == MidiEvent::kPolyPressure && mutes_.IsMuted(event.trackId)) {
        return;
    }
    if (event.IsNoteOff() && s.mutedAway[channel][note] && s.sounding[channel][note] == 0) {
        s.mutedAway[channel][note] = false;
        return;
    }
    if (event.click && event.IsNoteOn()) {
        const double level = clickLevel_.load(std::memory_order_relaxed);
        if (!(level > 0.0)) {
            s.mutedAway[channel][note] = true; // silent: nor is its note-off sent
            return;
        }
        // Never 0: a note-on of velocity 0 would be a note-off.
        data2 = static_cast<std::uint8_t>(std::clamp(std::lround(data2 * level), 1L, 127L));
    }
    if (event.trackId < kMaxTracks) {
        TrackState& track = s.tracks[event.trackId];
        if (track.channel != channel) {
            track.channel = channel;
            ApplyTrackSettings(event.trackId, scheduled);
        }
        // The mixer's values stand in for the song's own on that track.
        if (kind == MidiEvent::kControlChange && data1 == kVolume && track.volume >= 0) {
            data2 = static_cast<std::uint8_t>(track.volume);
        } else if (kind == MidiEvent::kControlChange && data1 == kPan && track.pan >= 0) {
            data2 = static_cast<std::uint8_t>(track.pan);
        } else if (kind == MidiEvent::kProgramChange) {
            track.songProgram = static_cast<std::int16_t>(data1 & 0x7F);
            if (track.program >= 0) {
                data1 = static_cast<std::uint8_t>(track.program);
            }
        }
    }
    Emit(event.status, data1, data2, event.trackId, scheduled);
}

void MidiOutput::SilenceTrack(unsigned short trackId, TimePoint when)
{
    ThreadState& s = *state_;
    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 0; note < 128; ++note) {
            if (s.sounding[channel][note] == static_cast<std::uint32_t>(trackId) + 1) {
                Emit(static_cast<std::uint8_t>(MidiEvent::kNoteOff | channel),
                    static_cast<std::uint8_t>(note), 0, trackId, when);
            }
        }
    }
}

void MidiOutput::ReleaseMutedTracks(TimePoint when)
{
    ThreadState& s = *state_;
    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 0; note < 128; ++note) {
            const std::uint32_t owner = s.sounding[channel][note];
            if (owner == 0 || !mutes_.IsMuted(static_cast<unsigned short>(owner - 1))) {
                continue;
            }
            Emit(static_cast<std::uint8_t>(MidiEvent::kNoteOff | channel), static_cast<std::uint8_t>(note), 0,
                static_cast<unsigned short>(owner - 1), when);
            s.mutedAway[channel][note] = true;
        }
    }
}

void MidiOutput::SilenceAll(TimePoint when)
{
    ThreadState& s = *state_;
    ReleaseSounding(when);
    const std::uint16_t used = s.usedChannels;
    for (int channel = 0; channel < 16; ++channel) {
        if (used & (1u << channel)) {
            Emit(static_cast<std::uint8_t>(MidiEvent::kControlChange | channel), kSustain, 0, 0, when);
            Emit(static_cast<std::uint8_t>(MidiEvent::kControlChange | channel), kAllNotesOff, 0, 0, when);
        }
    }
    s.usedChannels = 0;
}

// ---------------------------------------------------------------- master gain

bool MidiOutput::RampMasterGain(double target, double seconds, std::uint64_t tag)
{
    target = target == target ? std::clamp(target, 0.0, 1.0) : 1.0;
    seconds = seconds == seconds ? std::clamp(seconds, 0.0, 24.0 * 3600.0) : 0.0;
    const bool running = threadRunning_.load();
    if (!running) {
        seconds = 0.0;
        tag = 0;
    }
    {
        std::lock_guard lock(gainMutex_);
        gainRamp_ = GainRamp::Towards(gainRamp_, target, seconds, tag, timeSource_->Now());
        publishedRamp_.Store(gainRamp_);
    }
    Post({ OutputCommand::MasterGain, 0, 0 });
    return running;
}

void MidiOutput::ResendVolumeUnderGain(int channel, unsigned short trackId, TimePoint when)
{
    const ThreadState& s = *state_;
    const int volume = VolumeToResend(s.channelVolume[channel], s.sentVolume[channel], s.gain);
    if (volume >= 0) {
        Emit(static_cast<std::uint8_t>(MidiEvent::kControlChange | channel), kVolume,
            static_cast<std::uint8_t>(volume), trackId, when);
    }
}

void MidiOutput::UpdateMasterGain(TimePoint now)
{
    ThreadState& s = *state_;
    // While a write is under way the last ramp read holds.
    publishedRamp_.Load(s.gainRamp);
    const double gain = s.gainRamp.At(now);
    if (gain != s.gain) {
        s.gain = gain;
        for (int channel = 0; channel < 16; ++channel) {
            if (s.channelVolume[channel] < 0 && s.sentVolume[channel] < 0
                && !(s.usedChannels & (1u << channel))) {
                continue; // never heard: its first note brings the volume along
            }
            ResendVolumeUnderGain(channel, 0, now);
        }
    }
    const GainRamp& current = s.gainRamp;
    if (current.tag != 0 && current.tag != s.reportedRampTag && current.EndedAt(now)) {
        s.reportedRampTag = current.tag;
        if (!sendInline_ && notifier_) {
            // The sending thread calls nobody: the notifier does.
            StatusNotifier::Status status;
            status.kind = StatusNotifier::Status::RampEnded;
            status.armGeneration = current.tag;
            notifier_->PostFromSender(status);
        } else if (gainRampEnded_) {
            try {
                gainRampEnded_(current.tag);
            } catch (const std::exception& e) {
                ReportFromOutputThread("handling the end of a gain ramp failed", e.what());
            }
        }
    }
}

TimePoint MidiOutput::CapByGainRamp(TimePoint until) const
{
    const GainRamp& ramp = state_->gainRamp;
    const TimePoint end { TimeSource::Duration(ramp.end) };
    const TimePoint now = timeSource_->Now();
    if (now >= end) {
        return until;
    }
    return std::min({ until, end, now + std::chrono::duration_cast<TimeSource::Duration>(kGainStep) });
}

// ---------------------------------------------------------------- buffers

void MidiOutput::ClearRing()
{
    ringHead_ = 0;
    ringCount_ = 0;
    state_->nextIsFirst = true;
    state_->frontPlaying = false;
    state_->pulsesBeforeRelease = 0;
}

bool MidiOutput::FillOne()
{
    if (ringCount_ >= ring_.size()) {
        return false;
    }
    if (ringCount_ > 0 && ring_[(ringHead_ + ringCount_ - 1) % ring_.size()].GetIsLastBuffer()) {
        return false; // nothing comes after the end of the song
    }
    MidiBuffer& slot = ring_[(ringHead_ + ringCount_) % ring_.size()];
    slot.Clear();
    slot.SetIsFirstBuffer(state_->nextIsFirst);
    // The period this buffer plays with is the one at its start: what the clock
    // knew before the fill, unless the fill jumped and told the clock the target's.
    // (The clock outlives the thread: its destructor joins the thread first.)
    double clockTime = clock_->GetPositionClockTime();
    const std::uint64_t jumps = clock_->GetJumpGeneration();
    struct Filling {
        explicit Filling(std::atomic<std::thread::id>& id)
            : id_(id)
            , outer_(id.exchange(std::this_thread::get_id()))
        {
        }
        ~Filling() { id_.store(outer_); }
        std::atomic<std::thread::id>& id_;
        std::thread::id outer_;
    };
    try {
        const Filling filling(fillingThread_);
        fillBuffer_(slot);
    } catch (const std::exception& e) {
        ReportFromOutputThread("filling a MIDI buffer failed", e.what());
        return false;
    } catch (...) {
        ReportFromOutputThread("filling a MIDI buffer failed");
        return false;
    }
    if (!slot.GetHasData()) {
        return false;
    }
    if (clock_->GetJumpGeneration() != jumps) {
        clockTime = clock_->GetJumpClockTime();
    }
    slot.SetClockTime(clockTime);
    slot.SortEvents();
    ++ringCount_;
    state_->nextIsFirst = false;
    return true;
}

void MidiOutput::FillAhead()
{
    while (ringCount_ < kLookAhead + 1 && FillOne()) { }
}

void MidiOutput::DoPrime()
{
    // Not under outputLock: the player waits for the end of priming holding it.
    const std::uint64_t request = primeRequested_.load();
    // Where the seek before this request put the output: a seek made while the
    // prime fills has the last word on where playback starts.
    unsigned int seekedTick = soundingTick_.load();
    ClearRing();
    FillAhead();
    // Told before the prime counts as done: whoever waited for it and seeks next
    // must not find its tick overwritten by this older one afterwards.
    if (ringCount_ > 0 && !playing_.load()) {
        soundingTick_.compare_exchange_strong(seekedTick, Front().GetTickIndex());
    }
    primeHandled_.store(request);
    if (primeRequested_.load() == request) {
        SetPrimeDone();
    }
}

// ---------------------------------------------------------------- the thread

void MidiOutput::ThreadMain()
{
    threadId_.store(std::this_thread::get_id());
    // With a sending thread of its own this thread has a look-ahead to spare.
    if (options_.realTimePriority && sendInline_) {
        const std::string refused = detail::RequestRealtimePriority("output");
        // A note for whoever runs the machine, not an error to put before the
        // rehearsal team: playback goes on at ordinary priority.
        if (!refused.empty() && detail::FirstTime("no-realtime:output")) {
            detail::ReportError(refused);
        }
    }
    TimeSource& time = *timeSource_;
    ThreadState& s = *state_;
    const auto lookAhead = sendInline_
        ? TimeSource::Duration::zero()
        : std::chrono::duration_cast<TimeSource::Duration>(
            std::chrono::milliseconds(std::max(0, options_.lookAheadMilliseconds)));
    while (true) {
        if (sendInline_) {
            ProcessCommands();
        }
        if (quit_.load()) {
            break;
        }
        if (refillRequested_.load() != refillHandled_.load()) {
            HandleRefillRequest();
        }
        if (sendInline_) {
            UpdateMasterGain(time.Now());
        } else {
            DeliverDueReports(time.Now());
        }
        if (!playing_.load()) {
            if (primeRequested_.load() != primeHandled_.load()) {
                DoPrime();
                continue;
            }
            if (!armed_.load()) {
                PrepareWaitUntil(TimePoint::max());
                continue;
            }
            StartPlaying();
            continue;
        }
        if (!armed_.load()) {
            StopPlaying(false);
            continue;
        }
        if (armGeneration_.load() != s.seenOutputArm) {
            StartPlaying(); // armed again without a stop in between: start afresh
            continue;
        }
        if (refillHold_.load()) {
            PrepareWaitUntil(TimePoint::max()); // the caller moves the fill position
            continue;
        }
        const bool current = RefreshClock();
        const auto pulse = s.scheduler.NextPulseTime();
        if (!pulse) {
            // A clock state that could not be read this instant is read again shortly.
            PrepareWaitUntil(current ? TimePoint::max() : time.Now() + std::chrono::microseconds(100));
            continue;
        }
        const TimePoint now = time.Now();
        if (now + lookAhead < *pulse) {
            if (sendInline_) {
                SleepUntil(CapByGainRamp(*pulse));
            } else {
                PrepareWaitUntil(*pulse - lookAhead);
            }
            continue;
        }
        if (ringCount_ == 0 && !FillOne()) {
            // Nothing to play yet (the fill produced no data): try again a clock later.
            const TimePoint retry
                = std::max(now, *pulse) + SecondsToDuration(std::max(s.scheduler.Spacing(), 1e-4));
            s.scheduler.Delay(retry);
            PrepareWaitUntil(retry - lookAhead);
            continue;
        }
        if (ConductorCaesuraAt(Front(), *pulse)) {
            continue;
        }
        if (Front().GetIsLastBuffer()) {
            // What was handed over plays out before the output stops.
            if (!sendInline_ && !WaitWhilePlaying(*pulse)) {
                continue;
            }
            StopBySelf(false);
            continue;
        }
        PlayPulse(*pulse);
    }
    if (sendInline_) {
        if (playing_.load()) {
            StopPlaying(false);
        } else {
            SilenceAll(time.Now());
        }
    } else {
        if (playing_.load()) {
            StopPlaying(false);
        } else {
            FlushAndSilence();
        }
        StopSender();
    }
    ProcessCommands();
    sink_->Finish();
}

bool MidiOutput::RefreshClock()
{
    ThreadState& s = *state_;
    const std::uint64_t version = clock_->GetVersion();
    if (version == s.clockVersion) {
        return true;
    }
    ClockState state;
    if (!clock_->TryGetState(state)) {
        return false; // busy this instant: the next look catches up
    }
    s.clockVersion = version;
    s.clock = state;
    if (state.armGeneration != s.seenClockArm) {
        s.seenClockArm = state.armGeneration;
        s.scheduler.Reset(state, timeSource_->Now());
        return true;
    }
    const auto effects = s.scheduler.Apply(state);
    if (effects.firstBeat && conductorIdleOff_) {
        try {
            conductorIdleOff_();
        } catch (const std::exception& e) {
            ReportFromOutputThread("leaving the conductor's idle state failed", e.what());
        }
    }
    if (effects.actualBpm > 0.0 && notifier_) {
        StatusNotifier::Status status;
        status.kind = StatusNotifier::Status::ActualTempo;
        status.a = effects.actualBpm;
        notifier_->Post(status);
        s.reportedActual = effects.actualBpm;
    }
    if (effects.userClockTime) {
        // Buffers filled ahead were tagged with the old period.
        for (std::size_t i = 0; i < ringCount_; ++i) {
            ring_[(ringHead_ + i) % ring_.size()].SetClockTime(state.userClockTime);
        }
        // And so were those handed over already: heard from the next clock on.
        RetimeHandedOver();
    }
    return true;
}

void MidiOutput::StartPlaying()
{
    ThreadState& s = *state_;
    if (!sendInline_ && playing_.load()) {
        // Armed again while playing: what was handed over belongs to the old run.
        FlushAndSilence();
        DropPendingReports();
    }
    s.seenOutputArm = armGeneration_.load();
    // Timing starts from the moment of arming, not from when this thread looked.
    const TimePoint armedAt { TimeSource::Duration(armedAt_.load()) };
    s.clockVersion = clock_->GetVersion();
    s.clock = clock_->GetState();
    s.seenClockArm = s.clock.armGeneration;
    s.scheduler.Reset(s.clock, armedAt);
    s.havePlayed = false;
    {
        std::lock_guard lock(stateMutex_);
        if (!armed_.load()) {
            return; // disarmed meanwhile: the disarm has returned and found nothing playing
        }
        playing_.store(true);
    }
    stateChanged_.notify_all();
}

void MidiOutput::StopPlaying(bool stoppedBySelf)
{
    if (sendInline_) {
        SilenceAll(timeSource_->Now());
    } else {
        FlushAndSilence();
        DropPendingReports();
    }
    ClearRing();
    {
        std::lock_guard lock(stateMutex_);
        if (stoppedBySelf) {
            armed_.store(false);
        }
        playing_.store(false);
    }
    stateChanged_.notify_all();
}

void MidiOutput::StopBySelf(bool atCaesura)
{
    ThreadState& s = *state_;
    const std::uint64_t disarms = disarmGeneration_.load();
    const unsigned int ticksPerClock = std::max(1u, s.clock.ticksPerClock);
    if (!sendInline_) {
        // The sending thread is done with every pulse before the tick is set.
        FlushAndSilence();
        DropPendingReports();
    }
    soundingTick_.store(s.havePlayed ? s.lastPlayedTick + ticksPerClock : soundingTick_.load());
    StopPlaying(true);
    if (atCaesura && notifier_) {
        StatusNotifier::Status status;
        status.kind = StatusNotifier::Status::HitCaesura;
        status.armGeneration = s.seenClockArm;
        notifier_->Post(status);
    }
    CallStoppedCallback(disarms);
}

void MidiOutput::CallStoppedCallback(std::uint64_t disarmGeneration)
{
    const std::uint64_t arms = armGeneration_.load();
    const auto movedOn = [&] {
        return quit_.load() || armGeneration_.load() != arms || disarmGeneration_.load() != disarmGeneration;
    };
    std::unique_lock<std::recursive_mutex> player;
    if (playerLock_) {
        {
            // From here until the thread has the player's lock, what the lock
            // holder asks of it is done on the holder's thread (PrimeBuffers,
            // WaitUntilIdle): so the holder never waits for this thread.
            std::lock_guard park(parkMutex_);
            if (primeRequested_.load() != primeHandled_.load()) {
                DoPrime();
            }
            if (sendInline_) {
                ProcessCommands();
            }
            parked_ = true;
        }
        player = std::unique_lock(*playerLock_);
        std::lock_guard park(parkMutex_);
        parked_ = false;
    }
    // The player has armed or disarmed meanwhile: the stop is no longer news.
    if (movedOn()) {
        return;
    }
    try {
        if (outputStopped_) {
            outputStopped_();
        }
    } catch (const std::exception& e) {
        ReportFromOutputThread("handling the stop of the MIDI output failed", e.what());
    }
}

bool MidiOutput::ConductorCaesuraAt(const MidiBuffer& buffer, TimePoint pulseTime)
{
    ThreadState& s = *state_;
    const ClockState& clock = s.clock;
    if (!s.scheduler.IsConductor() || !clock.caesuraSet || clock.caesuraGeneration == s.caesuraConsumed
        || buffer.GetTickIndex() != clock.caesuraTick || s.scheduler.PulseIndex() == 0) {
        return false;
    }
    s.caesuraConsumed = clock.caesuraGeneration;
    s.scheduler.Hold(clock.caesuraClockTime, clock.caesuraClocksPerClick);
    if (!sendInline_) {
        // Reached once what was handed over before it has sounded.
        PulseReport report;
        report.kind = PulseReport::Caesura;
        report.at = pulseTime;
        report.tick = buffer.GetTickIndex();
        report.armGeneration = s.seenClockArm;
        Defer(report);
        return true;
    }
    soundingTick_.store(buffer.GetTickIndex());
    if (notifier_) {
        StatusNotifier::Status status;
        status.kind = StatusNotifier::Status::HitCaesura;
        status.armGeneration = s.seenClockArm;
        notifier_->Post(status);
    }
    return true;
}

bool MidiOutput::WaitWhilePlaying(TimePoint until)
{
    TimeSource& time = *timeSource_;
    while (true) {
        if (sendInline_) {
            ProcessCommands();
        } else {
            DeliverDueReports(time.Now());
        }
        if (refillRequested_.load() != refillHandled_.load()) {
            HandleRefillRequest();
        }
        if (quit_.load() || !armed_.load() || armGeneration_.load() != state_->seenOutputArm) {
            return false;
        }
        if (time.Now() >= until) {
            return true;
        }
        if (sendInline_) {
            SleepUntil(until);
        } else {
            PrepareWaitUntil(until);
        }
    }
}

void MidiOutput::SleepUntil(TimePoint until)
{
    TimeSource& time = *timeSource_;
    const auto spin = std::chrono::microseconds(options_.spinMicroseconds);
    if (spin.count() <= 0 || !time.IsRealTime()) {
        time.WaitUntil(until);
        return;
    }
    if (until - time.Now() > spin) {
        time.WaitUntil(until - spin);
        return; // the caller looks at its commands and comes back for the rest
    }
    while (time.Now() < until) {
        if (!commands_->Empty() || !armed_.load(std::memory_order_relaxed)
            || quit_.load(std::memory_order_relaxed)) {
            return;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

void MidiOutput::PlayPulse(TimePoint pulseTime)
{
    ThreadState& s = *state_;
    MidiBuffer& buffer = Front();
    const detail::PulseScheduler before = s.scheduler;
    const double spacing = s.scheduler.BeginPulse(buffer.GetClockTime());
    const unsigned int tick = buffer.GetTickIndex();
    const unsigned int ticksPerClock = std::max(1u, s.clock.ticksPerClock);
    s.lastPlayedTick = tick;
    s.havePlayed = true;
    const PulseReport report = MakePulseReport(buffer, pulseTime, spacing);

    const auto& events = buffer.GetEvents();
    auto due = [&](const BufferEvent& e) { return EventTime(e, tick, ticksPerClock, pulseTime, spacing); };
    if (sendInline_) {
        s.frontPlaying = true;
        soundingTick_.store(tick);
        sink_->AdvanceTo(pulseTime);
        ReleaseAtPulse(pulseTime);
        std::size_t next = 0;
        // What is due at the clock edge goes first; then the next buffers are filled
        // while the rest of this clock's events wait for their times.
        while (next < events.size() && due(events[next]) <= pulseTime) {
            SendEvent(events[next++], pulseTime);
        }
        SendGuiTick(tick);
        ReportPulse(report);
        FillAhead();
        while (next < events.size()) {
            const TimePoint at = due(events[next]);
            if (!WaitWhilePlaying(at)) {
                return; // disarmed: the main loop stops playing
            }
            SendEvent(events[next++], at);
        }
    } else {
        // The whole clock goes to the sending thread at once, its report waits
        // until it sounds, and the next buffers are filled meanwhile.
        const std::uint64_t seq = ++s.lastSeq;
        ReleaseAtPulse(pulseTime);
        KeepHandedPulse(seq, before, buffer);
        if (!HandOverPulse(buffer, pulseTime, spacing, seq, report)) {
            return; // stopped meanwhile: the main loop stops playing
        }
        FillAhead();
    }
    s.scheduler.EndPulse();
    ringHead_ = (ringHead_ + 1) % ring_.size();
    --ringCount_;
    s.frontPlaying = false;
    bool stop = false;
    try {
        stop = checkCaesura_ && checkCaesura_(tick);
    } catch (const std::exception& e) {
        ReportFromOutputThread("the caesura check failed", e.what());
    }
    if (stop) {
        // The caesura stop comes when this clock is over.
        if (WaitWhilePlaying(pulseTime + SecondsToDuration(spacing))) {
            StopBySelf(true);
        }
    }
}

void MidiOutput::SendGuiTick(unsigned int tick)
{
    ThreadState& s = *state_;
    const int delay = guiDelay_.load();
    s.guiHistory[s.guiPulses % s.guiHistory.size()] = tick;
    const std::uint64_t pulses = s.guiPulses++;
    if (!guiTick_ || pulses < static_cast<std::uint64_t>(delay)) {
        return;
    }
    try {
        guiTick_(s.guiHistory[(pulses - static_cast<std::uint64_t>(delay)) % s.guiHistory.size()]);
    } catch (const std::exception& e) {
        ReportFromOutputThread("the GUI tick failed", e.what());
    }
}

void MidiOutput::DeliverReport(const PulseReport& report)
{
    if (report.kind == PulseReport::Caesura) {
        soundingTick_.store(report.tick);
        if (notifier_) {
            StatusNotifier::Status status;
            status.kind = StatusNotifier::Status::HitCaesura;
            status.armGeneration = report.armGeneration;
            notifier_->Post(status);
        }
        return;
    }
    SendGuiTick(report.tick);
    ReportPulse(report);
}

void MidiOutput::ReportPulse(const PulseReport& report)
{
    if (!notifier_) {
        return;
    }
    ThreadState& s = *state_;
    const bool conductor = report.conductor;
    const double period = conductor ? report.clockTime : report.spacing;
    if (period > 0.0) {
        const double target = 60.0 / (24.0 * period);
        if (std::fabs(target - s.reportedTarget) > 0.005) {
            StatusNotifier::Status status;
            status.kind = StatusNotifier::Status::TargetTempo;
            status.a = target;
            notifier_->Post(status);
            s.reportedTarget = target;
        }
        if (!conductor && std::fabs(target - s.reportedActual) > 0.005) {
            StatusNotifier::Status status;
            status.kind = StatusNotifier::Status::ActualTempo;
            status.a = target;
            notifier_->Post(status);
            s.reportedActual = target;
        }
    }
    const int clocksPerClick = report.clocksPerClick > 0 ? report.clocksPerClick : 24;
    if (report.clockNumber % clocksPerClick == 0) {
        StatusNotifier::Status status;
        status.kind = StatusNotifier::Status::Click;
        notifier_->Post(status);
    }
    if (report.clockNumber == 0) {
        StatusNotifier::Status status;
        status.kind = StatusNotifier::Status::Downbeat;
        notifier_->Post(status);
    }
    if (notifier_->HasTimeCodeCallback()) {
        StatusNotifier::Status status;
        status.kind = StatusNotifier::Status::TimeCode;
        status.a = report.timeCodeSeconds;
        status.b = report.nextTimeCodeSeconds;
        status.c = report.spacing;
        notifier_->Post(status);
    }
}

} // namespace mivo_midi
