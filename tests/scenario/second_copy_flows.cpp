// Two copies of the program on one show: the second says the show is open in
// the other, opens no window on it and writes nothing into it, whenever it
// starts (also while the first is still starting); a copy that was killed (or
// left its lock file unreadable) does not keep the show from opening, nor what
// it left while installing the demo show from being cleared away, also where
// the file system gives no locks.
#include "FileSystemFaults.h"
#include "OtherCopy.h"
#include "ScenarioFlows.h"
#include "ScenarioProgram.h"
#include "ScenarioRig.h"

#include "Launcher.h"
#include "NetworkingTestShow.h"
#include "ShowFolderLock.h"
#include "WebServiceProcess.h"

#include <kit/RunningProgram.h>
#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_networking_http/networking/ShowCredentials.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using scenario::Rig;
using scenario::RigOptions;
namespace fs = std::filesystem;

namespace {

// The demo show installed in a home folder of the flow's, not yet started.
struct Installed {
    RigOptions options;
    fs::path showFolder;
};

Installed InstalledAt(const QTemporaryDir& home)
{
    Installed installed;
    installed.options.home = home.path().toStdString();
    installed.showFolder = scenario::InstallShow(installed.options);
    return installed;
}

fs::path DataFolder(const RigOptions& options)
{
    return options.home / "bellwyn";
}

// Every file below `folder` with its bytes and its time of last change; a
// show's lock file without its time, which the copy holding it keeps fresh.
std::map<std::string, std::pair<QByteArray, fs::file_time_type>> Files(const fs::path& folder)
{
    std::map<std::string, std::pair<QByteArray, fs::file_time_type>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        QFile file(QString::fromStdString(entry.path().string()));
        files[entry.path().string()]
            = { file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"),
                  fs::is_directory(entry.path().parent_path() / entry.path().stem())
                          && entry.path().extension() == ".lock"
                      ? fs::file_time_type()
                      : entry.last_write_time() };
    }
    return files;
}

// The data folder on a file system that gives no locks (NFS without its lock
// daemon) while it lives, for this process and the copies it starts; with
// `locks`, the file system as it is.
class FileSystem {
public:
    explicit FileSystem(bool locks)
        : locks(locks)
    {
        if (!locks) {
            fs_faults::FailFlock(ENOLCK);
            qputenv("MIVO_FS_FAULT_FLOCK", "ENOLCK");
        }
    }
    ~FileSystem()
    {
        if (!locks) {
            fs_faults::FailFlock(0);
            qunsetenv("MIVO_FS_FAULT_FLOCK");
        }
    }
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // With locks, and without where the fault library is preloaded.
    static std::vector<bool> Kinds()
    {
        return fs_faults::Loaded() ? std::vector<bool> { true, false } : std::vector<bool> { true };
    }

private:
    const bool locks;
};

// The id of a process that has ended: no process has it now.
qint64 IdOfAnEndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// A lock file's lines as a copy of this program on this machine writes them
// (Qt's QLockFile): process id, program, host name, machine id, boot id.
QByteArray LockLines(qint64 pid)
{
    return QByteArray::number(pid) + '\n' + QByteArray::fromStdString(kit::ProgramName()) + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
        + QSysInfo::bootUniqueId() + '\n';
}

// Writes `lines` as the file at `path`, last written `age` ago.
void LeaveFile(const fs::path& path, const QByteArray& lines, std::chrono::seconds age)
{
    QFile file(QString::fromStdString(path.string()));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(lines), lines.size());
    file.close();
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

} // namespace

SCENARIO_STAGE(keepTheShowOpen)
{
    Rig rig(scenario::StageRigOptions());
    scenario::StageReady();
}

// A copy started as a user starts it, stopped where its main window's QML is
// about to load: the launcher has checked the show's files with the web
// service and the main window has not yet been made. Once the flow lets it go
// on it must open its main window on the show.
SCENARIO_STAGE(startAndStopWhereTheMainWindowLoads)
{
    scenario::Program first(scenario::StageRigOptions().home, [](QQmlApplicationEngine& engine) {
        scenario::Program::HoldWhereTheMainWindowLoads(engine, [] { scenario::StageHeld(); });
    });
    // The show's files are checked off the GUI thread: the main window opens
    // (and is held) from the event loop.
    STAGE_CHECK(QTest::qWaitFor([&first] { return first.MainWindow() != nullptr; }, 120000));
    STAGE_CHECK(first.Message() == nullptr);
}

