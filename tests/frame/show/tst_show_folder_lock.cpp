// The claim of a show folder by one copy of the program (the copies in other
// processes, killed or running, are the scenario flows' business).
#include "FileSystemFaults.h"
#include "ShowFolderLock.h"

#include <kit/RunningProgram.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using mivo::ShowFolderLock;
using mivo::ShowOpenElsewhereError;

namespace {

// A copy of this program that runs (this test program, waiting), or the id of
// one that has ended.
class Copy {
public:
    explicit Copy(bool runs)
        : pid(::fork())
    {
        if (pid == 0) {
            if (runs) {
                ::pause();
            }
            ::_exit(0);
        }
        if (!runs) {
            End();
        }
    }
    ~Copy() { End(); }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    qint64 Id() const { return id; }

private:
    void End()
    {
        if (running) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            running = false;
        }
    }

    const pid_t pid;
    const qint64 id = pid;
    bool running = pid > 0;
};

} // namespace

class ShowFolderLockTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dataFolder;

    fs::path Show() const { return fs::path(dataFolder->path().toStdString()) / "demo_show"; }

    QStringList FilesOfTheDataFolder() const
    {
        return QDir(dataFolder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init()
    {
        dataFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(dataFolder->isValid());
        fs::create_directory(Show());
    }

    void cleanup() { dataFolder.reset(); }

    void theLockLiesBesideTheShowFolder()
    {
        QCOMPARE(
            ShowFolderLock::LockFileOf("/data/bellwyn/demo_show"), fs::path("/data/bellwyn/demo_show.lock"));
        QCOMPARE(
            ShowFolderLock::LockFileOf("/data/bellwyn/demo_show/"), fs::path("/data/bellwyn/demo_show.lock"));
    }

    // Held until the claim goes; meanwhile a second claim is refused, with a
    // text that names the show and the program, and changes nothing.
    void aShowIsClaimedOnceAtATime()
    {
        auto first = std::make_unique<ShowFolderLock>(
            Show(), QStringLiteral("Lantern Street"), QStringLiteral("Bell|wyn"));
        QVERIFY(fs::exists(ShowFolderLock::LockFileOf(Show())));
        const QStringList files = FilesOfTheDataFolder();
        try {
            ShowFolderLock second(Show(), QStringLiteral("Lantern Street"), QStringLiteral("Bell|wyn"));
            QFAIL("a second claim was granted");
        } catch (const ShowOpenElsewhereError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                QStringLiteral(
                    "The show \u201CLantern Street\u201D is already open in another window of Bell|wyn. "
                    "Please go on in that window: this one closes and leaves the show as it is."));
        }
        QCOMPARE(FilesOfTheDataFolder(), files);

        first.reset();
        QVERIFY(!fs::exists(ShowFolderLock::LockFileOf(Show())));
        ShowFolderLock again(Show(), QStringLiteral("Lantern Street"), QStringLiteral("Bell|wyn"));
        QVERIFY(fs::exists(ShowFolderLock::LockFileOf(Show())));
    }

    // Where the file system gives no locks, the lock file is all there is to go
    // by: a copy of another machine, or one that may run, keeps the show; one
    // shown gone by what can be read does not.
    void withoutLocksALockFileIsJudgedByWhatItShows_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("takenOver");
        const Copy ended(false);
        const QByteArray program = QByteArray::fromStdString(kit::ProgramName()) + '\n';
        const QByteArray host = QSysInfo::machineHostName().toUtf8() + '\n';
        const QByteArray machine = QSysInfo::machineUniqueId() + '\n';
        const QByteArray boot = QSysInfo::bootUniqueId() + '\n';
        const QByteArray endedId = QByteArray::number(ended.Id()) + '\n';
        const QByteArray ownId = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
        QTest::newRow("a copy of another machine")
            << endedId + program + "stage-left\n" + QByteArray(32, 'e') + '\n' + boot << false;
        QTest::newRow("a copy of an earlier boot of this machine") << ownId + program + host + machine
                + "01234567-89ab-cdef-0123-456789abcdef\n" << true;
        QTest::newRow("a copy that had this process's id") << ownId + program + host + machine + boot << true;
        QTest::newRow("a copy that is gone, its machine id garbled")
            << endedId + program + host + "garbled\n" + boot << true;
        QTest::newRow("a copy that is gone, of an older Qt (three lines)")
            << endedId + program + host << true;
    }

    void withoutLocksALockFileIsJudgedByWhatItShows()
    {
        if (!fs_faults::Loaded()) {
            QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
        }
        QFETCH(QByteArray, lines);
        QFETCH(bool, takenOver);
        const fs::path lock = ShowFolderLock::LockFileOf(Show());
        QFile file(QString::fromStdString(lock.string()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines);
        file.close();
        fs_faults::FailFlock(ENOLCK);
        const auto healed = qScopeGuard([] { fs_faults::FailFlock(0); });
        bool claimed = false;
        try {
            ShowFolderLock claim(Show(), QStringLiteral("Lantern Street"), QStringLiteral("Bell|wyn"));
            claimed = true;
        } catch (const ShowOpenElsewhereError&) {
        }
        QCOMPARE(claimed, takenOver);
    }

    // Where the file system gives no locks, a running copy's lock file whose
    // lines are cut short keeps the show, however old; so does a second claim
    // of this very process.
    void withoutLocksARunningCopyKeepsTheShowWhateverCannotBeRead()
    {
        if (!fs_faults::Loaded()) {
            QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
        }
        fs_faults::FailFlock(ENOLCK);
        const auto healed = qScopeGuard([] { fs_faults::FailFlock(0); });
        const fs::path lock = ShowFolderLock::LockFileOf(Show());
        const Copy running(true);
        QFile file(QString::fromStdString(lock.string()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(running.Id()) + '\n' + QByteArray::fromStdString(kit::ProgramName())
            + '\n' + QSysInfo::machineHostName().toUtf8() + "\n3d12");
        file.close();
        fs::last_write_time(lock, fs::file_time_type::clock::now() - std::chrono::hours(1));
        QVERIFY_THROWS_EXCEPTION(ShowOpenElsewhereError,
            ShowFolderLock(Show(), QStringLiteral("Lantern Street"), QStringLiteral("Bell|wyn")));

        QVERIFY(fs::remove(lock));
        const ShowFolderLock first(Show(), QStringLiteral("Lantern Street"), QStringLiteral("Bell|wyn"));
        QVERIFY_THROWS_EXCEPTION(ShowOpenElsewhereError,
            ShowFolderLock(Show(), QStringLiteral("Lantern Street"), QStringLiteral("Bell|wyn")));
    }

    // A crash while the lock was being written leaves it empty: once it is
    // old, nobody holds it and it is taken over.
    void anOldEmptyLockIsTakenOver()
    {
        const fs::path lock = ShowFolderLock::LockFileOf(Show());
        QFile(QString::fromStdString(lock.string())).open(QIODevice::WriteOnly);
        fs::last_write_time(lock, fs::file_time_type::clock::now() - std::chrono::hours(1));
        ShowFolderLock claim(Show(), QStringLiteral("Lantern Street"), QStringLiteral("Bell|wyn"));
        QVERIFY(fs::file_size(lock) > 0);
    }
};

QTEST_GUILESS_MAIN(ShowFolderLockTest)
#include "tst_show_folder_lock.moc"
