// The song timeline of a long song: 400 bars with 300 edits and markers (regions
// of every kind and markers on beats), built on the timeline view as at a song
// load and around an edit, then the playhead moving at 30 updates a second over
// the whole song. Goals: a build under 50 ms; no playhead update, a page turn
// included (views are made for the items coming into sight), takes a frame of
// 16 ms. The
// figures are printed beside the goals; nothing fails on them.
//
// Run by hand: build/bench/timeline/bench_timeline [edits [bars [builds]]]
// (offscreen unless QT_QPA_PLATFORM says otherwise).

#include "LargeShowWriter.h"

#include <mivo_bellwyn2/Bellwyn2Interface.h>

#include <mivo_midi/ManualTimeSource.h>
#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/OutputKind.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "BarsBeatsEventSequence.h"
#include "BarsBeatsViewController.h"
#include "EditModel.h"
#include "GuiStart.h"
#include "Permissions.h"
#include "ShowManager.h"
#include "TimelineController.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kBuildGoalMs = 50.0;
constexpr double kFrameMs = 16.0;
constexpr int kDefaultBars = 400;
constexpr int kDefaultEdits = 300;
constexpr int kDefaultBuilds = 40;
constexpr int kUpdatesPerSecond = 30;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Processor time of this thread: on a busy machine the wall clock counts the
// time other programs had the processor.
double CpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// Counts the objects given to the timeline's rows and bar area: every item and
// line the timeline builds is adopted by one of them.
class ConstructionCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
    long count = 0;
};

struct Figures {
    double median = 0;
    double p90 = 0;
    double worst = 0;
};

Figures Summarise(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return { times[times.size() / 2], times[times.size() * 9 / 10], times.back() };
}