// A second copy started while the first is still starting (its window's QML
// loading, seconds on a slow machine) is refused as one started later is: it
// asks the web service nothing and downloads nothing, so it never replaces a
// show file the first is reading; the first then opens its window.
SCENARIO_FLOW(aSecondCopyStartedWhileTheFirstStartsIsRefusedBeforeItChecksTheShowFiles)
{
    WebServiceProcess service;
    QVERIFY2(service.StartWithToken(networking_test::kToken), service.Output().constData());
    QTemporaryDir home;
    QTemporaryDir source;
    RigOptions options;
    options.home = home.path().toStdString();
    const std::string base = service.BaseAddress();
    options.show = scenario::DemoShowWith(source.path().toStdString(),
        [&base](mivo_midi::ShowInfo& info, auto&) { info.webServiceBase = base; });
    const fs::path showFolder = scenario::InstallShow(options);
    mivo::networking::ShowCredentials::WriteToken(showFolder.string(), networking_test::kToken);
    auto requests = [&service] { return service.Output().count("GET "); };

    scenario::OtherCopy first("startAndStopWhereTheMainWindowLoads", options.home);
    QVERIFY2(first.WaitReady(), qPrintable(first.Output()));
    // The first copy has asked the web service for the show's file list.
    QTRY_VERIFY2(requests() > 0, qPrintable(first.Output()));
    const int checkedByTheFirst = requests();
    const auto before = Files(DataFolder(options));

    {
        scenario::Program second(options.home);
        QVERIFY(second.MainWindow() == nullptr);
        QVERIFY(second.Launcher().GetShowDownloader() == nullptr);
        QObject* message = second.Message();
        QVERIFY(message != nullptr);
        QCOMPARE(message->property("title").toString(), QStringLiteral("Show Already Open"));
        QTest::qWait(500); // what the service printed has arrived
        QCOMPARE(requests(), checkedByTheFirst);
        QVERIFY(scenario::Program::EndsAfter(
            [message] { scenario::PressIn(message, QStringLiteral("okayButton")); }));
    }
    QVERIFY(Files(DataFolder(options)) == before);
    QVERIFY2(first.Quit(), qPrintable(first.Output()));
}

// The show is open in one copy (for longer than a lock file counts as fresh);
// a second copy started as a user starts it says so, opens no main window,
// ends once the message is closed and has written nothing.
SCENARIO_FLOW(aSecondCopyOnTheSameShowSaysSoAndWritesNothing)
{
    QTemporaryDir home;
    const Installed show = InstalledAt(home);
    const RigOptions& options = show.options;
    scenario::OtherCopy first("keepTheShowOpen", options.home);
    QVERIFY2(first.WaitReady(), qPrintable(first.Output()));
    // Claimed for hours: past the age at which a lock file no longer counts as fresh.
    const fs::path lock = mivo::ShowFolderLock::LockFileOf(show.showFolder);
    if (fs::exists(lock)) {
        fs::last_write_time(lock, fs::last_write_time(lock) - std::chrono::hours(3));
    }
    const auto before = Files(DataFolder(options));

    {
        scenario::Program second(options.home);
        QVERIFY(second.MainWindow() == nullptr);
        QObject* message = second.Message();
        QVERIFY(message != nullptr);
        QCOMPARE(message->property("title").toString(), QStringLiteral("Show Already Open"));
        const QString text = message->property("text").toString();
        QVERIFY2(text.contains(QStringLiteral("already open in another window")), qPrintable(text));
        QVERIFY(scenario::Program::EndsAfter(
            [message] { scenario::PressIn(message, QStringLiteral("okayButton")); }));
    }
    QVERIFY(Files(DataFolder(options)) == before);
    QVERIFY2(first.Quit(), qPrintable(first.Output()));
}

// The main window itself refuses a show that another copy has open, before
// it writes anything there.
SCENARIO_FLOW(theMainWindowRefusesAShowOpenInAnotherCopy)
{
    QTemporaryDir home;
    const RigOptions options = InstalledAt(home).options;
    scenario::OtherCopy first("keepTheShowOpen", options.home);
    QVERIFY2(first.WaitReady(), qPrintable(first.Output()));
    const auto before = Files(DataFolder(options));
    bool refused = false;
    try {
        Rig second(options);
    } catch (const mivo::ShowOpenElsewhereError&) {
        refused = true;
    }
    QVERIFY(refused);
    QVERIFY(Files(DataFolder(options)) == before);
    QVERIFY2(first.Quit(), qPrintable(first.Output()));
}

