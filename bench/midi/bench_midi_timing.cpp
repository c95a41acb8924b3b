// Plays a 16-track song of the demo show's density through the recorder in real
// time and prints how late each MIDI message went out against its scheduled time
// (median, 99th percentile, worst), with the machine idle and with every core
// busy, and the CPU time of the thread that sends (the sending thread) per second
// of music. A cue on every sixteenth note (as the changelog's OSC cues are) is
// told to the output's cue callback when its tick sounds: one figure is the time
// of that call minus the time the message at the same tick went out. The
// callback hands the cue to the program's OSC cue sender, which sends it as a
// datagram to a UDP socket of the bench: the other figure is the datagram's
// arrival there minus its tick's message. Then renders the song to WAV with the
// synthesizer and prints the speed against real time.
//
// Goals: idle median under 0.01 ms, 99th percentile under 0.5 ms, worst under
// 2 ms, under 1% of one core; cues within 2 ms of their tick's message at the
// callback and at the wire (99th percentile).

#include "CueWireReceiver.h"
#include "EngineRig.h"
#include "SongFixture.h"

#include <MivoPlayerOscCallback.h>

#include <mivo_core/CL/Osc.h>
#include <mivo_midi/SteadyTimeSource.h>

#include <QCoreApplication>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace mivo_midi;
using namespace mivo_midi::test;