// Deletions of views are deferred; let them happen between runs, as the event
// loop does between edits.
void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The program's own start: its style, and the renderer it picks for this
    // machine.
    mivo::qt::GuiStart::BeforeApplication();
    QGuiApplication app(argc, argv);
    mivo::qt::GuiStart::AfterApplication();
    // Other sizes, by hand: bench_timeline [edits [bars [builds]]].
    const int kEdits = argc > 1 ? std::atoi(argv[1]) : kDefaultEdits;
    const int kBars = argc > 2 ? std::atoi(argv[2]) : kDefaultBars;
    const int kBuilds = argc > 3 ? std::max(1, std::atoi(argv[3])) : kDefaultBuilds;
    const fs::path folder = fs::temp_directory_path() / ("mivo_bench_timeline_" + std::to_string(getpid()));
    const fs::path show = folder / "show";

    mivo_midi::MidiOutputOptions engineOptions = mivo_midi::MidiOutputOptions::GetDefaults();
    engineOptions.realTimePriority = false;
    mivo_midi::MidiOutputOptions::SetDefaults(engineOptions);

    mivo::bench::LargeShowSize size;
    size.songs = 1;
    size.tracks = 4;
    size.minutes = kBars * 4 / size.bpm;
    size.changelogEvents = kEdits;
    size.scoreBytes = 1024;
    mivo::bench::LargeShowWriter::Write(show.string(), size);

    BellwynPlayerOptions options;
    options.outputKind = mivo_midi::output_kind::Recorder;
    options.timeSource = std::make_shared<mivo_midi::ManualTimeSource>();
    auto player = std::make_shared<mivo::Bellwyn2Interface>(
        show.string(), (folder / "data").string(), nullptr, options);
    auto showManager = std::make_shared<mivo::ShowManager>(player);
    auto editModel = std::make_shared<mivo::qt::EditModel>(showManager, false);

    QQmlEngine engine;
    mivo::qt::GuiStart::PrepareEngine(engine);
    QQuickWindow window;
    window.resize(1280, 240);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/TimeLine.qml")));
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(component.create()));
    if (!view) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view->setParentItem(window.contentItem());
    view->setSize(QSizeF(1280, 220));
    window.show();

    ConstructionCounter counter;
    for (const char* row : { "keyMarkersBar", "tempoMarkersBar", "meterMarkersBar", "markersBar", "editsBar",
             "effectBar", "barsRegion" }) {
        view->property(row).value<QObject*>()->installEventFilter(&counter);
    }

    const mivo::qt::Permissions permissions { true, true };
    {
        mivo::qt::TimelineController timeline(
            view.get(), &engine, player, showManager, editModel, false, &permissions, false);
        const std::string song = player->GetCurrentSongNumber();

        auto start = Clock::now();
        timeline.OnSongLoaded(song);
        const double load = Ms(Clock::now() - start);
        const std::size_t items = timeline.GetRegions().size() + timeline.GetCaesuras().size()
            + timeline.GetMarkers().size() + timeline.GetKeys().size() + timeline.GetTempos().size()
            + timeline.GetMeters().size() + timeline.GetGlyphs().size();
        const std::size_t lines = timeline.GetBarsView()->GetLines().size();
        Settle();

        // Around an edit: clear, then build again from the changelog.
        std::vector<double> clears;
        std::vector<double> rebuilds;
        std::vector<double> builds;
        std::vector<double> buildsCpu;
        for (int i = 0; i < kBuilds; ++i) {
            const double cpuStart = CpuMs();
            start = Clock::now();
            timeline.ClearItems();
            const auto cleared = Clock::now();
            timeline.RebuildTimeline();
            const auto built = Clock::now();
            buildsCpu.push_back(CpuMs() - cpuStart);
            clears.push_back(Ms(cleared - start));
            rebuilds.push_back(Ms(built - cleared));
            builds.push_back(Ms(built - start));
            Settle();
        }

        // Parts of a build: the lines made again for a new grid (as after a song
        // load or a click edit), and a change of scale over all items and lines.
        std::vector<double> lineBuilds;
        std::vector<double> scaleChanges;
        for (int i = 0; i < kBuilds; ++i) {
            editModel->barsBeats = std::make_shared<mivo::qt::BarsBeatsEventSequence>(*editModel->barsBeats);
            start = Clock::now();
            timeline.GetBarsView()->Rebuild();
            lineBuilds.push_back(Ms(Clock::now() - start));
            Settle();
            start = Clock::now();
            timeline.ViewScaleChanged_(1.0, false);
            scaleChanges.push_back(Ms(Clock::now() - start));
            Settle();
        }

        // The playhead over the whole song at 30 updates a second (120 bpm at 480
        // ticks a quarter note: 960 ticks a second).
        const int ticksPerUpdate = 960 / kUpdatesPerSecond;
        const int songLength = static_cast<int>(player->GetSongLength(song));
        long scrolls = 0;
        QObject::connect(
            &timeline, &mivo::qt::TimelineController::SetViewStart_, [&scrolls](int) { ++scrolls; });
        const long before = counter.count;
        std::vector<double> updates;
        for (int tick = 0; tick <= songLength; tick += ticksPerUpdate) {
            start = Clock::now();
            timeline.SetPlayheadTick(tick);
            updates.push_back(Ms(Clock::now() - start));
            QCoreApplication::processEvents();
        }
        const long constructedWhilePlaying = counter.count - before;

        const Figures clear = Summarise(clears);
        const Figures rebuild = Summarise(rebuilds);
        const Figures build = Summarise(builds);
        const Figures buildCpu = Summarise(buildsCpu);
        const Figures update = Summarise(updates);
        const Figures lineBuild = Summarise(lineBuilds);
        const Figures scaleChange = Summarise(scaleChanges);
        std::printf("Song of %d bars: %zu items (%d edits and markers in the log), %zu bar and beat lines\n",
            kBars, items, kEdits, lines);
        std::printf("Song load (first build, %zu lines made): %.1f ms\n", lines, load);
        std::printf("Clear (items gone, lines kept on the same grid): median %.1f ms, worst %.1f ms\n",
            clear.median, clear.worst);
        std::printf("Rebuild of the items: median %.1f ms, worst %.1f ms\n", rebuild.median, rebuild.worst);
        std::printf(
            "Clear and rebuild around an edit: median %.1f ms, 90th percentile %.1f ms, worst %.1f ms of %d "
            "(processor time: median %.1f ms, 90th percentile %.1f ms, worst %.1f ms)\n",
            build.median, build.p90, build.worst, kBuilds, buildCpu.median, buildCpu.p90, buildCpu.worst);
        std::printf("Lines for a new grid: median %.1f ms, worst %.1f ms; a scale change over all items and "
                    "lines: median %.1f ms\n",
            lineBuild.median, lineBuild.worst, scaleChange.median);
        std::printf("Build goal under %.0f ms (clear and rebuild, median): %s\n", kBuildGoalMs,
            build.median < kBuildGoalMs ? "met" : "MISSED");
        std::printf("Playhead: %zu updates at %d a second, median %.3f ms, worst %.3f ms, %ld scrolls, "
                    "%ld views made (goal: every update under %.0f ms: %s)\n",
            updates.size(), kUpdatesPerSecond, update.median, update.worst, scrolls, constructedWhilePlaying,
            kFrameMs, update.worst < kFrameMs ? "met" : "MISSED");
    }
    view.reset();
    player->Shutdown();
    // The player saves the show's mixer settings as it goes: the show folder is
    // removed once nothing holds the player any more.
    editModel.reset();
    showManager.reset();
    player.reset();
    fs::remove_all(folder);
    return 0;
}
