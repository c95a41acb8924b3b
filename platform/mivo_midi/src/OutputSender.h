#pragma once

#include <mivo_midi/BufferEvent.h>
#include <mivo_midi/GainRamp.h>
#include <mivo_midi/MidiSink.h>
#include <mivo_midi/TimeSource.h>
#include <mivo_midi/TrackMutes.h>

#include "OutputCommand.h"
#include "SendItem.h"
#include "SpscRing.h"

#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mivo_midi::detail {

class OutputReports;

// The real-time side of the output: the thread that sends, the mixer it applies
// to every message, the notes it knows to be sounding, and the sink.
//
// The preparing thread hands it stamped items through a lock-free ring (TryPush)
// and asks it, also lock-free, to drop what it has not sent (FlushAndSilence) or
// the pulses after the one it has started (Cut); the player's threads reach it
// through commands (the mixer, silences, the master gain), heard at once. It
// sends each item at its time. On a real-time clock it has a thread of its own,
// which only sends: it never allocates, takes a lock, sleeps except its timed
// wait, throws, or writes to a file or the console, and calls nobody (what it
// reports goes through OutputReports' rings). On a stepped clock (tests, a WAV
// render) there is no such thread: the preparing thread runs the same code
// (Drive) up to the time it has stepped to.
class OutputSender {
public:
    using TimePoint = TimeSource::TimePoint;
    // Track ids below this have their own volume, pan and program.
    static constexpr unsigned short kMaxTracks = 1024;

    // `waiter` is the sending thread's own wait on the clock's time source.
    OutputSender(
        OutputReports& reports, std::shared_ptr<TimeSource> time, std::shared_ptr<TimeSource> waiter);
    ~OutputSender();
    OutputSender(const OutputSender&) = delete;
    OutputSender& operator=(const OutputSender&) = delete;

    // --- Set-up, while no thread takes the commands ---
    // The old sink is returned (a command that runs meanwhile reaches either whole).
    std::shared_ptr<MidiSink> ReplaceSink(std::shared_ptr<MidiSink> sink);
    void SetTimeSource(std::shared_ptr<TimeSource> time);
    MidiSink* Sink() const { return sink_.get(); }

    // From Open on the commands are queued for the thread that sends; with
    // `ownThread` (a real-time clock) the sending thread starts.
    void Open(bool ownThread, bool realTimePriority, int spinMicroseconds);
    // The preparing thread at its end: the sending thread stops, what it was
    // asked is done, and the sink completes its output.
    void Finish();
    // Once the preparing thread is gone: commands run on their callers' threads
    // again, those queued meanwhile first.
    void Close();

    bool HasOwnThread() const { return ownThread_; }
    bool IsRunning() const { return running_.load(); }
    std::thread::id ThreadId() const { return threadId_.load(); }
    bool OnSendingThread() const { return running_.load() && threadId_.load() == std::this_thread::get_id(); }
    std::chrono::nanoseconds CpuTime() const;
    // Events it got only after their time: the preparing thread fell behind.
    std::size_t LateHandovers() const { return lateHandovers_.load(); }

    // --- Any thread but the sending thread: the mixer and the commands ---
    void Post(const OutputCommand& command);
    // Every command posted so far has been executed.
    bool CommandsDone() const { return done_.load() >= posted_.load(); }
    void SetMuted(unsigned short trackId, bool muted);
    void SetMuted(const std::map<unsigned short, bool>& muted);
    void SetMuted(const TrackMutes& muted);
    const TrackMutes& Mutes() const { return mutes_; }
    void SetClickLevel(double level);
    // The track plays the mixer's program until FollowSongPrograms leaves it out.
    void SetTrackProgram(unsigned short trackId, unsigned char program);
    // Tracks given a program by the mixer and not listed go back to the song's.
    void FollowSongPrograms(const std::map<unsigned short, unsigned char>& keep);
    // False while no thread takes the commands: the target holds at once then.
    bool RampGain(double target, double seconds, std::uint64_t tag);

    // --- The preparing thread ---
    // Stamps the item with the time it is handed over; false when the ring is full.
    bool TryPush(SendItem item);
    // What is pushed from now on carries this epoch.
    std::uint64_t Epoch() const { return flushEpoch_.load(); }
    // Drops what it has not sent yet and silences what sounds; returns once it has.
    void FlushAndSilence();
    // Drops every pulse handed over after the one it has started (`started`) up
    // to `lastSeq`; false when there is no sending thread to answer.
    bool Cut(std::uint64_t lastSeq, std::uint64_t& started);
    // Without a thread of its own: sends what is due now and returns when it
    // next has something to do. With one: nothing (max).
    TimePoint Drive();
    void Wake();

