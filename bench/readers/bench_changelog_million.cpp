// A changelog of 1,000,000 events saved and loaded again, each in a process of
// its own so that its peak memory is its own. Prints time and peak memory of
// each against the goals (under 1 s and under 300 MB each).
//
// Beside the load, in the same run: RapidJSON's own SAX pass over the same file
// (read through RapidJSON's file stream, with the parse flags the load uses),
// building nothing. A shared machine slows both alike, so the ratio of the load
// to that pass says what the load adds to reading the bytes at all; goal: at
// most 3 times. The load and the pass alternate, several rounds. A third
// figure says what the machine takes to provide the memory the load keeps
// (its peak, written once): on a machine where that is slow (a busy virtual
// machine), it bounds the load from below whatever the reader does.
//
// Run by hand: build/bench/readers/bench_changelog_million [events [rounds [keep]]]

#include "ManyEdits.h"
#include "MeasureInChild.h"

#include <mivo_core/CL/ChangeLog.h>

#include <rapidjson/filereadstream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr double kGoalSeconds = 1.0;
constexpr double kGoalMegabytes = 300.0;
constexpr double kGoalRatio = 3.0;

void Print(const char* what, const mivo::bench::ChildFigures& f, double goalSeconds)
{
    // The processor time of the whole child (building the changelog too, for
    // the save) tells how busy a shared machine made the wall-clock figure.
    std::printf("%-6s %6.2f s (goal < %.0f s)  peak %6.0f MB (goal < %.0f MB)  %s  [process cpu %.2f s]\n",
        what, f.seconds, goalSeconds, f.megabytes, kGoalMegabytes,
        f.seconds >= 0 && f.seconds < goalSeconds && f.megabytes < kGoalMegabytes ? "ok" : "MISSED",
        f.cpuSeconds);
    std::fflush(stdout);
}

// The parse alone: every token read and dropped.
double RawPass(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return -1;
    }
    static char buffer[1 << 16];
    rapidjson::FileReadStream in(file, buffer, sizeof buffer);
    rapidjson::BaseReaderHandler<> nothing;
    rapidjson::Reader reader;
    const bool parsed = !reader
                             .Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag
                                 | rapidjson::kParseNumbersAsStringsFlag>(in, nothing)
                             .IsError();
    std::fclose(file);
    const double seconds = mivo::bench::SecondsSince(start);
    return parsed ? seconds : -1;
}

// What the machine takes to hand a process `megabytes` of fresh memory: every
// page written once, as the load's own allocations write theirs.
double TouchFreshMemory(double megabytes)
{
    const auto bytes = static_cast<std::size_t>(megabytes * 1024 * 1024);
    const auto start = std::chrono::steady_clock::now();
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return -1;
    }
    auto* pages = static_cast<volatile char*>(memory);
    for (std::size_t at = 0; at < bytes; at += 4096) {
        pages[at] = 1;
    }
    const double seconds = mivo::bench::SecondsSince(start);
    ::munmap(memory, bytes);
    return seconds;
}

double Load(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    const CL::ChangeLog changelog(path, {});
    const double seconds = mivo::bench::SecondsSince(start);
    if (changelog.GetSongLogs().size() != 40) {
        std::fprintf(stderr, "the changelog read back is not the one saved\n");
        return -1;
    }
    return seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int events = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const auto folder
        = std::filesystem::temp_directory_path() / ("mivo_bench_million_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Bench-1.0.logdata").string();
    std::printf("changelog of %d events\n", events);
    // The save's process holds the changelog in memory, as the program does.
    Print("save", mivo::bench::MeasureInChild([&] {
        const CL::ChangeLog changelog = mivo::bench::MakeManyEdits(events);
        const auto start = std::chrono::steady_clock::now();
        changelog.WriteToFile(path);
        return mivo::bench::SecondsSince(start);
    }),
        kGoalSeconds);
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    std::printf("file   %6.0f MB, %.0f bytes an event\n", bytes / (1024.0 * 1024.0), bytes / events);

    std::vector<double> loads;
    std::vector<double> ratios;
    bool failed = false;
    for (int round = 1; round <= rounds; ++round) {
        const mivo::bench::ChildFigures raw = mivo::bench::MeasureInChild([&] { return RawPass(path); });
        const mivo::bench::ChildFigures load = mivo::bench::MeasureInChild([&] { return Load(path); });
        std::printf("round %d:\n", round);
        Print("load", load, kGoalSeconds);
        std::printf("raw    %6.2f s  RapidJSON's SAX pass over the same file, building nothing  [process cpu "
                    "%.2f s]\n",
            raw.seconds, raw.cpuSeconds);
        const mivo::bench::ChildFigures fresh
            = mivo::bench::MeasureInChild([&] { return TouchFreshMemory(load.megabytes); });
        std::printf("memory %6.2f s  %.0f MB of fresh memory (the load's peak) written once, nothing else\n",
            fresh.seconds, load.megabytes);
        if (raw.seconds <= 0 || load.seconds < 0) {
            std::printf("ratio  - (a pass failed)\n");
            failed = true;
            continue;
        }
        const double ratio = load.seconds / raw.seconds;
        std::printf("ratio  %6.2f load / raw pass (goal <= %.0f)  %s;  %.0f ns an event loaded\n", ratio,
            kGoalRatio, ratio <= kGoalRatio ? "ok" : "MISSED", load.seconds * 1e9 / events);
        std::fflush(stdout);
        loads.push_back(load.seconds);
        ratios.push_back(ratio);
    }
    if (!loads.empty()) {
        const double load = Median(loads);
        const double ratio = Median(ratios);
        std::printf("median of %zu rounds: load %.2f s (goal < %.0f s) %s, ratio %.2f (goal <= %.0f) %s\n",
            loads.size(), load, kGoalSeconds, load < kGoalSeconds ? "ok" : "MISSED", ratio, kGoalRatio,
            ratio <= kGoalRatio ? "ok" : "MISSED");
    }
    if (argc > 3) {
        std::printf("file kept: %s\n", path.c_str());
        return failed ? 1 : 0;
    }
    std::filesystem::remove_all(folder);
    return failed ? 1 : 0;
}
