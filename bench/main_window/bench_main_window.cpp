// Main window start: the time from constructing MusicalMainController (which
// loads the installed show) to the main window's first frame, and the resident
// memory then. Two shows: the demo show and a show of 40 songs x 30 tracks.
// Goals: under 1.5 s and under 150 MB each. A third show has one song holding
// 150,000 markers, the first song loaded: goals under 2 s and under 300 MB
// above the demo show. Each show runs in a process of its
// own, three starts each (the first pays for cold caches); the figures are
// printed beside the goals, nothing fails on them. The memory is measured again
// once every song of the show has been loaded in turn, as a rehearsal visits
// them: what a song needed only while loaded must have been let go by then.
// Resident memory is shown whole and split into anonymous memory (heaps,
// stacks) and file pages (mostly the libraries' code).
//
//   bench_main_window                 both shows
//   bench_main_window --show demo     one show, in this process
//   bench_main_window --show large
//   bench_main_window --show markers

#include "BellwynPlayerFactory.h"
#include "EventLoopWait.h"
#include "GuiStart.h"
#include "InstalledShow.h"
#include "LargeShowWriter.h"
#include "MusicalMainController.h"
#include "ProcessStatus.h"

#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_player_core/Interface.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <string>

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

namespace fs = std::filesystem;

namespace {

using mivo::bench::ResidentMb;
using mivo::bench::StatusMb;

constexpr double kGoalSeconds = 1.5;
constexpr double kGoalMb = 150.0;
constexpr int kStarts = 3;
constexpr int kManyMarkers = 150000;
constexpr double kManyMarkersGoalSeconds = 2.0;
constexpr double kManyMarkersGoalMbAboveDemo = 300.0;

// A field of /proc/self/status in MB ("VmRSS", "RssAnon", "RssFile").
// What of the resident memory is anonymous and what file pages, and what of
// the anonymous memory is the C++ heap: live blocks, and freed blocks malloc
// still holds (the rest is the QML engine's own heap, stacks and drivers).
void PrintMemory(const char* when)
{
    const struct mallinfo2 heap = mallinfo2();
    std::printf("       %s: RssAnon %.1f MB, RssFile %.1f MB; heap in use %.1f MB, freed but held %.1f MB\n",
        when, StatusMb("RssAnon"), StatusMb("RssFile"), heap.uordblks / 1048576.0 + heap.hblkhd / 1048576.0,
        heap.fordblks / 1048576.0);
}

// Loads every song of the show in turn, each until the window has drawn it;
// returns the resident memory after the last.
double VisitEverySong(mivo::qt::MusicalMainController& controller, QQuickWindow* window)
{
    const std::shared_ptr<Interface> player = controller.GetPlayer();
    if (!player || !window) {
        return 0.0;
    }
    int frames = 0;
    const QMetaObject::Connection counting
        = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; });
    // Every song show.json lists, in its order.
    const std::string showJson = controller.GetShowFolder() + "/" + mivo_midi::ShowDataReader::kShowFileName;
    std::ifstream in(showJson, std::ios::binary);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto songs = mivo_midi::ShowDataReader::ParseShowJson(json, showJson).second;
    for (const mivo_midi::SongInfo& song : songs) {
        player->LoadSong(song.number);
        // The song-loaded notification reaches the views through the event loop;
        // a frame after it shows the song.
        const int before = frames;
        mivo::bench::RunLoopUntil([&] { return frames > before + 1; }, 3000);
    }
    QObject::disconnect(counting);
    // A moment's pause after the last, as a rehearsal would make: what the
    // program does once a song change has settled is counted too.
    mivo::bench::RunLoopUntil([] { return false; }, 1500);
    std::printf(
        "       visited %zu songs, the last \"%s\"\n", songs.size(), player->GetCurrentSongNumber().c_str());
    return ResidentMb();
}

// Installs the show into the data folder the product uses and names it current.
void Install(const std::string& which, const fs::path& dataFolder)
{
    fs::create_directories(dataFolder);
    const fs::path show = dataFolder / "bench_show";
    if (which == "large" || which == "markers") {
        fs::create_directories(show);
        mivo::bench::LargeShowSize size;
        if (which == "markers") {
            size.songs = 2;
            size.changelogEvents = kManyMarkers;
        }
        mivo::bench::LargeShowWriter::Write(show.string(), size);
    } else {
        fs::copy(fs::path(MIVO_DEMO_SHOW_DIR), show, fs::copy_options::recursive);
    }
    mivo::InstalledShow::WriteCurrentShow(dataFolder, "bench_show");
}

