// Launch time: from starting the program to the first frame of its main window,
// with the demo show installed in a fresh data folder each run (the copy is not
// timed). Needs a display (Xvfb will do) or QT_QPA_PLATFORM=offscreen.
//   build/bench/launch/bench_launch [runs]
//
// Where the time goes under Xvfb with the default OpenGL backend (Mesa llvmpipe),
// about 1.3 s on an idle machine: some 0.1 s to reach the first window; 0.2 s
// loading the GL driver (swrast_dri with LLVM, when Qt Quick makes its render
// loop; the synthesizer's libraries take some 0.03 s of the initial load); 0.4 s
// creating the main window's objects and loading the show; 0.5 s for the first
// frame, of which the drop shadows' and tints' off-screen passes and shaders are
// some 0.2 s. Effects that add nothing to the first picture are made after it.
// The figures swing widely with the machine's load: compare runs taken in turn.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr double kGoalSeconds = 1.5;

bool InstallDemoShow(const QString& xdgDataHome)
{
    const std::filesystem::path data = std::filesystem::path(xdgDataHome.toStdString()) / "bellwyn";
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    std::filesystem::copy(
        MIVO_DEMO_SHOW_DIR, data / "demo_show", std::filesystem::copy_options::recursive, ec);
    QFile current(QString::fromStdString((data / "current_show.json").string()));
    return !ec && current.open(QIODevice::WriteOnly) && current.write(R"({"folder": "demo_show"})") > 0;
}

// Seconds to the first frame, or a negative number when the run failed.
double OneLaunch()
{
    QTemporaryDir xdg;
    if (!InstallDemoShow(xdg.path())) {
        return -1;
    }
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), xdg.path());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    program.start(QStringLiteral(LAUNCH_PROBE), {});
    double seconds = -1;
    while (program.waitForReadyRead(60000)) {
        if (program.readAll().contains("first frame")) {
            seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            break;
        }
    }
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // One run first to warm the file cache, as a user's second start would be.
    OneLaunch();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double seconds = OneLaunch();
        if (seconds < 0) {
            std::fprintf(stderr, "run %d did not reach the first frame\n", i + 1);
            return 1;
        }
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("launch to first frame of the main window (demo show), %d runs: median %.3f s, best %.3f s, "
                "worst %.3f s; goal under %.1f s: %s\n",
        runs, median, times.front(), times.back(), kGoalSeconds, median < kGoalSeconds ? "met" : "MISSED");
    return 0;
}
