#pragma once

#include <mivo_midi/ErrorCallbackSlot.h>
#include <mivo_midi/MidiBuffer.h>
#include <mivo_midi/MidiClock.h>
#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/MidiSink.h>
#include <mivo_midi/RecorderSink.h>
#include <mivo_midi/TimeSource.h>
#include <mivo_midi/TrackMutes.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace mivo_midi {

namespace detail {
struct ClockLink;
class OutputPreparing;
class OutputReports;
class OutputSender;
class OutputTransport;
} // namespace detail

// The MIDI output of a player. It has four roles, each a class of its own
// under src/:
// - the preparing (output) thread, OutputPreparing: asks the player for buffers
//   of one MIDI clock each (the fill-buffer callback), follows the clock and
//   hands every event, stamped with its own time within the clock, to the
//   sender a look-ahead ahead of time; a new tempo hands what was handed over
//   again retimed, a refill (BeginRefill) drops it and fills again, both heard
//   from the next MIDI clock on;
// - the real-time sender, OutputSender: sends each event at its time and
//   applies the mixer (values, mutes, click level, master gain) as it does;
//   commands from other threads reach it through a lock-free ring and are heard
//   at once; its thread never allocates, locks, throws or calls anybody;
// - the transport hand-shake, OutputTransport: arming, disarming, priming,
//   refills, asked for here and answered by the preparing thread;
// - the reports, OutputReports: the position, status, cues and errors, told
//   when they sound rather than when they were prepared.
// A time source that is not real time (stepped tests, a WAV render) has no
// deadlines to keep: there is no sending thread then, and the preparing thread
// runs the sender's code itself up to the time it has stepped to.
//
// Threads: the player's transport calls (GUI thread), the preparing thread and
// the sending thread. The five callbacks run on the preparing thread, which may
// wait for the player's locks. Every public operation may be called from any
// thread but the sending thread, unless its comment says otherwise.
class MidiOutput {
public:
    using FillBufferCallback = std::function<void(MidiBuffer&)>;
    using GuiTickCallback = std::function<void(unsigned int)>;
    using OutputStoppedCallback = std::function<void()>;
    using ConductorIdleOffCallback = std::function<void()>;
    using CheckCaesuraCallback = std::function<bool(unsigned int)>;
    // One sentence about an engine error the user should hear of.
    using ErrorCallback = ErrorCallbackSlot::Callback;

    // Buffers filled ahead of the one that plays.
    static constexpr std::size_t kLookAhead = 2;
    // The longest an operation waits for the output thread by default.
    static constexpr std::chrono::milliseconds kThreadWait { 2000 };
    // Track ids below this have their own volume, pan and program.
    static constexpr unsigned short kMaxTracks = 1024;
    static constexpr int kMaxGuiDelay = 32; // MIDI clocks

    // `playerLock` is the player's recursive mutex. The output thread holds it
    // around the stopped callback, so that a stop by itself never races the
    // player's own transport, and waits for it there; the callback is dropped
    // when the player armed or disarmed meanwhile. While the thread waits for
    // that lock it does nothing else, so what a lock holder asks of it meanwhile
    // is done on the holder's own thread: a priming is filled there, commands
    // (without a sending thread) are executed there. A holder of `playerLock`
    // must therefore never destroy the output, Initialize it or destroy its
    // clock: those join the thread. May be null.
    MidiOutput(unsigned char outputKind, FillBufferCallback fillBuffer, GuiTickCallback guiTick,
        OutputStoppedCallback outputStopped, ConductorIdleOffCallback conductorIdleOff,
        CheckCaesuraCallback checkCaesura, MidiClock& clock, std::recursive_mutex* playerLock);
    // Stops and joins the output thread first; safe while playing.
    virtual ~MidiOutput();
    MidiOutput(const MidiOutput&) = delete;
    MidiOutput& operator=(const MidiOutput&) = delete;

    // Sinks of the output kinds (true when the sink is in place).
    virtual bool CreateSynthOutput() = 0; // built-in synthesizer to the audio device
    virtual bool CreateAudioUnitOutput() = 0; // built-in synthesizer into a WAV file
    virtual bool CreateKeysOutput() = 0; // external MIDI port
    // Stops playing (the output thread leaves the buffer it plays and silences
    // what sounds); returns once the thread has stopped, or after the options'
    // thread wait with an error line.
    virtual void DisarmPlayback();
    // Silences, resets the controllers and forgets what was filled.
    virtual void ResetMidiOutput();
    // The GUI is told each tick this many MIDI clocks late (the audio's latency).
    virtual void DecreaseGuiDelay();
    virtual void IncreaseGuiDelay();
    // (manufacturer, sub-type) of what the track plays on.
    virtual std::vector<std::string> GetTrackManuAndSubType(unsigned short trackId);
    virtual void SetGlobalReverb(bool on);
    // The audio device the built-in synthesizer plays to ("" for the default),
    // kept in the options; a synthesizer that plays now moves to it at once. Call
    // it while stopped, never on the output thread.
    void SetAudioDevice(const std::string& device);
    // Names of the MIDI output ports of the machine.
    virtual std::vector<std::string> GetPorts() = 0;

