// The program's cost while it plays: the real program (frame, product, main
// window) with the demo show, in a fresh data folder, on Qt Quick's default
// backend. Once the window has drawn its first frame and settled, it presses
// Play in the window, Play again wherever playback is held (a caesura), and Next
// and Play where a song ends, as a stage manager running the show would. Over
// 30 s it prints the process's CPU time as a share of one core (all its threads:
// GUI, render, the OpenGL driver's, the player's) and the frames the window drew.
// It also splits that CPU time between the GUI thread (where the window
// builds, walks and paints its frames), the helper threads Qt and the graphics
// driver name, and the rest: the player's and the MIDI engine's threads, which
// run whatever the window shows. Goal: under 3 % of a core. Run by hand under a
// display, without QT_QUICK_BACKEND (QSG_RHI_BACKEND=opengl keeps OpenGL even
// where it is drawn in software, for a comparison):
//   Xvfb :99 -screen 0 1920x1080x24 &  DISPLAY=:99 build/bench/playing/bench_playing_cpu [seconds]
#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "BellwynPlayerFactory.h"
#include "MivoPlayerOscCallback.h"
#include "MusicalApp.h"
#include "mivo_player_core/Interface.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

namespace {

constexpr double kGoalPercent = 3.0;
constexpr int kSettleMs = 3000;
constexpr int kCheckMs = 250;

// CPU seconds of every thread of this process so far.
double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU ticks so far of each of this process's threads, by thread id, with the
// group it counts in: the GUI thread, the threads Qt and the graphics driver
// name, or the player's and engine's threads (the program's, which go unnamed).
struct ThreadTicks {
    std::string group;
    long long ticks = 0;
};

std::map<std::string, ThreadTicks> TicksByThread()
{
    std::map<std::string, ThreadTicks> threads;
    const std::string self = std::to_string(getpid());
    std::string processName;
    std::ifstream(std::string("/proc/self/comm")) >> processName;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const std::string tid = entry.path().filename().string();
        std::string name;
        std::getline(std::ifstream(entry.path() / "comm"), name);
        std::string stat;
        std::getline(std::ifstream(entry.path() / "stat"), stat);
        // After the name in parentheses: state, then fields 4 on; utime and
        // stime are fields 14 and 15.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long long utime = 0;
        long long stime = 0;
        for (int index = 3; fields >> field; ++index) {
            if (index == 14) {
                utime = std::atoll(field.c_str());
            } else if (index == 15) {
                stime = std::atoll(field.c_str());
                break;
            }
        }
        const std::string group = tid == self ? "GUI thread"
            : name == processName             ? "player and engine threads"
                                              : "Qt's and the graphics driver's threads";
        threads[tid] = { group, utime + stime };
    }
    return threads;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Run {
    int seconds = 30;
    QQuickWindow* window = nullptr;
    Interface* player = nullptr;
    int idleChecks = 0;
    int frames = 0;
    std::string renderer = "(not known)";
    double cpuStart = 0;
    std::map<std::string, ThreadTicks> threadsStart;
    double wallStart = 0;
    int framesStart = 0;
    bool playing = false;
};

Run run;

// Which graphics API the window draws with, and for OpenGL the driver's renderer
// (llvmpipe and softpipe draw in software). Render thread.
void NoteRenderer(QQuickWindow* window)
{
    const QSGRendererInterface* info = window->rendererInterface();
    if (info == nullptr) {
        return;
    }
    if (info->graphicsApi() == QSGRendererInterface::Software) {
        run.renderer = "software";
    } else if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
        const auto* text = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
        run.renderer = std::string("OpenGL: ") + (text != nullptr ? text : "?");
    } else {
        run.renderer = "graphics API " + std::to_string(static_cast<int>(info->graphicsApi()));
    }
}

