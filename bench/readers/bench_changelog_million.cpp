// A changelog of 1,000,000 events saved and loaded again, each in a process of
// its own so that its peak memory is its own. Prints time and peak memory of
// each against the goals (under 2 s and under 300 MB each). Run by hand:
// build/bench/readers/bench_changelog_million [events]

#include "ManyEdits.h"
#include "MeasureInChild.h"

#include <mivo_core/CL/ChangeLog.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

namespace {

constexpr double kGoalSeconds = 2.0;
constexpr double kGoalMegabytes = 300.0;

void Measure(const char* what, const std::function<double()>& work)
{
    const mivo::bench::ChildFigures f = mivo::bench::MeasureInChild(work);
    // The processor time of the whole child (building the changelog too, for
    // the save) tells how busy a shared machine made the wall-clock figure.
    std::printf("%-6s %6.2f s (goal < %.0f s)  peak %6.0f MB (goal < %.0f MB)  %s  [process cpu %.2f s]\n",
        what, f.seconds, kGoalSeconds, f.megabytes, kGoalMegabytes,
        f.seconds >= 0 && f.seconds < kGoalSeconds && f.megabytes < kGoalMegabytes ? "ok" : "MISSED",
        f.cpuSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    const int events = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const auto folder
        = std::filesystem::temp_directory_path() / ("mivo_bench_million_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Bench-1.0.logdata").string();
    std::printf("changelog of %d events\n", events);
    // The save's process holds the changelog in memory, as the program does.
    Measure("save", [&] {
        const CL::ChangeLog changelog = mivo::bench::MakeManyEdits(events);
        const auto start = std::chrono::steady_clock::now();
        changelog.WriteToFile(path);
        return mivo::bench::SecondsSince(start);
    });
    std::printf(
        "file   %6.0f MB\n", static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0));
    Measure("load", [&] {
        const auto start = std::chrono::steady_clock::now();
        const CL::ChangeLog changelog(path, {});
        const double seconds = mivo::bench::SecondsSince(start);
        if (changelog.GetSongLogs().size() != 40) {
            std::fprintf(stderr, "the changelog read back is not the one saved\n");
        }
        return seconds;
    });
    if (argc > 2) {
        std::printf("file kept: %s\n", path.c_str());
        return 0;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
