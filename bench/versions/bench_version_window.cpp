// The version window ("View Past Logs") over 40 large versions: the time from
// opening it to its first frame with every version listed (goal: under 1 s),
// the time its background check takes to read the files through, and the
// resident memory before it opens, while it is open and once it has closed
// (goal: given back, within 10 MB of before). The figures are printed beside
// the goals; nothing fails on them.
//
// Then a crafted version comes into a folder beside a sound one while the
// window is open, and the list is read again: 200 MiB of `[` after its
// version, once without "modified" (the header read meets it) and once with
// (the background check does). The window must answer input within 100 ms
// throughout (the longest the event loop goes without turning is printed, and
// the same with no crafted version) and the peak resident memory stay within
// 100 MB of the window over the show's own version; the file must be marked
// damaged.
//
//   bench_version_window [versions] [events per version]
//
// The files are written by a child process, so that building them costs this
// process no memory.

#include "ChangelogManagerController.h"
#include "EventLoopWait.h"
#include "GuiStart.h"
#include "HeapTrimmer.h"
#include "ManyEdits.h"
#include "ProcessStatus.h"

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_networking_http/networking/ShowPackageInfo.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

namespace fs = std::filesystem;

namespace {

using mivo::bench::ResidentMb;

constexpr double kGoalSeconds = 1.0;
constexpr double kGoalGivenBackMb = 10.0;
constexpr double kGoalAnswerMs = 100.0;
constexpr double kGoalPeakAboveMb = 100.0;
constexpr std::size_t kCraftedBytes = std::size_t { 200 } << 20;

// A version whose header is followed by 200 MiB of opening brackets, written a
// piece at a time.
bool WriteCrafted(const fs::path& path, bool withModified)
{
    std::ofstream out(path, std::ios::binary);
    out << R"({"dataVersion": 1, "version": {"major": 9, "minor": 9}, )"
        << (withModified ? R"("modified": 5, )" : "") << R"("later": )";
    const std::string piece(1 << 20, '[');
    for (std::size_t written = 0; written < kCraftedBytes; written += piece.size()) {
        out << piece;
    }
    return static_cast<bool>(out);
}

// Resets the peak resident memory the kernel keeps for this process (VmHWM).
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Writes versions 1.0 to 1.<count - 1>, one file each, in a child process.
bool WriteVersions(const fs::path& folder, int count, int events)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const fs::path first = folder / "Bench-1.0.logdata";
        mivo::bench::MakeManyEdits(events).WriteToFile(first.string());
        std::ifstream in(first, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The same edits under another version number: only the header differs.
        const std::string minor = "\"minor\": 0";
        const std::size_t at = text.find(minor);
        for (int i = 1; i < count && at != std::string::npos; ++i) {
            std::string version = text;
            version.replace(at, minor.size(), "\"minor\": " + std::to_string(i));
            std::ofstream(folder / ("Bench-1." + std::to_string(i) + ".logdata"), std::ios::binary)
                << version;
        }
        std::_Exit(at == std::string::npos ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::shared_ptr<mivo::networking::ShowPackageInfo> Package(const fs::path& folder)
{
    auto package = std::make_shared<mivo::networking::ShowPackageInfo>();
    package->id = "bench";
    package->showFolder = folder.string();
    package->keyFilePath = (folder / "show.key").string();
    return package;
}

// Closes the window as the program does: the controller goes, what it let go
// of with deleteLater() goes, and the heap is trimmed.
void Close(std::unique_ptr<mivo::qt::ChangelogManagerController>& manager)
{
    manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mivo::bench::RunLoopUntil([] { return false; }, 200);
    mivo::qt::HeapTrimmer::Trim();
}

struct Opened {
    QElapsedTimer timer; // from the controller's construction
    double filledSeconds = -1.0; // to the first frame with every version listed
    int rows = 0;
    bool checked = false; // the background check has read every file through
    double checkedSeconds = -1.0;
};

// Opens the window as the program does. The check may end before the window
// has drawn (small versions): it is watched from the controller's construction
// on, so its end is never missed.
void Open(QQmlEngine& engine, const fs::path& folder, int versions,
    std::unique_ptr<mivo::qt::ChangelogManagerController>& manager, Opened& opened)
{
    opened.filledSeconds = -1.0;
    opened.rows = 0;
    opened.checked = false;
    opened.checkedSeconds = -1.0;
    opened.timer.start();
    manager = std::make_unique<mivo::qt::ChangelogManagerController>(
        &engine, Package(folder), QStringLiteral("bellwyn"), nullptr);
    QObject::connect(manager->GetLocalScan(), &mivo::qt::LocalChangelogScan::Finished, [&opened] {
        opened.checked = true;
        opened.checkedSeconds = opened.timer.nsecsElapsed() / 1e9;
    });
    auto* window = qobject_cast<QQuickWindow*>(manager->GetQmlObject());
    bool framed = false;
    if (window != nullptr) {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (!framed && manager->GetLocalModel()->rowCount() >= versions) {
                framed = true;
                opened.filledSeconds = opened.timer.nsecsElapsed() / 1e9;
            }
        });
    }
    manager->SetVisible(true);
    manager->Show();
    mivo::bench::RunLoopUntil([&] { return framed; }, 30000);
    opened.rows = manager->GetLocalModel()->rowCount();
}

} // namespace