    // --- The thread that sends (or a holder of the player's lock while the
    // preparing thread waits for it, see MidiOutput) ---
    // Executes the commands, then sends everything due up to `now`; returns when
    // the next item falls due (max: none is queued).
    TimePoint SendDue(TimePoint now);

private:
    struct TrackState {
        std::uint8_t channel = 0xFF;
        std::int16_t volume = -1;
        std::int16_t pan = -1;
        std::int16_t program = -1;
        std::int16_t songProgram = -1; // the song's last program on the track
    };
    // What the thread that sends knows of what it has sent; nobody else touches it.
    struct Sending {
        std::vector<TrackState> tracks = std::vector<TrackState>(kMaxTracks);
        // Track id + 1 of the note sounding on (channel, note); 0 when silent.
        std::array<std::array<std::uint32_t, 128>, 16> sounding {};
        // (channel, note) whose note-on a mute (or a silent click) dropped, or whose
        // note a mute released: the note-off the song still has for it is not sent
        // (nothing sounds there).
        std::array<std::array<bool, 128>, 16> mutedAway {};
        std::uint16_t usedChannels = 0;
        // Master gain: each channel's volume before the gain (-1: never set, the
        // instrument's default) and the value last sent (-1: none).
        std::array<std::int16_t, 16> channelVolume = Unset();
        std::array<std::int16_t, 16> sentVolume = Unset();
        GainRamp gainRamp;
        double gain = 1.0;
        std::uint64_t reportedRampTag = 0;
        // The item it holds (popped, not yet due), the pulse it started last,
        // and the pulses a cut drops (after `cutLow` up to `cutHigh`) with the
        // events that follow them.
        SendItem item;
        bool haveItem = false;
        std::uint64_t started = 0;
        std::uint64_t cutSeen = 0;
        std::uint64_t cutLow = 0;
        std::uint64_t cutHigh = 0;
        bool dropping = false;

        static std::array<std::int16_t, 16> Unset()
        {
            std::array<std::int16_t, 16> values {};
            values.fill(-1);
            return values;
        }
    };

    void ThreadMain();
    // Sleeps (and at the end spins) until `until`, or less when woken, a command
    // comes or what it waits to send was dropped.
    void SleepUntil(TimePoint until, std::uint64_t epoch);
    void StopThread();
    void ProcessCommands();
    void Execute(const OutputCommand& command, TimePoint now);
    // A mixer value (volume, pan, program) holds for the track from now on and
    // goes out at once on the channel the track plays on.
    void SetTrackValue(const OutputCommand& command, std::int16_t TrackState::*field, TimePoint now);

    // --- Each message as it is sent (OutputSounding.cpp) ---
    void SendEvent(const BufferEvent& event, TimePoint scheduled);
    void Emit(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, unsigned short trackId,
        TimePoint scheduled);
    void ApplyTrackSettings(unsigned short trackId, TimePoint when);
    void SilenceAll(TimePoint when);
    void SilenceTrack(unsigned short trackId, TimePoint when);
    void ReleaseSounding(TimePoint when);
    void ReleaseMutedTracks(TimePoint when);
    void UpdateMasterGain(TimePoint now);
    // Sends the channel's volume again where the gain has moved it away from
    // what was sent.
    void ResendVolumeUnderGain(int channel, unsigned short trackId, TimePoint when);
    // `until`, or sooner while the gain ramps, so that a ramp moves on while
    // nothing else wakes the thread.
    TimePoint CapByGainRamp(TimePoint until) const;

    OutputReports& reports_;
    std::shared_ptr<TimeSource> time_;
    std::shared_ptr<TimeSource> waiter_;
    std::shared_ptr<MidiSink> sink_;
    int spinMicroseconds_ = 0;

    // Commands: producers serialise on the mutex, the thread that sends pops
    // without waiting. The mutex also keeps a command run on its caller's thread
    // (none is queued) from meeting a sink being replaced.
    std::mutex commandMutex_;
    std::atomic<bool> queued_ { false };
    std::unique_ptr<SpscRing<OutputCommand, 4096>> commands_;
    std::atomic<std::uint64_t> posted_ { 0 };
    std::atomic<std::uint64_t> done_ { 0 };
    std::atomic<bool> dropReported_ { false };

    // The mixer: written by the player's threads, read lock-free as each message goes out.
    TrackMutes mutes_;
    std::atomic<double> clickLevel_ { 1.0 };
    // The tracks given a program by the mixer: one that leaves this set is
    // handed back to the song's program.
    std::mutex programsMutex_;
    std::bitset<kMaxTracks> mixerPrograms_;
    // The master gain's ramp: writers serialise on gainMutex_ and publish it.
    std::mutex gainMutex_;
    GainRamp gainRamp_;
    PublishedGainRamp publishedRamp_;

    // The items from the preparing thread, and the hand-shakes over them: items
    // of an older epoch than flushEpoch_ are dropped unsent; a cut is asked for
    // (the last pulse handed over, then the request number) and answered with
    // the last pulse started.
    std::unique_ptr<SpscRing<SendItem, 16384>> items_;
    std::atomic<std::uint64_t> flushEpoch_ { 0 };
    std::atomic<std::uint64_t> silencedEpoch_ { 0 };
    std::atomic<std::uint64_t> cutUpTo_ { 0 };
    std::atomic<std::uint64_t> cutRequested_ { 0 };
    std::atomic<std::uint64_t> cutAcked_ { 0 };
    std::atomic<std::uint64_t> cutFrom_ { 0 };
    std::atomic<std::size_t> lateHandovers_ { 0 };

    bool ownThread_ = false; // set before the threads start
    std::thread thread_;
    std::atomic<bool> running_ { false };
    std::atomic<bool> quit_ { false };
    std::atomic<std::thread::id> threadId_ {};

    Sending sending_;
};

} // namespace mivo_midi::detail