    // Creates the sink of the output kind (see output_kind) and starts the output
    // thread. Where the kind cannot be had (no audio device, no MIDI system) the
    // recorder stands in and the error callback hears why (without one, standard
    // error, once in the life of the process).
    void Initialize(unsigned char outputKind);

    // The output lock of the player's buffer priming and arming. The output
    // itself never takes it, so a holder may wait for the priming.
    std::recursive_mutex outputLock;

    // True while the output is armed or still playing.
    bool PlaybackIsActive() const;
    // True while buffers requested by PrimeBuffers are being filled. A request
    // older than the options' thread wait reports an error and counts as done, so
    // that no arming wait can last for ever.
    bool GetPrimeBuffersInProgress() const;
    // Returns once the buffers requested by PrimeBuffers are filled, or after the
    // options' thread wait (false, with an error line). The caller may hold
    // outputLock and the player's lock: the filling needs neither.
    bool WaitForPriming();
    // Fills the first buffers from the position the player's fill starts at,
    // replacing what was filled before. `lock` holds outputLock. The output
    // thread fills; on the output thread itself, or while it waits for the
    // player's lock to report a stop, the caller fills at once.
    void PrimeBuffers(std::unique_lock<std::recursive_mutex>& lock);
    // True on the thread that runs the fill-buffer callback of this output now: a
    // change made from inside the fill is in the buffers it fills already.
    bool IsFillingOnThisThread() const;
    // The tick priming starts from (what GetTickIndex shows until playing).
    void Seek(unsigned int tick);
    // Plays the buffers as the clock reaches them. False when the output has no thread.
    bool ArmPlayback();
    // The tick of the buffer that sounds now (or the last one that did).
    unsigned int GetTickIndex() const;

    // While playing: what was prepared beyond the MIDI clock that sounds now is
    // dropped, and the fill waits until EndRefill, so that the caller can move
    // the fill position meanwhile (a transposition, reloaded edits, a seek). The
    // refill is heard from the next MIDI clock on, which first releases every
    // note sounding. The fill position never goes back across the start of the
    // song it stands in (an attacca's buffer that starts a song): what was
    // prepared before that start plays out and the refill is heard from it.
    // False when not playing; nothing is dropped then, EndRefill is still
    // called. `resumeTick` gets the tick of the first clock dropped: the fill
    // position has moved past what sounds and goes back there; empty when
    // nothing was prepared beyond what sounds.
    bool BeginRefill(std::optional<unsigned int>& resumeTick);
    void EndRefill();

    void AllNotesOff();
    void SendAllNotesOff(unsigned short trackId);
    // Mixer values (0-127); they hold for the track until changed, and replace
    // the song's own volume, pan and program messages on that track.
    void SetTrackVolume(unsigned short trackId, unsigned char volume);
    void SetTrackPan(unsigned short trackId, unsigned char pan);
    void SetTrackProgramId(unsigned short trackId, unsigned char program);
    void SetAllTracksVolume(const std::map<unsigned short, unsigned char>& volumes);
    void SetAllTracksPan(const std::map<unsigned short, unsigned char>& pans);
    // Listed tracks get their program; every other track follows the song again,
    // and one that had a program of the mixer's is sent the song's at once.
    void SetAllTracksProgramId(const std::map<unsigned short, unsigned char>& programs);
    // Tracks the mixer silences (muted, or another track soloed). The mutes apply
    // to each event as it is sent, not as it is prepared: a muted track's notes
    // do not start and what it has sounding is released at once; once unmuted its
    // next notes sound. They hold until changed.
    void SetTrackMuted(unsigned short trackId, bool muted);
    // Listed tracks get their flag; every other track is unmuted.
    void SetMutedTracks(const std::map<unsigned short, bool>& muted);
    void SetMutedTracks(const TrackMutes& muted);
    bool IsTrackMuted(unsigned short trackId) const;
    const TrackMutes& GetMutedTracks() const;
    // The click volume (0-1): scales the velocity of each click as it is sent
    // (BufferEvent::click), and at 0 no click sounds. Heard from the next click.
    void SetClickLevel(double level);
    // Called (on the status notifier's thread) for every buffer played, with the buffer's
    // time code seconds, the next buffer's, and the seconds of one MIDI clock.
    void SetTimeCodeCallback(std::function<void(double, double, double)> callback);
    // Puts the output to rest before the program ends: stops, silences.
    void PrepareForExit();