int main(int argc, char** argv)
{
    const int versions = argc > 1 ? std::atoi(argv[1]) : 40;
    const int events = argc > 2 ? std::atoi(argv[2]) : 170000;
    // Before any thread of Qt's exists: the child that writes is a fork.
    QTemporaryDir dir;
    const fs::path folder = fs::path(dir.path().toStdString()) / "show";
    const fs::path warmFolder = fs::path(dir.path().toStdString()) / "warm";
    fs::create_directories(folder);
    fs::create_directories(warmFolder);
    if (!WriteVersions(folder, versions, events) || !WriteVersions(warmFolder, 1, 10)) {
        std::fprintf(stderr, "the versions could not be written\n");
        return 1;
    }
    std::printf("%d versions of %.1f MB each (%d events)\n", versions,
        static_cast<double>(fs::file_size(folder / "Bench-1.0.logdata")) / (1024.0 * 1024.0), events);

    // The program's own start: its style, and the renderer it picks for this
    // machine (the software one where OpenGL is drawn by the processor).
    mivo::qt::GuiStart::BeforeApplication();
    QGuiApplication app(argc, argv);
    mivo::qt::GuiStart::AfterApplication();
    QQmlEngine engine;
    mivo::qt::GuiStart::PrepareEngine(engine);

    // Once over a small folder, so that what the QML engine keeps for any window
    // of this kind is not counted as the window's own.
    std::unique_ptr<mivo::qt::ChangelogManagerController> manager;
    Opened opened;
    Open(engine, warmFolder, 1, manager, opened);
    Close(manager);

    for (int run = 1; run <= 3; ++run) {
        const double before = ResidentMb();
        Open(engine, folder, versions, manager, opened);
        const double filledMb = ResidentMb();
        mivo::bench::RunLoopUntil([&opened] { return opened.checked; }, 120000);
        const double openMb = ResidentMb();
        Close(manager);
        const double after = ResidentMb();
        std::printf("run %d: %d versions shown after %.3f s (goal < %.1f s)%s; ", run, opened.rows,
            opened.filledSeconds, kGoalSeconds,
            opened.filledSeconds >= 0 && opened.filledSeconds < kGoalSeconds && opened.rows == versions
                ? ""
                : "  MISSED");
        if (opened.checked) {
            std::printf("read through after %.2f s\n", opened.checkedSeconds);
        } else {
            std::printf("NOT read through after %.0f s\n", opened.timer.nsecsElapsed() / 1e9);
        }
        std::printf("       resident before %.1f MB, shown %.1f MB, read through %.1f MB, closed %.1f MB: "
                    "%+.1f MB kept (goal < %.0f MB)%s\n",
            before, filledMb, openMb, after, after - before, kGoalGivenBackMb,
            after - before < kGoalGivenBackMb ? "" : "  MISSED");
        std::fflush(stdout);
    }

    // Closed while the check still reads: it stops at once.
    Open(engine, folder, versions, manager, opened);
    QElapsedTimer closing;
    closing.start();
    manager.reset();
    std::printf("closed while reading through: gone after %.3f s%s\n", closing.nsecsElapsed() / 1e9,
        opened.checked ? " (the check had ended already)" : "");
    Close(manager);

    // The crafted version beside the show's own (one small version).
    // The window open over the show's own version; the crafted version comes
    // into the folder and the list is read again (as after a download). First
    // with no crafted version, for comparison.
    for (const int variant : { 0, 1, 2 }) {
        const bool withModified = variant == 2;
        const fs::path crafted = warmFolder / "Crafted-9.9.logdata";
        Open(engine, warmFolder, 1, manager, opened);
        if (variant > 0 && !WriteCrafted(crafted, withModified)) {
            std::fprintf(stderr, "the crafted version could not be written\n");
            return 1;
        }
        mivo::bench::RunLoopUntil([] { return false; }, 200);
        const double before = ResidentMb();
        ResetPeak();
        // The longest the GUI thread goes without turning its event loop, from
        // the list's new reading until every file has been read and shown.
        QElapsedTimer sinceTick;
        double longestMs = 0.0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestMs = std::max(longestMs, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        bool checked = false;
        QObject::connect(
            manager->GetLocalScan(), &mivo::qt::LocalChangelogScan::Finished, [&checked] { checked = true; });
        tick.start(5);
        sinceTick.start();
        QElapsedTimer all;
        all.start();
        manager->RefreshLocalLogs();
        mivo::bench::RunLoopUntil([&checked] { return checked; }, 120000);
        const double seconds = all.nsecsElapsed() / 1e9;
        // The window draws the marked list.
        mivo::bench::RunLoopUntil([] { return false; }, 300);
        longestMs = std::max(longestMs, sinceTick.nsecsElapsed() / 1e6);
        tick.stop();
        const double peakAbove = mivo::bench::StatusMb("VmHWM") - before;
        bool damaged = false;
        const mivo::qt::ChangelogListModel& list = *manager->GetLocalModel();
        for (int row = 0; row < list.rowCount(); ++row) {
            const QModelIndex at = list.index(row);
            if (at.data(mivo::qt::ChangelogListModel::VersionRole).toString() == QLatin1String("9.9")) {
                damaged = at.data(mivo::qt::ChangelogListModel::DamagedRole).toBool();
            }
        }
        Close(manager);
        fs::remove(crafted);
        if (variant == 0) {
            std::printf("the show's own version alone: read after %.3f s; window answered within %.1f ms; "
                        "peak %+.1f MB\n",
                seconds, longestMs, peakAbove);
        } else {
            std::printf("200 MiB of '[' after the version, %s \"modified\": %s after %.3f s; window answered "
                        "within %.1f ms (goal < %.0f ms)%s; peak %+.1f MB above the window over the show's "
                        "own version (goal < %.0f MB)%s\n",
                withModified ? "with" : "without", damaged ? "marked damaged" : "NOT MARKED", seconds,
                longestMs, kGoalAnswerMs, longestMs < kGoalAnswerMs ? "" : "  MISSED", peakAbove,
                kGoalPeakAboveMb, peakAbove < kGoalPeakAboveMb ? "" : "  MISSED");
        }
        std::fflush(stdout);
    }
    return 0;
}
