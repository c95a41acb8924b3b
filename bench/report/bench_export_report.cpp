// Writes the report of the edits of a large show (40 songs, 500 edits spread over
// all of them, markers and OSC cues among them) as the program does, and prints
// the median and worst time of a few exports. Goal: under 2 s. The figures are
// printed beside the goal; nothing fails on them.
//
// Run by hand: build/bench/report/bench_export_report

#include "LargeShowWriter.h"

#include <mivo_bellwyn2/Bellwyn2Interface.h>

#include <mivo_core/CL/Caesura.h>
#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/Osc.h>
#include <mivo_core/CL/Repeat.h>
#include <mivo_core/CL/Vamp.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_midi/ManualTimeSource.h>
#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/OutputKind.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "ExportManager.h"
#include "GuiStart.h"
#include "ShowManager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kGoalMs = 2000.0;
constexpr int kExports = 5;
constexpr int kEdits = 500;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Spreads the edits over every song, a few kinds each, on bars and off beats.
void AddEdits(Interface& player)
{
    CL::Editor* editor = player.GetChangeLogEditor();
    editor->UpdateNetworks({ CL::NetworkPath("Sound Desk", "desk", "10.0.0.5", 53000, false) });
    const auto songs = player.GetSongNamesBySongNumber();
    const int perSong = kEdits / static_cast<int>(songs.size());
    int added = 0;
    int songIndex = 0;
    for (const auto& [songNumber, title] : songs) {
        editor->SelectSongLogForEditing(songNumber);
        const int count = ++songIndex == static_cast<int>(songs.size()) ? kEdits - added : perSong;
        for (int i = 0; i < count; ++i, ++added) {
            const std::uint32_t bar = 1920u * static_cast<std::uint32_t>(i + 1);
            const std::string id = "B" + std::to_string(added);
            switch (i % 6) {
            case 0:
                editor->AddEvent(CL::Marker(bar, id, "Letter " + std::to_string(i)));
                break;
            case 1:
                editor->AddEvent(CL::Vamp(bar, bar + 1920u, id, i % 3));
                break;
            case 2:
                editor->AddEvent(CL::Cut(bar + 480u, bar + 1920u, id, 0));
                break;
            case 3:
                editor->AddEvent(CL::Repeat(bar, bar + 3840u, id, 2));
                break;
            case 4:
                editor->AddEvent(CL::Caesura(bar + 520u, id, 0));
                break;
            default:
                editor->AddEvent(
                    CL::Osc(bar, id, CL::OscProperties("/cue/" + std::to_string(i) + "/go", "desk")));
                break;
            }
        }
    }
    player.LoadNewChangeLog();
}

} // namespace

int main(int argc, char** argv)
{
    // The program's own start, as far as it reaches a report.
    mivo::qt::GuiStart::BeforeApplication();
    QGuiApplication app(argc, argv);
    mivo::qt::GuiStart::AfterApplication();
    const fs::path folder = fs::temp_directory_path() / ("mivo_bench_report_" + std::to_string(getpid()));
    const fs::path show = folder / "show";

    mivo_midi::MidiOutputOptions engine = mivo_midi::MidiOutputOptions::GetDefaults();
    engine.realTimePriority = false;
    mivo_midi::MidiOutputOptions::SetDefaults(engine);

    mivo::bench::LargeShowSize size;
    size.tracks = 8; // the report reads no notes
    size.changelogEvents = 0;
    mivo::bench::LargeShowWriter::Write(show.string(), size);

    BellwynPlayerOptions options;
    options.outputKind = mivo_midi::output_kind::Recorder;
    options.timeSource = std::make_shared<mivo_midi::ManualTimeSource>();
    auto player = std::make_shared<mivo::Bellwyn2Interface>(
        show.string(), (folder / "data").string(), nullptr, options);
    AddEdits(*player);
    auto showManager = std::make_shared<mivo::ShowManager>(player);
    auto info
        = std::make_shared<mivo_midi::ShowInfo>(mivo_midi::ShowDataReader::Read(show.string()).GetInfo());

    const QString target = QString::fromStdString((folder / "report.pdf").string());
    std::vector<double> times;
    for (int i = 0; i < kExports; ++i) {
        mivo::qt::ExportManager exporter(info, showManager, player, mivo::osc::OscSettings(),
            QStringLiteral("Large Show"), QUrl::fromLocalFile(target), QStringLiteral("Bell|wyn"));
        const auto start = Clock::now();
        exporter.Export();
        times.push_back(Ms(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("Report of %zu songs with %d edits: %lld bytes\n", player->GetSongNamesBySongNumber().size(),
        kEdits, static_cast<long long>(QFileInfo(target).size()));
    std::printf("Export: median %.0f ms, worst %.0f ms of %d (goal under %.0f ms: %s)\n", median,
        times.back(), kExports, kGoalMs, times.back() < kGoalMs ? "met" : "MISSED");

    player->Shutdown();
    // The player saves the show's mixer settings as it goes: the show folder is
    // removed once nothing holds the player any more.
    info.reset();
    showManager.reset();
    player.reset();
    fs::remove_all(folder);
    return 0;
}
