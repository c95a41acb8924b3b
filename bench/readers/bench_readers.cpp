// Readers on large or repetitive input. Every case runs at growing sizes and
// Google Benchmark fits the complexity (the "BigO" line): it must be n log n or
// better. Run by hand: build/bench/readers/bench_readers

#include <benchmark/benchmark.h>

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/TL/BarsBeatsGrid.h>
#include <mivo_core/mivo_midi/MidiFileWriter.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_core/mivo_midi/ShowJsonWriter.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A folder under the system's temporary folder for one benchmark, removed after.
class Scratch {
public:
    explicit Scratch(const std::string& name)
        : path_(fs::temp_directory_path() / ("mivo_bench_" + name + "_" + std::to_string(::getpid())))
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Scratch() { fs::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// n one-beat bars with an inserted bar after every hundredth in the first half.
void BM_BarsBeatsWithInsertedBars(benchmark::State& state)
{
    const auto bars = static_cast<std::uint32_t>(state.range(0));
    const TL::Timeline timeline({}, {}, { { 0, 1, 4, 24, 8 } });
    TL::BarNaming naming;
    // Inserted bars take no number, so the counted labels stop short of n.
    for (std::uint32_t bar = 100; bar < bars / 2; bar += 100) {
        naming.insertedBars.push_back({ std::to_string(bar), std::to_string(bar) + "A" });
    }
    for (auto _ : state) {
        auto grid = TL::BuildBarsBeats(timeline, 1, bars, naming);
        benchmark::DoNotOptimize(grid.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BarsBeatsWithInsertedBars)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A changelog of n markers in one song, as saved (tick order) or listed in
// reverse; reading it checks every id against the others.
void ReadChangeLog(benchmark::State& state, bool reversed)
{
    const int events = static_cast<int>(state.range(0));
    Scratch scratch(reversed ? "changelog_reversed" : "changelog");
    const std::string path = scratch.File("Bench-1.0.logdata");
    {
        std::ofstream out(path);
        out << R"({"dataVersion": 1, "version": {"major": 1, "minor": 0}, "songs": [{"number": "1", "events": [)";
        for (int i = 0; i < events; ++i) {
            const int tick = reversed ? events - i : i;
            out << (i ? "," : "") << R"({"code": "E", "id": "MARKER)" << tick << R"(", "start": )" << tick
                << R"(, "text": "cue"})";
        }
        out << "]}]}";
    }
    for (auto _ : state) {
        CL::ChangeLog changelog(path, {});
        benchmark::DoNotOptimize(changelog.FindSongLog("1"));
    }
    state.SetComplexityN(state.range(0));
}
void BM_ChangeLogReadInTickOrder(benchmark::State& state)
{
    ReadChangeLog(state, false);
}
void BM_ChangeLogReadReversed(benchmark::State& state)
{
    ReadChangeLog(state, true);
}
BENCHMARK(BM_ChangeLogReadInTickOrder)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_ChangeLogReadReversed)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// n songs that all name one MIDI file of 30 tracks: read once, not n times.
void BM_ShowOfSongsSharingOneMidiFile(benchmark::State& state)
{
    const int songs = static_cast<int>(state.range(0));
    Scratch scratch("same_midi");
    fs::create_directories(scratch.Path() / "songs");
    mivo_midi::StandardMidiFile midi;
    for (int t = 0; t < 30; ++t) {
        mivo_midi::StandardMidiFile::Track track;
        track.name = "Track " + std::to_string(t);
        for (std::uint32_t tick = 0; tick < 200000; tick += 240) {
            track.events.push_back(mivo_midi::MidiEvent::NoteOn(tick, t % 9, 60, 80));
            track.events.push_back(mivo_midi::MidiEvent::NoteOff(tick + 200, t % 9, 60));
        }
        track.endTick = 200000;
        midi.tracks.push_back(std::move(track));
    }
    mivo_midi::MidiFileWriter::WriteFile(midi, (scratch.Path() / "songs" / "song.mid").string());
    mivo_midi::ShowInfo show;
    show.showName = "Bench";
    std::vector<mivo_midi::SongInfo> infos;
    for (int i = 1; i <= songs; ++i) {
        mivo_midi::SongInfo info;
        info.number = std::to_string(i);
        info.title = "Song " + info.number;
        info.midiFile = "song.mid";
        infos.push_back(info);
    }
    mivo_midi::ShowJsonWriter::WriteFile(show, infos, scratch.File("show.json"));
    for (auto _ : state) {
        auto data = mivo_midi::ShowDataReader::Read(scratch.Path().string());
        benchmark::DoNotOptimize(&data);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ShowOfSongsSharingOneMidiFile)
    ->RangeMultiplier(4)
    ->Range(4, 256)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
