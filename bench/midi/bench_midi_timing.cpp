// Plays a 16-track song of the demo show's density through the recorder in real
// time and prints how late each MIDI message went out against its scheduled time
// (median, 99th percentile, worst), with the machine idle and with every core
// busy, and the CPU time of the thread that sends (the sending thread) per second
// of music. A cue on every beat (as the changelog's OSC cues are) is told to the
// output's cue callback when its tick sounds: the figure is the time of that call
// minus the time the message at the same tick went out. Then renders the song to
// WAV with the synthesizer and prints the speed against real time.
//
// Goals: idle median under 0.01 ms, 99th percentile under 0.5 ms, worst under
// 2 ms, under 1% of one core; cues within 2 ms of their tick's message (99th
// percentile).

#include "EngineRig.h"
#include "SongFixture.h"

#include <mivo_midi/SteadyTimeSource.h>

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
};

// A controller on a channel the song does not use marks each cue's tick in the
// recording, with the cue's number (low seven bits) as its value.
constexpr unsigned short kCueMarkTrack = 999;
constexpr std::uint8_t kCueMarkStatus = 0xBF;
constexpr std::uint8_t kCueMarkController = 102;

Figures PlayInRealTime(const ShowData& show, double seconds, int spinMicroseconds)
{
    EngineRig::Config config; // real time
    config.kind = output_kind::Recorder;
    config.options.spinMicroseconds = spinMicroseconds;
    config.options.recorderCapacity = 1u << 21;
    std::uint32_t lastCue = 0;
    config.afterFill = [&lastCue](MidiBuffer& buffer) {
        const unsigned int tick = buffer.GetTickIndex();
        if (tick % 480 == 0) {
            const std::uint32_t cue = ++lastCue;
            buffer.AddCue(tick, cue);
            buffer.AddMessage(tick, kCueMarkTrack, kCueMarkStatus, kCueMarkController, cue & 0x7F);
        }
    };
    // Written by the notifier thread while playing, read after.
    std::vector<std::pair<std::uint32_t, TimeSource::TimePoint>> told(8192);
    std::atomic<std::size_t> toldCount { 0 };
    auto time = std::make_shared<SteadyTimeSource>();
    config.time = time;
    config.cueSounded = [&](std::uint32_t cue) {
        const std::size_t at = toldCount.load(std::memory_order_relaxed);
        if (at < told.size()) {
            told[at] = { cue, time->Now() };
            toldCount.store(at + 1, std::memory_order_release);
        }
    };
    EngineRig rig(show, "1", config);
    const auto cpuBefore = rig.output->GetOutputThreadCpuTime();
    rig.Play(0);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto cpuAfter = rig.output->GetOutputThreadCpuTime();
    rig.output->DisarmPlayback();
    rig.output->WaitUntilIdle();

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
    Figures f;
    if (!cueMs.empty()) {
        std::sort(cueMs.begin(), cueMs.end());
        f.cues = cueMs.size();
        f.cueMedianMs = cueMs[cueMs.size() / 2];
        f.cueP99Ms = cueMs[std::min(cueMs.size() - 1, cueMs.size() * 99 / 100)];
        f.cueWorstMs = std::max(std::fabs(cueMs.front()), std::fabs(cueMs.back()));
    }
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
                "of a core\n",
        label, f.messages, f.medianMs, f.p99Ms, f.worstMs, f.cpuPercent);
    std::printf(
        "%-24s cues     %7zu  cue minus its tick's message median %.4f ms  p99 %.4f ms  worst |%.4f| ms\n",
        "", f.cues, f.cueMedianMs, f.cueP99Ms, f.cueWorstMs);
}

} // namespace

int main(int argc, char** argv)
{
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