namespace {

struct Figures {
    std::size_t messages = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double worstMs = 0;
    double cpuPercent = 0;
    std::size_t cues = 0;
    double cueMedianMs = 0;
    double cueP99Ms = 0;
    double cueWorstMs = 0;
    std::size_t wireCues = 0;
    double wireMedianMs = 0;
    double wireP99Ms = 0;
    double wireWorstMs = 0;
};

struct Spread {
    double median = 0;
    double p99 = 0;
    double worst = 0; // the largest distance from zero
};

Spread SpreadOf(std::vector<double> ms)
{
    Spread spread;
    if (ms.empty()) {
        return spread;
    }
    std::sort(ms.begin(), ms.end());
    spread.median = ms[ms.size() / 2];
    spread.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    spread.worst = std::max(std::fabs(ms.front()), std::fabs(ms.back()));
    return spread;
}

// Goals, printed beside the figures.
constexpr double kGoalMedianMs = 0.01;
constexpr double kGoalP99Ms = 0.5;
constexpr double kGoalWorstMs = 2.0;
constexpr double kGoalCpuPercent = 1.0;
constexpr double kGoalCueP99Ms = 2.0;

// A controller on a channel the song does not use marks each cue's tick in the
// recording, with the cue's number (low seven bits) as its value.
constexpr unsigned short kCueMarkTrack = 999;
constexpr std::uint8_t kCueMarkStatus = 0xBF;
constexpr std::uint8_t kCueMarkController = 102;
// A sixteenth note at 480 ticks a quarter.
constexpr unsigned int kCueEveryTicks = 120;
constexpr std::size_t kMaxCues = 8192;

Figures PlayInRealTime(const ShowData& show, double seconds, int spinMicroseconds)
{
    EngineRig::Config config; // real time
    config.kind = output_kind::Recorder;
    config.options.spinMicroseconds = spinMicroseconds;
    config.options.recorderCapacity = 1u << 21;
    std::uint32_t lastCue = 0;
    config.afterFill = [&lastCue](MidiBuffer& buffer) {
        const unsigned int tick = buffer.GetTickIndex();
        if (tick % kCueEveryTicks == 0) {
            const std::uint32_t cue = ++lastCue;
            buffer.AddCue(tick, cue);
            buffer.AddMessage(tick, kCueMarkTrack, kCueMarkStatus, kCueMarkController, cue & 0x7F);
        }
    };
    // Written by the notifier thread while playing, read after.
    std::vector<std::pair<std::uint32_t, TimeSource::TimePoint>> told(kMaxCues);
    std::atomic<std::size_t> toldCount { 0 };
    auto time = std::make_shared<SteadyTimeSource>();
    config.time = time;
    // The cues as the player holds them: made before playing. Without a player
    // the sender sends to this machine on its default port: the bench's socket.
    CueWireReceiver wire(kMaxCues);
    mivo::MivoPlayerOscCallback sender(static_cast<unsigned short>(wire.Port()));
    std::vector<CL::Osc> oscCues;
    oscCues.reserve(kMaxCues);
    for (std::size_t cue = 0; cue < kMaxCues; ++cue) {
        oscCues.emplace_back(
            0, "S" + std::to_string(cue), CL::OscProperties("/cue/" + std::to_string(cue), ""));
    }
    config.cueSounded = [&](std::uint32_t cue) {
        const std::size_t at = toldCount.load(std::memory_order_relaxed);
        if (at < told.size()) {
            told[at] = { cue, time->Now() };
            toldCount.store(at + 1, std::memory_order_release);
        }
        if (cue < oscCues.size()) {
            sender.ExecuteEvent(oscCues[cue], 0);
        }
    };
    EngineRig rig(show, "1", config);
    const auto cpuBefore = rig.output->GetOutputThreadCpuTime();
    rig.Play(0);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto cpuAfter = rig.output->GetOutputThreadCpuTime();
    rig.output->DisarmPlayback();
    rig.output->WaitUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the last datagrams arrive
    const auto arrivals = wire.Stop();

    std::vector<double> lateMs;
    std::vector<TimeSource::TimePoint> marks(lastCue + 1);
    for (const RecordedEvent& e : rig.Recorded()) {
        lateMs.push_back(std::chrono::duration<double, std::milli>(e.actual - e.scheduled).count());
        if (e.trackId == kCueMarkTrack) {
            // The marks come in cue order: the cue is the next one with these low bits.
            for (std::uint32_t cue = 1; cue <= lastCue; ++cue) {
                if ((cue & 0x7F) == e.data2 && marks[cue] == TimeSource::TimePoint {}) {
                    marks[cue] = e.actual;
                    break;
                }
            }
        }
    }
    std::vector<double> cueMs;
    for (std::size_t i = 0; i < toldCount.load(std::memory_order_acquire); ++i) {
        const auto [cue, at] = told[i];
        if (cue < marks.size() && marks[cue] != TimeSource::TimePoint {}) {
            cueMs.push_back(std::chrono::duration<double, std::milli>(at - marks[cue]).count());
        }
    }
    std::vector<double> wireMs;
    for (const auto& [cue, at] : arrivals) {
        if (cue < marks.size() && marks[cue] != TimeSource::TimePoint {}) {
            wireMs.push_back(std::chrono::duration<double, std::milli>(at - marks[cue]).count());
        }
    }
    Figures f;
    f.cues = cueMs.size();
    const Spread atCallback = SpreadOf(cueMs);
    f.cueMedianMs = atCallback.median;
    f.cueP99Ms = atCallback.p99;
    f.cueWorstMs = atCallback.worst;
    f.wireCues = wireMs.size();
    const Spread wired = SpreadOf(wireMs);
    f.wireMedianMs = wired.median;
    f.wireP99Ms = wired.p99;
    f.wireWorstMs = wired.worst;
    f.messages = lateMs.size();
    if (lateMs.empty()) {
        return f;
    }
    std::sort(lateMs.begin(), lateMs.end());
    f.medianMs = lateMs[lateMs.size() / 2];
    f.p99Ms = lateMs[std::min(lateMs.size() - 1, lateMs.size() * 99 / 100)];
    f.worstMs = lateMs.back();
    f.cpuPercent = 100.0 * std::chrono::duration<double>(cpuAfter - cpuBefore).count() / seconds;
    return f;
}

// What the machine itself gives: how late a real-time thread wakes from a sleep
// until a deadline 2 ms ahead, and the CPU time each such wake costs. No engine
// can be more punctual than this.
void PrintTimerFloor()
{
    std::vector<double> lateMs;
    double cpu = 0.0;
    std::thread probe([&] {
        mivo_midi::SteadyTimeSource time;
        sched_param param {};
        param.sched_priority = 70;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
        timespec before {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
        for (int i = 0; i < 1000; ++i) {
            const auto deadline = time.Now() + std::chrono::milliseconds(2);
            time.WaitUntil(deadline);
            lateMs.push_back(std::chrono::duration<double, std::milli>(time.Now() - deadline).count());
        }
        timespec after {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
        cpu = (after.tv_sec - before.tv_sec) * 1e6 + (after.tv_nsec - before.tv_nsec) / 1e3;
    });
    probe.join();
    std::sort(lateMs.begin(), lateMs.end());
    std::printf("%-24s wake-up late median %.4f ms  p99 %.4f ms  worst %.4f ms  %.1f us CPU per wake\n",
        "timer floor", lateMs[lateMs.size() / 2], lateMs[lateMs.size() * 99 / 100], lateMs.back(),
        cpu / 1000.0);
}

void Print(const char* label, const Figures& f)
{
    std::printf("%-24s messages %7zu  late median %.4f ms  p99 %.4f ms  worst %.4f ms  sending thread %.3f%% "
                "of a core  (goals idle: median < %.2f, p99 < %.1f, worst < %.0f ms, < %.0f%% of a core)\n",
        label, f.messages, f.medianMs, f.p99Ms, f.worstMs, f.cpuPercent, kGoalMedianMs, kGoalP99Ms,
        kGoalWorstMs, kGoalCpuPercent);
    std::printf("%-24s cues     %7zu  callback minus its tick's message median %.4f ms  p99 %.4f ms  worst "
                "|%.4f| ms  (goal p99 < %.0f ms)\n",
        "", f.cues, f.cueMedianMs, f.cueP99Ms, f.cueWorstMs, kGoalCueP99Ms);
    std::printf(
        "%-24s cues     %7zu  at the wire minus its tick's message median %.4f ms  p99 %.4f ms  worst "
        "|%.4f| ms  (goal p99 < %.0f ms)%s\n",
        "", f.wireCues, f.wireMedianMs, f.wireP99Ms, f.wireWorstMs, kGoalCueP99Ms,
        f.wireCues < f.cues ? "  SOME CUES DID NOT ARRIVE" : "");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv); // the cue sender is a QObject
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    const int bars = static_cast<int>(seconds / 2.0) + 2; // 4/4 at 120 bpm: two seconds a bar
    std::vector<SongData> songs;
    songs.push_back(MakeBusySong("1", 16, bars));
    const ShowData show = MakeShow(std::move(songs));
    std::size_t events = 0;
    for (const auto& [id, track] : show.GetSong("1").GetVoiceData()) {
        events += track->GetEvents().size();
    }
    std::printf("16 tracks, %d bars at 120 bpm, %zu events; playing %.0f s at 1x through the recorder"
                " (spin %d us unless said)\n",
        bars, events, seconds, MidiOutputOptions().spinMicroseconds);

    PrintTimerFloor();
    const int spin = MidiOutputOptions().spinMicroseconds;
    char label[64];
    std::snprintf(label, sizeof label, "no added load");
    Print(label, PlayInRealTime(show, seconds, spin));
    std::snprintf(label, sizeof label, "no added load, no spin");
    Print(label, PlayInRealTime(show, seconds, 0));

    std::atomic<bool> stop { false };
    std::vector<std::thread> burners;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
        burners.emplace_back([&] {
            volatile double x = 1.0;
            while (!stop.load(std::memory_order_relaxed)) {
                x = x * 1.0000001 + 1e-9;
            }
        });
    }
    std::snprintf(label, sizeof label, "all %u cores busy", cores);
    Print(label, PlayInRealTime(show, seconds, spin));
    stop.store(true);
    for (auto& t : burners) {
        t.join();
    }

    // Synthesizer render of the whole song to WAV, as fast as it goes.
    if (!std::filesystem::exists(MidiOutputOptions::kDefaultSoundFont)) {
        std::printf("WAV render: skipped (no SoundFont)\n");
        return 0;
    }
    const auto path = std::filesystem::temp_directory_path() / "bench_midi_render.wav";
    EngineRig::Config config;
    config.kind = output_kind::WavRender;
    config.options.wavPath = path.string();
    config.options.wavTailSeconds = 0.0;
    const double songSeconds = show.GetSong("1").GetTimeline().SecondsAt(show.GetSong("1").GetEndTick(), 480);
    const auto begin = std::chrono::steady_clock::now();
    {
        EngineRig rig(show, "1", config);
        rig.Play(0);
        rig.WaitForStop(std::chrono::minutes(10));
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf(
        "WAV render (FluidSynth, 44.1 kHz stereo): %.1f s of music in %.2f s = %.1fx real time (%.1f MB)\n",
        songSeconds, wall, songSeconds / wall, static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    std::filesystem::remove(path);
    return 0;
}