// A copy killed with the show open leaves its lock behind: the next start
// takes it over and opens the show.
SCENARIO_FLOW(aShowLeftLockedByAKilledCopyOpens)
{
    QTemporaryDir home;
    const Installed show = InstalledAt(home);
    const RigOptions& options = show.options;
    const fs::path lock = mivo::ShowFolderLock::LockFileOf(show.showFolder);
    {
        scenario::OtherCopy first("keepTheShowOpen", options.home);
        QVERIFY2(first.WaitReady(), qPrintable(first.Output()));
        first.Kill();
    }
    QVERIFY(fs::exists(lock));

    scenario::Program again(options.home);
    QVERIFY(again.MainWindow() != nullptr);
    QVERIFY(again.Message() == nullptr);
}

// The data folder on a file system that gives no locks (NFS without its lock
// daemon): a running copy still keeps the show to itself, and once it is
// killed the next start opens the show.
SCENARIO_FLOW(aShowLeftLockedByAKilledCopyOpensWhereTheFileSystemGivesNoLocks)
{
    if (!fs_faults::Loaded()) {
        QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
    }
    const FileSystem withoutLocks(false);
    QTemporaryDir home;
    const Installed show = InstalledAt(home);
    const RigOptions& options = show.options;
    {
        scenario::OtherCopy first("keepTheShowOpen", options.home);
        QVERIFY2(first.WaitReady(), qPrintable(first.Output()));
        {
            scenario::Program second(options.home);
            QVERIFY(second.MainWindow() == nullptr);
            QVERIFY(second.Message() != nullptr);
            QCOMPARE(second.Message()->property("title").toString(), QStringLiteral("Show Already Open"));
        }
        first.Kill();
    }
    QVERIFY(fs::exists(mivo::ShowFolderLock::LockFileOf(show.showFolder)));

    scenario::Program again(options.home);
    QVERIFY(again.MainWindow() != nullptr);
    QVERIFY(again.Message() == nullptr);
    QVERIFY(fs_faults::FlocksRefused() > 0);
}