    // The master gain (0-1). Every channel volume (controller 7) goes out as the
    // track's or the song's own value times this gain, so the built-in synthesizer
    // and an external instrument both follow it and a later mixer or song volume
    // keeps it. Moves the gain from the value it has now to `target` over `seconds`
    // of the clock's time source (at once for 0); the thread that sends applies
    // it as the ramp moves. When a ramp with a `tag` other than 0 has reached its end,
    // the ramp-ended callback gets the tag. False when the output has no thread:
    // the target then holds at once and no end is reported.
    bool RampMasterGain(double target, double seconds, std::uint64_t tag = 0);
    void SetMasterGain(double gain) { RampMasterGain(gain, 0.0); }
    // Before Initialize. Runs on the status notifier's thread (the sending
    // thread calls nobody), or on a stepped clock on the preparing thread at the
    // ramp's end: it must return at once and never wait for a lock.
    void SetGainRampEndedCallback(std::function<void(std::uint64_t)> callback);

    // Told a cue's id (MidiBuffer::AddCue) when its tick sounds: with the notes
    // of that tick, so a cue is as punctual as they are, and never for a cue that
    // a stop, a seek or a refill dropped before its tick sounded. With a sending
    // thread it runs on the cue thread (the sending thread calls nobody; the cue
    // thread runs at real-time priority where the system grants it), on a
    // stepped clock on the preparing thread at the tick's time; either way it
    // must not call back into this output or wait for the player's lock. Before
    // Initialize.
    void SetCueCallback(std::function<void(std::uint32_t)> callback);

    // Where engine errors go (as RtMidi's error callback): a missing device, a
    // fill that failed, a thread that did not answer. Errors met on the
    // preparing or sending thread are handed to the status notifier's thread and
    // reported from there; others
    // are reported on the thread that met them. The callback may take locks but
    // must not call back into this output. Without one, standard error.
    void SetErrorCallback(ErrorCallback callback);

    // --- Beyond the player's needs: tests, benchmarks, tools ---

    const MidiOutputOptions& GetOptions() const { return options_; }
    // Before Initialize.
    void SetOptions(const MidiOutputOptions& options) { options_ = options; }
    // The kind actually in use (the recorder after a fallback).
    unsigned char GetOutputKind() const { return actualKind_.load(); }
    // The recorder when the output records, else null.
    RecorderSink* GetRecorder() const;
    // Returns once every command sent so far has reached the sink and no priming
    // is pending (false after `limit`).
    bool WaitUntilIdle(std::chrono::milliseconds limit = kThreadWait);
    // CPU time the thread that sends has used so far (the sending thread where
    // there is one, else the output thread).
    std::chrono::nanoseconds GetOutputThreadCpuTime() const;
    // Whether a sending thread of its own sends (a real-time time source).
    bool HasSendingThread() const;
    // The sending thread's id (tests instrument it); default while there is none.
    std::thread::id GetSendingThreadId() const;
    // Events the sending thread got only after their time: the preparing thread
    // fell behind by more than the look-ahead.
    std::size_t GetLateHandovers() const;

    // The clock is being destroyed (with the clock link's mutex held): the thread
    // is stopped and joined, and the output goes on without a clock (commands
    // reach the sink directly).
    void OnClockDestroyed();

protected:
    void SetSink(std::shared_ptr<MidiSink> sink, unsigned char kind);
    void SetFailureReason(const std::string& why) { failureReason_ = why; }
    // Any thread but the output thread.
    void ReportEngineError(const std::string& text) const;
    bool HasErrorCallback() const;
    // What a sink of this output reports to: the error callback, from the output
    // and sending threads through the notifier's preallocated error rings.
    MidiSink::ErrorReport SinkErrorReport();
    void CreateRecorderOutput();

private:
    std::chrono::milliseconds ThreadWait() const;
    void StartThread();
    void StopThread();
    bool OnOutputThread() const;
    // Any thread, the sending thread among them.
    void ReportSinkError(const char* what, const char* detail);

    MidiClock* clock_; // null once the clock is gone (guarded by the link's mutex)
    std::shared_ptr<detail::ClockLink> clockLink_;
    MidiOutputOptions options_;
    std::string failureReason_;
    std::shared_ptr<TimeSource> timeSource_;
    std::atomic<unsigned char> actualKind_;

    // Its four roles, each with its own state. The preparing side refers to the
    // other three and goes first.
    // The position, status, cues and errors the program hears of.
    std::unique_ptr<detail::OutputReports> reports_;
    // Arming, disarming, priming, refills and the thread's end.
    std::unique_ptr<detail::OutputTransport> transport_;
    // The real-time sender: its thread, the mixer, the notes sounding, the sink.
    std::unique_ptr<detail::OutputSender> sender_;
    // The preparing thread: fill, stamp, hand over, refill and retime.
    std::unique_ptr<detail::OutputPreparing> preparing_;
};

} // namespace mivo_midi
