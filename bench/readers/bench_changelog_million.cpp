// A changelog of 1,000,000 events saved and loaded again, each in a process of
// its own so that its peak memory is its own. Prints time and peak memory of
// each against the goals (under 2 s and under 300 MB each). Run by hand:
// build/bench/readers/bench_changelog_million [events]

#include "ManyEdits.h"

#include <mivo_core/CL/ChangeLog.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kGoalSeconds = 2.0;
constexpr double kGoalMegabytes = 300.0;

// Runs `work` in a child process; its time (measured by the child) and peak
// memory (as the system counts it for the child).
void Measure(const char* what, const std::function<double()>& work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const double seconds = work();
        if (::write(pipeFds[1], &seconds, sizeof seconds) != sizeof seconds) {
            std::_Exit(1);
        }
        std::_Exit(0);
    }
    ::close(pipeFds[1]);
    double seconds = -1;
    if (::read(pipeFds[0], &seconds, sizeof seconds) != sizeof seconds) {
        seconds = -1;
    }
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage {};
    ::wait4(child, &status, 0, &usage);
    const double megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // The processor time of the whole child (building the changelog too, for
    // the save) tells how busy a shared machine made the wall-clock figure.
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("%-6s %6.2f s (goal < %.0f s)  peak %6.0f MB (goal < %.0f MB)  %s  [process cpu %.2f s]\n",
        what, seconds, kGoalSeconds, megabytes, kGoalMegabytes,
        seconds >= 0 && seconds < kGoalSeconds && megabytes < kGoalMegabytes ? "ok" : "MISSED", cpu);
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
        return Since(start);
    });
    std::printf(
        "file   %6.0f MB\n", static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0));
    Measure("load", [&] {
        const auto start = std::chrono::steady_clock::now();
        const CL::ChangeLog changelog(path, {});
        const double seconds = Since(start);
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