// Seconds from the controller's construction to the window's first frame.
// `residentMb` at the first frame, `visitedMb` after every song was loaded.
double StartOnce(mivo::PlayerFactory& product, double& residentMb, double& visitedMb)
{
    QQmlApplicationEngine engine;
    mivo::qt::GuiStart::PrepareEngine(engine);
    bool framed = false;
    QElapsedTimer timer;
    double seconds = 0.0;
    // The window exists only inside the constructor: watch for it being made.
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, [&](QObject* object, const QUrl&) {
        if (auto* window = qobject_cast<QQuickWindow*>(object)) {
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
                if (!framed) {
                    framed = true;
                    seconds = timer.nsecsElapsed() / 1e9;
                }
            });
        }
    });
    timer.start();
    auto controller = std::make_unique<mivo::qt::MusicalMainController>(&engine, &product);
    if (auto* window = qobject_cast<QQuickWindow*>(controller->GetQmlObject())) {
        if (!framed) {
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
                if (!framed) {
                    framed = true;
                    seconds = timer.nsecsElapsed() / 1e9;
                }
            });
        }
    }
    // Wait inside an event loop, as the program waits in exec(): only a running
    // loop deletes what the start-up let go of with deleteLater() (items of a
    // view built again), so plain processEvents() would count them as held.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (framed || timer.elapsed() >= 30000) {
            loop.quit();
        }
    });
    poll.start(10);
    loop.exec();
    residentMb = ResidentMb();
    PrintMemory("at the first frame");
    visitedMb = VisitEverySong(*controller, qobject_cast<QQuickWindow*>(controller->GetQmlObject()));
    PrintMemory("after every song");
    controller.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The next start stands for the program started again: what this one freed
    // would have gone back to the system with its process.
    malloc_trim(0);
    return framed ? seconds : -1.0;
}

// What the graphics backend alone costs: the resident memory once an empty
// window has drawn its first frame. The window goes again before the starts:
// the program has one window, and a window kept hidden would hold its back
// buffer through every start (the driver's own state stays loaded either way).
double EmptyWindowMb()
{
    auto window = std::make_unique<QQuickWindow>();
    bool framed = false;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&framed] { framed = true; });
    window->resize(1366, 768);
    window->show();
    QElapsedTimer timer;
    timer.start();
    while (!framed && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const double mb = ResidentMb();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return mb;
}

int RunShow(const std::string& which)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    mivo::qt::BellwynPlayerFactory product;
    Install(which, fs::path(product.GetDataDirectoryPath()));
    std::printf("%-6s before the first start: resident %.1f MB\n", which.c_str(), ResidentMb());
    std::printf(
        "%-6s an empty Qt Quick window on this backend: resident %.1f MB\n", which.c_str(), EmptyWindowMb());
    for (int start = 1; start <= kStarts; ++start) {
        double mb = 0.0;
        double visitedMb = 0.0;
        const double seconds = StartOnce(product, mb, visitedMb);
        if (which == "markers") {
            // Its memory goal counts from the demo show's: the parent compares.
            std::printf(
                "%-6s start %d: first frame after %.3f s (goal < %.0f s), resident %.1f MB, after every "
                "song %.1f MB%s\n",
                which.c_str(), start, seconds, kManyMarkersGoalSeconds, mb, visitedMb,
                seconds < 0 ? "  NO FRAME" : (seconds < kManyMarkersGoalSeconds ? "" : "  OVER GOAL"));
        } else {
            std::printf(
                "%-6s start %d: first frame after %.3f s (goal < %.1f s), resident %.1f MB, after every "
                "song %.1f MB (goal < %.0f MB)%s\n",
                which.c_str(), start, seconds, kGoalSeconds, mb, visitedMb, kGoalMb,
                seconds < 0
                    ? "  NO FRAME"
                    : (seconds < kGoalSeconds && mb < kGoalMb && visitedMb < kGoalMb ? "" : "  OVER GOAL"));
        }
        std::fflush(stdout);
    }
    return 0;
}

// Runs one show's starts in a child process, its output passed on; returns
// the resident memory at the first frame of the last start, or a negative
// number when the run failed.
double RunChild(const char* which, double& lastSeconds)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(), { QStringLiteral("--show"), QString::fromLatin1(which) });
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        std::fprintf(stderr, "The %s show's run failed.\n", which);
        return -1.0;
    }
    double mb = -1.0;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        std::printf("%s\n", line.constData());
        double seconds = 0.0;
        double resident = 0.0;
        // "<show> start <n>: first frame after <s> s (...), resident <mb> MB, ..."
        const int at = line.indexOf("first frame after ");
        if (at >= 0 && std::sscanf(line.constData() + at, "first frame after %lf s", &seconds) == 1) {
            const int res = line.indexOf("resident ", at);
            if (res >= 0 && std::sscanf(line.constData() + res, "resident %lf MB", &resident) == 1) {
                mb = resident;
                lastSeconds = seconds;
            }
        }
    }
    std::fflush(stdout);
    return mb;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--show") {
        // The program's own start: its style, and the renderer it picks for this
        // machine (the software one where OpenGL is drawn by the processor).
        mivo::qt::GuiStart::BeforeApplication();
        QGuiApplication app(argc, argv);
        mivo::qt::GuiStart::AfterApplication();
        return RunShow(argv[2]);
    }
    QCoreApplication app(argc, argv);
    double seconds = 0.0;
    const double demoMb = RunChild("demo", seconds);
    const double largeMb = RunChild("large", seconds);
    double markersSeconds = -1.0;
    const double markersMb = RunChild("markers", markersSeconds);
    if (demoMb >= 0 && markersMb >= 0) {
        const double above = markersMb - demoMb;
        std::printf(
            "a song of %d markers: first frame after %.3f s (goal < %.0f s), resident %.1f MB above the "
            "demo show (goal < %.0f MB)%s\n",
            kManyMarkers, markersSeconds, kManyMarkersGoalSeconds, above, kManyMarkersGoalMbAboveDemo,
            markersSeconds >= 0 && markersSeconds < kManyMarkersGoalSeconds
                    && above < kManyMarkersGoalMbAboveDemo
                ? ""
                : "  OVER GOAL");
    }
    return demoMb >= 0 && largeMb >= 0 && markersMb >= 0 ? 0 : 1;
}
