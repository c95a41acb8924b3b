// Changelogs that are mostly what the reader keeps nothing of, each read in a
// process of its own: a 40 MB file of members the reader ignores (as a later
// version might write), 1,000,000 song entries without events and 1,000,000
// nested objects. Prints time and peak memory of each against the goals (under
// 1 s and under 100 MB each), and whether the file was read or refused. Run by
// hand: build/bench/readers/bench_changelog_ignored [megabytes of ignored members]

#include <mivo_core/CL/ChangeLog.h>

#include "MeasureInChild.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

namespace {

constexpr double kGoalSeconds = 1.0;
constexpr double kGoalMegabytes = 100.0;

const char* const kHeader = R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, )";

void WriteIgnoredMembers(const std::string& path, std::size_t bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << kHeader << R"("later": [{"a":1})";
    std::size_t written = 0;
    const std::string object = R"(,{"a":1})";
    std::string piece;
    while (piece.size() < (1u << 16)) {
        piece += object;
    }
    while (written < bytes) {
        out << piece;
        written += piece.size();
    }
    out << "]}";
}

void WriteSongs(const std::string& path, int songs)
{
    std::ofstream out(path, std::ios::binary);
    out << kHeader << R"("songs": [)";
    for (int i = 1; i <= songs; ++i) {
        out << (i > 1 ? "," : "") << R"({"number":")" << i << "\"}";
    }
    out << "]}";
}

void WriteNested(const std::string& path, int levels)
{
    std::ofstream out(path, std::ios::binary);
    out << kHeader << R"("later": )";
    for (int i = 0; i < levels; ++i) {
        out << R"({"a":)";
    }
    out << "1";
    for (int i = 0; i < levels; ++i) {
        out << "}";
    }
    out << "}";
}

void Measure(const char* what, const std::string& path)
{
    // The child says through its exit whether the file was read; a refusal is
    // what the reader should make of the last two files.
    const mivo::bench::ChildFigures f = mivo::bench::MeasureInChild([&] {
        const auto start = std::chrono::steady_clock::now();
        try {
            const CL::ChangeLog changelog(path, {});
            std::printf("  %s: read\n", what);
        } catch (const std::exception& e) {
            std::printf("  %s: refused: %s\n", what, e.what());
        }
        std::fflush(stdout);
        return mivo::bench::SecondsSince(start);
    });
    std::printf("%-22s %5.0f MB file  %6.2f s (goal < %.0f s)  peak %6.0f MB (goal < %.0f MB)  %s\n", what,
        static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0), f.seconds, kGoalSeconds,
        f.megabytes, kGoalMegabytes,
        f.seconds >= 0 && f.seconds < kGoalSeconds && f.megabytes < kGoalMegabytes ? "ok" : "MISSED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 40;
    const auto folder
        = std::filesystem::temp_directory_path() / ("mivo_bench_ignored_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Bench-1.0.logdata").string();

    WriteIgnoredMembers(path, megabytes << 20);
    Measure("ignored members", path);
    WriteSongs(path, 1000000);
    Measure("songs without events", path);
    WriteNested(path, 1000000);
    Measure("nested objects", path);

    std::filesystem::remove_all(folder);
    return 0;
}