void Finish()
{
    const double cpu = CpuSeconds() - run.cpuStart;
    const double wall = WallSeconds() - run.wallStart;
    const double percent = 100.0 * cpu / wall;
    std::printf("playing the demo show for %.1f s in the main window (%s): CPU %.1f %% of a core, %d frames "
                "(%.1f per second); goal under %.0f %%: %s\n",
        wall, run.renderer.c_str(), percent, run.frames - run.framesStart,
        (run.frames - run.framesStart) / wall, kGoalPercent, percent < kGoalPercent ? "met" : "MISSED");
    // Threads that ended during the run count from zero at their start.
    std::map<std::string, double> groups;
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const auto& [tid, now] : TicksByThread()) {
        const auto before = run.threadsStart.find(tid);
        const long long ticks = now.ticks - (before != run.threadsStart.end() ? before->second.ticks : 0);
        groups[now.group] += 100.0 * ticks / ticksPerSecond / wall;
    }
    std::printf("of which:");
    for (const auto& [group, share] : groups) {
        std::printf(" %s %.1f %%;", group.c_str(), share);
    }
    std::printf("\n");
    std::printf("(held at a caesura or a song's end for about %.1f s of it, Play or Next pressed there)\n",
        run.idleChecks * kCheckMs / 1000.0);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

// Presses Play in the window as a user would, then measures.
void StartPlaying()
{
    if (!QMetaObject::invokeMethod(run.window, "play")) {
        std::fputs("the main window has no play signal\n", stderr);
        QCoreApplication::exit(1);
        return;
    }
    run.playing = true;
    // Held at a caesura or at the song's end: carry on as the stage manager would.
    auto* keepPlaying = new QTimer(qApp);
    QObject::connect(keepPlaying, &QTimer::timeout, qApp, [] {
        if (run.player == nullptr || run.player->GetIsPlaying()) {
            return;
        }
        if (run.wallStart > 0) {
            ++run.idleChecks;
        }
        // At a song's end, the next song (the last one again from its start).
        if (run.player->IsStopped()) {
            QMetaObject::invokeMethod(run.window, "stop");
            QMetaObject::invokeMethod(run.window, "nextSong");
        }
        QMetaObject::invokeMethod(run.window, "play");
    });
    keepPlaying->start(kCheckMs);
    // The first second takes the start of playback (the synthesizer, buffers).
    QTimer::singleShot(1000, qApp, [] {
        run.threadsStart = TicksByThread();
        run.cpuStart = CpuSeconds();
        run.wallStart = WallSeconds();
        run.framesStart = run.frames;
        QTimer::singleShot(run.seconds * 1000, qApp, Finish);
    });
}

// The main window exists when the show's player is made: watch it from here.
class ProbeFactory : public mivo::qt::BellwynPlayerFactory {
public:
    std::unique_ptr<Interface> createInterface(
        const QString& showFolder, std::shared_ptr<mivo::PlayerOscCallback> oscCallback) override
    {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quickWindow = qobject_cast<QQuickWindow*>(window);
            if (quickWindow != nullptr && run.window == nullptr) {
                run.window = quickWindow;
                QObject::connect(
                    quickWindow, &QQuickWindow::sceneGraphInitialized, quickWindow,
                    [quickWindow] { NoteRenderer(quickWindow); }, Qt::DirectConnection);
                QObject::connect(quickWindow, &QQuickWindow::frameSwapped, qApp, [] {
                    if (++run.frames == 1) {
                        QTimer::singleShot(kSettleMs, qApp, StartPlaying);
                    }
                });
            }
        }
        std::unique_ptr<Interface> player
            = BellwynPlayerFactory::createInterface(showFolder, std::move(oscCallback));
        run.player = player.get();
        return player;
    }
};

class ProbeApp : public mivo::qt::MusicalApp {
public:
    ProbeApp(int argc, char** argv)
        : MusicalApp(argc, argv, std::make_unique<ProbeFactory>())
    {
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        run.seconds = std::max(1, std::atoi(argv[1]));
    }
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND")) {
        std::fputs(
            "a backend is chosen in the environment: these are not the default backend's figures\n", stderr);
    }
    // A data folder of its own: the program installs the demo show into it.
    const QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    int exitCode = 0;
    {
        const ProbeApp app(argc, argv);
        exitCode = app.GetExitCode();
    }
    if (!run.playing) {
        std::fputs("the main window did not start playing\n", stderr);
        return 1;
    }
    return exitCode;
}