// A crash while the lock file was being written leaves it empty or half
// written, without the process that wrote it: a restart a few seconds later
// opens the show, as after any other crash.
SCENARIO_FLOW(aLockFileLeftUnreadableByACrashDoesNotKeepTheShowShut)
{
    for (const QByteArray& left : { QByteArray(), QByteArray("garbage\0\xff", 9) }) {
        QTemporaryDir home;
        const Installed show = InstalledAt(home);
        const fs::path lock = mivo::ShowFolderLock::LockFileOf(show.showFolder);
        QFile file(QString::fromStdString(lock.string()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(left);
        file.close();
        fs::last_write_time(lock, fs::file_time_type::clock::now() - std::chrono::seconds(5));

        scenario::Program again(show.options.home);
        QVERIFY2(again.MainWindow() != nullptr, left.toHex().constData());
        QVERIFY(again.Message() == nullptr);
    }
}

// A lock file left by a copy that is gone, whatever the lock file says, does
// not keep the show shut, also where the file system gives no locks and the
// lock file is all there is to go by: its process id given to another program
// since, the file left empty or cut short by a crash while it was written
// (once it is older than a claim in the making), Qt's removal lock left behind
// by a copy killed while it took a lock over.
SCENARIO_FLOW(aLockLeftByACopyThatIsGoneDoesNotKeepTheShowShut)
{
    QProcess anotherProgram;
    anotherProgram.start(QStringLiteral("sleep"), { QStringLiteral("600") });
    QVERIFY(anotherProgram.waitForStarted());
    const auto stopped = qScopeGuard([&anotherProgram] {
        anotherProgram.kill();
        anotherProgram.waitForFinished();
    });
    const qint64 ended = IdOfAnEndedProcess();
    const QByteArray program = QByteArray::fromStdString(kit::ProgramName());
    const std::chrono::seconds now(0);
    const std::chrono::seconds aMinuteAgo(60);
    struct Left {
        const char* what;
        QByteArray lock;
        std::chrono::seconds lockAge;
        std::optional<QByteArray> removalLock;
        std::chrono::seconds removalLockAge;
    };
    const Left cases[] = {
        { "its process id given to another program", LockLines(anotherProgram.processId()), now, {}, now },
        { "empty", QByteArray(), aMinuteAgo, {}, now },
        { "cut short after its process id", QByteArray::number(ended) + '\n' + program, aMinuteAgo, {}, now },
        { "a removal lock left empty", LockLines(ended), now, QByteArray(), aMinuteAgo },
        { "a removal lock of a copy that is gone", LockLines(ended), now, LockLines(ended), now },
    };
    for (const bool locks : FileSystem::Kinds()) {
        for (const Left& left : cases) {
            const QByteArray what = left.what + QByteArray(locks ? ", with locks" : ", without locks");
            QTemporaryDir home;
            const Installed show = InstalledAt(home);
            const fs::path lock = mivo::ShowFolderLock::LockFileOf(show.showFolder);
            const fs::path removalLock = lock.string() + ".rmlock";
            LeaveFile(lock, left.lock, left.lockAge);
            if (left.removalLock) {
                LeaveFile(removalLock, *left.removalLock, left.removalLockAge);
            }
            const FileSystem fileSystem(locks);
            const unsigned long refusedBefore = fs_faults::Loaded() ? fs_faults::FlocksRefused() : 0;

            scenario::Program again(show.options.home);
            QVERIFY2(again.MainWindow() != nullptr, what.constData());
            QVERIFY2(again.Message() == nullptr, what.constData());
            QVERIFY2(!fs::exists(removalLock), what.constData());
            QVERIFY2(locks || fs_faults::FlocksRefused() > refusedBefore, what.constData());
        }
    }
}

// A lock file that a running copy may hold keeps the show shut, whatever cannot
// be read in it: its boot id garbled or cut off beside the process id of a
// running copy of the program (however old the file), or a lock file still
// empty while a copy writes it, where the file system gives no locks.
SCENARIO_FLOW(aLockARunningCopyMayHoldKeepsTheShowShutWhateverCannotBeRead)
{
    const auto saysTheShowIsOpen = [](const fs::path& home, const QByteArray& what) {
        scenario::Program second(home);
        QVERIFY2(second.MainWindow() == nullptr, what.constData());
        QObject* message = second.Message();
        QVERIFY2(message != nullptr, what.constData());
        QCOMPARE(message->property("title").toString(), QStringLiteral("Show Already Open"));
        QVERIFY(scenario::Program::EndsAfter(
            [message] { scenario::PressIn(message, QStringLiteral("okayButton")); }));
    };
    for (const bool locks : FileSystem::Kinds()) {
        const QByteArray kind(locks ? ", with locks" : ", without locks");
        QTemporaryDir home;
        const Installed show = InstalledAt(home);
        const FileSystem fileSystem(locks);
        const fs::path lock = mivo::ShowFolderLock::LockFileOf(show.showFolder);
        scenario::OtherCopy first("keepTheShowOpen", show.options.home);
        QVERIFY2(first.WaitReady(), qPrintable(first.Output()));
        QFile written(QString::fromStdString(lock.string()));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = written.readAll().split('\n');
        written.close();
        // Qt's lines, the time of the claim, and the empty rest after the last newline.
        QVERIFY2(lines.size() == 7 && lines[1] == QByteArray::fromStdString(kit::ProgramName()),
            lines.join('|').constData());
        const QByteArray firstLines = lines.mid(0, 4).join('\n') + '\n';
        const std::chrono::hours hoursAgo(3);
        LeaveFile(lock, firstLines + "not a boot id\n", hoursAgo);
        saysTheShowIsOpen(show.options.home, "its boot id garbled" + kind);
        LeaveFile(lock, firstLines + lines[4].left(7), hoursAgo);
        saysTheShowIsOpen(show.options.home, "its boot id cut off" + kind);
        QVERIFY2(first.Quit(), qPrintable(first.Output()));
    }
    if (fs_faults::Loaded()) {
        QTemporaryDir home;
        const Installed show = InstalledAt(home);
        const FileSystem withoutLocks(false);
        LeaveFile(mivo::ShowFolderLock::LockFileOf(show.showFolder), QByteArray(), std::chrono::seconds(0));
        saysTheShowIsOpen(show.options.home, "a lock file in the making, without locks");
    }
}

// The data folder on a network file system without locks, shared with
// another computer: the copy there keeps the show shut for as long as it keeps
// its lock fresh, also where that computer runs a clone of this machine's
// system image (our machine id, a host name of its own); the notice names that
// computer and since when the show is open there, and when to start again if
// that copy is gone. Once its lock has not been refreshed for ten minutes (that
// computer crashed), the show opens here.
SCENARIO_FLOW(aCopyOnAnotherComputerKeepsTheShowShutWhileItKeepsItsLockFresh)
{
    if (!fs_faults::Loaded()) {
        QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
    }
    const QByteArray anotherMachine(32, 'e');
    struct Lock {
        const char* what;
        QByteArray machine;
        std::chrono::minutes sinceRefreshed;
        bool opens;
    };
    const Lock cases[] = {
        { "a clone of this machine, just claimed", QSysInfo::machineUniqueId(), std::chrono::minutes(0),
            false },
        { "another machine, refreshed a minute ago", anotherMachine, std::chrono::minutes(1), false },
        { "a clone of this machine, not refreshed for ten minutes", QSysInfo::machineUniqueId(),
            std::chrono::minutes(10), true },
        { "another machine, not refreshed for ten minutes", anotherMachine, std::chrono::minutes(10), true },
    };
    const FileSystem withoutLocks(false);
    for (const Lock& left : cases) {
        QTemporaryDir home;
        const Installed show = InstalledAt(home);
        const fs::path lock = mivo::ShowFolderLock::LockFileOf(show.showFolder);
        const QDateTime claimed = QDateTime::currentDateTime().addSecs(-2 * 3600);
        LeaveFile(lock,
            QByteArray::number(IdOfAnEndedProcess()) + '\n' + QByteArray::fromStdString(kit::ProgramName())
                + "\nstage-left\n" + left.machine + '\n' + QSysInfo::bootUniqueId() + '\n'
                + mivo::ClaimTimeLine(claimed),
            left.sinceRefreshed);
        const auto before = Files(DataFolder(show.options));
        const auto refreshed = fs::last_write_time(lock);

        scenario::Program second(show.options.home);
        if (left.opens) {
            QVERIFY2(second.MainWindow() != nullptr, left.what);
            QVERIFY2(second.Message() == nullptr, left.what);
            QFile taken(QString::fromStdString(lock.string()));
            QVERIFY(taken.open(QIODevice::ReadOnly));
            QVERIFY2(
                taken.readLine() == QByteArray::number(QCoreApplication::applicationPid()) + '\n', left.what);
            continue;
        }
        QVERIFY2(second.MainWindow() == nullptr, left.what);
        QObject* message = second.Message();
        QVERIFY2(message != nullptr, left.what);
        QCOMPARE(message->property("title").toString(), QStringLiteral("Show Already Open"));
        const QString text = message->property("text").toString();
        const QString since = QLocale().toString(claimed.time(), QLocale::ShortFormat);
        QVERIFY2(text.contains(QStringLiteral("on the computer \u201Cstage-left\u201D since %1.").arg(since)),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(" here again from ")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("another window")), qPrintable(text));
        QVERIFY(scenario::Program::EndsAfter(
            [message] { scenario::PressIn(message, QStringLiteral("okayButton")); }));
        QVERIFY2(Files(DataFolder(show.options)) == before, left.what);
        QVERIFY2(fs::last_write_time(lock) == refreshed, left.what);
    }
}

// A copy killed while it installed the demo show on a first start left its
// unfinished copy of the show ("demo_show.partial-<process id>-<n>", megabytes)
// beside the installed show: a later start clears it away, also where the file
// system gives no locks.
SCENARIO_FLOW(whatACopyKilledWhileInstallingLeftIsClearedAwayAtALaterStart)
{
    for (const bool locks : FileSystem::Kinds()) {
        QTemporaryDir home;
        const Installed show = InstalledAt(home);
        const fs::path unfinished
            = DataFolder(show.options) / ("demo_show.partial-" + std::to_string(IdOfAnEndedProcess()) + "-0");
        fs::copy(show.showFolder, unfinished, fs::copy_options::recursive);
        const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(unfinished)) {
            fs::last_write_time(entry.path(), anHourAgo);
        }
        fs::last_write_time(unfinished, anHourAgo);
        const FileSystem fileSystem(locks);

        scenario::Program again(show.options.home);
        QVERIFY(again.MainWindow() != nullptr);
        QVERIFY2(!fs::exists(unfinished), locks ? "with locks" : "without locks");
    }
}
