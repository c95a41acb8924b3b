// Loads a large show (40 songs of 4 minutes, 30 tracks each, 500 edits in the
// changelog) through the player handle the program uses, and prints:
// - the time to construct the handle (show data, changelog, streams, mixer),
//   and the part of it that reading the show data alone takes,
// - the time of LoadNewChangeLog after one edit,
// - the resident memory once the show is loaded (VmRSS).
// Goals: load under 150 ms, reload under 10 ms, under 100 MB. The figures are
// printed beside the goals; nothing fails on them.
//
// Run by hand: build/bench/show_load/bench_show_load [--keep FOLDER]
// (--keep writes the show into FOLDER and leaves it there).

#include "LargeShowWriter.h"
#include "ProcessStatus.h"

#include <mivo_bellwyn2/Bellwyn2Interface.h>

#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_midi/ManualTimeSource.h>
#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/OutputKind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using mivo::bench::ResidentMb;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kLoadGoalMs = 150.0;
constexpr double kReloadGoalMs = 10.0;
constexpr double kMemoryGoalMb = 100.0;
constexpr int kLoads = 7;
constexpr int kReloads = 25;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Resident memory of this process in MB (VmRSS of /proc/self/status).
struct Spread {
    double median = 0;
    double worst = 0;
};

Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values[values.size() / 2], values.back() };
}

const char* Verdict(double value, double goal)
{
    return value < goal ? "met" : "MISSED";
}

std::shared_ptr<mivo::Bellwyn2Interface> Load(const std::string& folder, const std::string& dataFolder)
{
    BellwynPlayerOptions options;
    // No device and no real-time clock: the load is measured, not the playback.
    options.outputKind = mivo_midi::output_kind::Recorder;
    options.timeSource = std::make_shared<mivo_midi::ManualTimeSource>();
    return std::make_shared<mivo::Bellwyn2Interface>(folder, dataFolder, nullptr, options);
}

} // namespace

int main(int argc, char** argv)
{
    fs::path folder;
    bool keep = false;
    if (argc == 3 && std::string(argv[1]) == "--keep") {
        folder = argv[2];
        keep = true;
    } else if (argc != 1) {
        std::fprintf(stderr, "Usage: bench_show_load [--keep FOLDER]\n");
        return 2;
    } else {
        folder = fs::temp_directory_path() / ("mivo_bench_show_load_" + std::to_string(getpid()));
    }
    if (fs::exists(folder / "show.json")) {
        std::fprintf(stderr, "%s already holds a show; give an empty folder.\n", folder.c_str());
        return 2;
    }
    const fs::path show = folder / "show";
    const fs::path data = folder / "data";

    mivo_midi::MidiOutputOptions engine = mivo_midi::MidiOutputOptions::GetDefaults();
    engine.realTimePriority = false;
    mivo_midi::MidiOutputOptions::SetDefaults(engine);

    const mivo::bench::LargeShowSize size;
    const auto written = Clock::now();
    const std::size_t events = mivo::bench::LargeShowWriter::Write(show.string(), size);
    std::printf("Show: %d songs of %.0f minutes, %d tracks each (%zu MIDI events), %d edits;\n"
                "written in %.0f ms to %s\n",
        size.songs, size.minutes, size.tracks, events, size.changelogEvents, Ms(Clock::now() - written),
        show.c_str());

    const double baseMb = ResidentMb();
    // The first load also pays for the file cache, the libraries' first use and
    // the first touch of its memory (as the program's start-up does): shown
    // apart, not counted in the median.
    const auto firstStart = Clock::now();
    Load(show.string(), data.string())->Shutdown();
    const double firstLoad = Ms(Clock::now() - firstStart);

    std::vector<double> loads;
    std::shared_ptr<mivo::Bellwyn2Interface> player;
    for (int i = 0; i < kLoads; ++i) {
        if (player) {
            player->Shutdown();
            player.reset();
        }
        const auto start = Clock::now();
        player = Load(show.string(), data.string());
        loads.push_back(Ms(Clock::now() - start));
    }
    const double loadedMb = ResidentMb();

    // The share of the load that reading show.json and the MIDI files takes.
    std::vector<double> reads;
    for (int i = 0; i < kLoads; ++i) {
        const auto start = Clock::now();
        const mivo_midi::ShowData data = mivo_midi::ShowDataReader::Read(show.string());
        reads.push_back(Ms(Clock::now() - start));
    }

    // One edit at a time in the loaded song, each followed by the reload that
    // makes it play (as an edit tool does).
    std::vector<double> reloads;
    CL::Editor* editor = player->GetChangeLogEditor();
    editor->SelectSongLogForEditing(player->GetCurrentSongNumber());
    for (int i = 0; i < kReloads; ++i) {
        const std::uint32_t tick = 240u + 480u * static_cast<std::uint32_t>(i);
        editor->AddEvent(CL::Marker(tick, "BENCH" + std::to_string(i), "Bench " + std::to_string(i)));
        const auto start = Clock::now();
        player->LoadNewChangeLog();
        reloads.push_back(Ms(Clock::now() - start));
    }
    player->Shutdown();
    player.reset();

    const Spread load = SpreadOf(loads);
    const Spread reload = SpreadOf(reloads);
    const Spread read = SpreadOf(reads);
    std::printf("\n%-34s %10s %10s %10s\n", "", "median", "worst", "goal");
    std::printf("%-34s %7.1f ms %7.1f ms %7.0f ms  %s\n", "Load (construct the handle)", load.median,
        load.worst, kLoadGoalMs, Verdict(load.median, kLoadGoalMs));
    std::printf("%-34s %7.1f ms %7.1f ms\n", "  of which reading the show data", read.median, read.worst);
    std::printf("%-34s %7.1f ms\n", "First load in the process", firstLoad);
    std::printf("%-34s %7.2f ms %7.2f ms %7.0f ms  %s\n", "LoadNewChangeLog after one edit", reload.median,
        reload.worst, kReloadGoalMs, Verdict(reload.median, kReloadGoalMs));
    std::printf("%-34s %7.1f MB %10s %7.0f MB  %s   (%.1f MB before loading)\n",
        "Resident memory, show loaded", loadedMb, "", kMemoryGoalMb, Verdict(loadedMb, kMemoryGoalMb),
        baseMb);

    if (!keep) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    return 0;
}
