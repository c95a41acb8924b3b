#include "FileSystemFaults.h"
#include "InstalledShow.h"

#include <kit/Exceptions.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using mivo::InstalledShow;
namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Every file below `folder`, by its path inside it, with its size.
std::set<std::pair<std::string, std::uintmax_t>> Contents(const fs::path& folder)
{
    std::set<std::pair<std::string, std::uintmax_t>> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            contents.emplace(fs::relative(entry.path(), folder).string(), entry.file_size());
        }
    }
    return contents;
}

// Starts `copies` processes that find the installed show at the same moment,
// as copies of the program started together on a first start do. True when
// every one of them found a show.
bool LocateFromProcessesAtOnce(const fs::path& data, int copies)
{
    int go[2];
    if (::pipe(go) != 0) {
        return false;
    }
    std::vector<pid_t> children;
    for (int i = 0; i < copies; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(go[1]);
            char byte = 0;
            // All wait here until the pipe closes, then start together.
            while (::read(go[0], &byte, 1) > 0) { }
            try {
                InstalledShow::Locate(data);
                ::_exit(0);
            } catch (...) {
                ::_exit(1);
            }
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    bool allFound = true;
    for (pid_t child : children) {
        int status = 0;
        allFound = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0
            && allFound;
    }
    return allFound;
}

// What was made in a folder (not below it) while it was watched.
class FolderWatch {
public:
    explicit FolderWatch(const fs::path& folder)
        : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd >= 0) {
            ::inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO);
        }
    }
    ~FolderWatch()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool Watching() const { return fd >= 0; }
    // The names made (created or renamed into the folder) since the last call.
    std::vector<std::string> Made()
    {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t length = 0;
        while ((length = ::read(fd, buffer, sizeof buffer)) > 0) {
            for (const char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) {
                    names.emplace_back(event->name);
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int fd = -1;
};

// A process of this test program's own, as another copy of the program
// running; or one that has ended, whose id is free; or one of another program.
class Process {
public:
    enum class Kind { ThisProgram, Ended, AnotherProgram };

    explicit Process(Kind kind)
    {
        // Closed once the child runs what it is to run (on exec: another program).
        int started[2] = { -1, -1 };
        if (::pipe2(started, O_CLOEXEC) != 0) {
            return;
        }
        pid = ::fork();
        if (pid == 0) {
            ::close(started[0]);
            if (kind == Kind::AnotherProgram) {
                ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
            }
            ::close(started[1]);
            if (kind == Kind::ThisProgram) {
                ::pause();
            }
            ::_exit(0);
        }
        id = pid;
        ::close(started[1]);
        char byte = 0;
        while (::read(started[0], &byte, 1) > 0) { }
        ::close(started[0]);
        if (kind == Kind::Ended) {
            End();
        }
    }
    ~Process() { End(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Id() const { return id; }

private:
    void End()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }

    pid_t pid = -1;
    pid_t id = -1;
};

// A folder as a copy killed while installing the demo show leaves it: part of
// the show, untouched for an hour, or written just now.
void LeaveUnfinishedCopy(const fs::path& folder, bool untouched)
{
    fs::create_directories(folder / "songs");
    WriteText(folder / "show.json", "{");
    WriteText(folder / "songs" / "1.mid", "MThd");
    if (untouched) {
        const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            fs::last_write_time(entry.path(), anHourAgo);
        }
        fs::last_write_time(folder, anHourAgo);
    }
}

} // namespace

// Which show is installed: "current_show.json" in the data folder, and the demo
// show installed when there is none, never over anything that exists.
class InstalledShowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        data = fs::path(dir->path().toStdString()) / "bellwyn";
        fs::create_directories(data);
    }

    void noShowInstalledInstallsTheDemoShow()
    {
        QCOMPARE(InstalledShow::ReadCurrentShowFolderName(data), std::string());
        const auto package = InstalledShow::Locate(data);
        QCOMPARE(InstalledShow::ReadCurrentShowFolderName(data), std::string("demo_show"));
        QVERIFY(fs::exists(data / "demo_show" / "show.json"));
        QCOMPARE(package.showFolder, (data / "demo_show").string());
        QVERIFY(!package.showName.empty());
    }

    // Once: one copy copies the show in and names it installed, the others
    // find it installed.
    void copiesStartedTogetherInstallTheDemoShowOnceAndWhole()
    {
        const auto source = Contents(InstalledShow::DemoShowSource());
        for (int round = 0; round < 8; ++round) {
            fs::remove_all(data);
            fs::create_directories(data);
            FolderWatch watch(data);
            QVERIFY(watch.Watching());
            QVERIFY(LocateFromProcessesAtOnce(data, 4));
            int installs = 0;
            int named = 0;
            for (const std::string& name : watch.Made()) {
                installs += name.rfind("demo_show.partial-", 0) == 0 ? 1 : 0;
                named += name == InstalledShow::kCurrentShowFileName ? 1 : 0;
            }
            QCOMPARE(installs, 1);
            QCOMPARE(named, 1);
            QCOMPARE(InstalledShow::ReadCurrentShowFolderName(data), std::string("demo_show"));
            QVERIFY(Contents(data / "demo_show") == source);
            for (const auto& entry : fs::directory_iterator(data)) {
                const std::string name = entry.path().filename().string();
                QVERIFY2(name.find(".partial") == std::string::npos, name.c_str());
            }
        }
    }

    void aCopyKilledWhileInstallingLeavesNothingInTheWay()
    {
        fs::create_directories(data / "demo_show.partial-4242-0" / "songs");
        WriteText(data / "demo_show.partial-4242-0" / "show.json", "half");
        QCOMPARE(InstalledShow::Locate(data).showFolder, (data / "demo_show").string());
        QVERIFY(Contents(data / "demo_show") == Contents(InstalledShow::DemoShowSource()));
        QVERIFY(!fs::exists(data / "demo_show.partial-4242-0"));
    }

    // What copies killed while installing left behind goes at a later start,
    // with the show installed long since, whatever the file system; but not
    // the folder of a copy that may be installing now. Under the install lock
    // no copy is; where the file system gives no locks, one is where its
    // process runs this program, or where it has written lately (a copy on
    // another machine).
    void unfinishedCopiesOfCopiesThatAreGoneGoAtALaterStart_data()
    {
        QTest::addColumn<bool>("locks");
        QTest::newRow("with locks") << true;
        QTest::newRow("without locks") << false;
    }

    void unfinishedCopiesOfCopiesThatAreGoneGoAtALaterStart()
    {
        QFETCH(bool, locks);
        if (!locks && !fs_faults::Loaded()) {
            QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
        }
        InstalledShow::Locate(data);
        const Process ended(Process::Kind::Ended);
        const Process another(Process::Kind::AnotherProgram);
        const Process running(Process::Kind::ThisProgram);
        const auto folder = [this](pid_t pid, int n) {
            return data / ("demo_show.partial-" + std::to_string(pid) + "-" + std::to_string(n));
        };
        LeaveUnfinishedCopy(folder(ended.Id(), 0), true);
        LeaveUnfinishedCopy(folder(another.Id(), 0), true);
        LeaveUnfinishedCopy(folder(running.Id(), 0), true);
        LeaveUnfinishedCopy(folder(ended.Id(), 1), false);
        LeaveUnfinishedCopy(data / "demo_show.partial-notes", true);

        if (!locks) {
            fs_faults::FailFlock(ENOLCK);
        }
        const auto healed = qScopeGuard([] {
            if (fs_faults::Loaded()) {
                fs_faults::FailFlock(0);
            }
        });
        QCOMPARE(InstalledShow::Locate(data).showFolder, (data / "demo_show").string());

        QVERIFY(!fs::exists(folder(ended.Id(), 0)));
        QVERIFY(!fs::exists(folder(another.Id(), 0)));
        QCOMPARE(fs::exists(folder(running.Id(), 0)), !locks);
        QCOMPARE(fs::exists(folder(ended.Id(), 1)), !locks);
        QVERIFY(fs::exists(data / "demo_show.partial-notes" / "show.json"));
        QVERIFY(Contents(data / "demo_show") == Contents(InstalledShow::DemoShowSource()));
    }

    void theInstalledShowFollowsTheUsersUmask()
    {
        const mode_t before = ::umask(077);
        InstalledShow::Locate(data);
        ::umask(before);
        for (const auto& entry : fs::recursive_directory_iterator(data / "demo_show")) {
            const auto others = fs::perms::group_all | fs::perms::others_all;
            QVERIFY2(
                (entry.status().permissions() & others) == fs::perms::none, entry.path().string().c_str());
        }
    }

    void anExistingDemoFolderIsNeverOverwritten()
    {
        fs::create_directories(data / "demo_show");
        WriteText(data / "demo_show" / "show.json", "mine");
        WriteText(data / "demo_show" / "notes.txt", "keep me");
        QCOMPARE(
            InstalledShow::InstallDemoShow(data, InstalledShow::DemoShowSource()), std::string("demo_show"));
        std::ifstream in(data / "demo_show" / "show.json");
        std::string text;
        in >> text;
        QCOMPARE(text, std::string("mine"));
        QVERIFY(fs::exists(data / "demo_show" / "notes.txt"));
    }

    void aFolderInTheWayWithoutAShowIsAnError()
    {
        fs::create_directories(data / "demo_show");
        QVERIFY_THROWS_EXCEPTION(
            kit::IoError, InstalledShow::InstallDemoShow(data, InstalledShow::DemoShowSource()));
        QVERIFY(!fs::exists(data / InstalledShow::kCurrentShowFileName));
    }

    void noDemoShowToInstallIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(kit::IoError, InstalledShow::InstallDemoShow(data, data / "nowhere"));
        QVERIFY(!fs::exists(data / "demo_show"));
    }

    void theNamedShowIsOpened()
    {
        fs::copy(InstalledShow::DemoShowSource(), data / "My Show", fs::copy_options::recursive);
        InstalledShow::WriteCurrentShow(data, "My Show");
        QCOMPARE(InstalledShow::Locate(data).showFolder, (data / "My Show").string());
        QVERIFY(!fs::exists(data / "demo_show"));
    }

    void onlyASingleFolderNameIsAccepted_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("parent folder") << QByteArray(R"({"folder": ".."})");
        QTest::newRow("path up and out") << QByteArray(R"({"folder": "../other"})");
        QTest::newRow("absolute path") << QByteArray(R"({"folder": "/etc"})");
        QTest::newRow("nested folder") << QByteArray(R"({"folder": "a/b"})");
        QTest::newRow("backslash") << QByteArray(R"({"folder": "a\\b"})");
        QTest::newRow("current folder") << QByteArray(R"({"folder": "."})");
        QTest::newRow("empty name") << QByteArray(R"({"folder": ""})");
        QTest::newRow("not text") << QByteArray(R"({"folder": 3})");
        QTest::newRow("no folder") << QByteArray(R"({"name": "x"})");
        QTest::newRow("not JSON") << QByteArray("folder=x");
        QTest::newRow("NUL inside") << QByteArray("{\"folder\": \"a\\u0000b\"}");
    }

    void onlyASingleFolderNameIsAccepted()
    {
        QFETCH(QByteArray, content);
        WriteText(data / InstalledShow::kCurrentShowFileName, content.toStdString());
        QVERIFY_THROWS_EXCEPTION(kit::IoError, InstalledShow::ReadCurrentShowFolderName(data));
        // A broken choice is not mended by installing the demo show over it.
        QVERIFY_THROWS_EXCEPTION(kit::IoError, InstalledShow::Locate(data));
        QVERIFY(!fs::exists(data / "demo_show"));
    }

    void writingRefusesAnythingButAFolderName()
    {
        QVERIFY_THROWS_EXCEPTION(kit::IoError, InstalledShow::WriteCurrentShow(data, "../x"));
        QVERIFY(!fs::exists(data / InstalledShow::kCurrentShowFileName));
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
    fs::path data;
};

QTEST_GUILESS_MAIN(InstalledShowTest)
#include "tst_installed_show.moc"
