// The claim of a show folder by one copy of the program (the copies in other
// processes, killed or running, are the scenario flows' business).
#include "FileSystemFaults.h"
#include "ShowFolderLock.h"

#include <kit/RunningProgram.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLockFile>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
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
    // shown gone by what can be read does not. A copy of another machine shows
    // that it runs by keeping its lock fresh, where its lock says it does (the
    // time of its claim after Qt's lines); a clone of this machine's system
    // image on another host has our machine id, but is another machine.
    void withoutLocksALockFileIsJudgedByWhatItShows_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<int>("minutesOld");
        QTest::addColumn<bool>("takenOver");
        const Copy ended(false);
        const QByteArray program = QByteArray::fromStdString(kit::ProgramName()) + '\n';
        const QByteArray host = QSysInfo::machineHostName().toUtf8() + '\n';
        const QByteArray machine = QSysInfo::machineUniqueId() + '\n';
        const QByteArray boot = QSysInfo::bootUniqueId() + '\n';
        const QByteArray endedId = QByteArray::number(ended.Id()) + '\n';
        const QByteArray ownId = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
        const QByteArray anotherMachine
            = endedId + program + "stage-left\n" + QByteArray(32, 'e') + '\n' + boot;
        const QByteArray aClone = endedId + program + "stage-left\n" + machine + boot;
        const QByteArray claimed = mivo::ClaimTimeLine(QDateTime::currentDateTimeUtc().addSecs(-3600));
        const int hours = 180;
        QTest::newRow("a copy of another machine") << anotherMachine << 0 << false;
        QTest::newRow("a copy of another machine that does not refresh its lock, hours old")
            << anotherMachine << hours << false;
        QTest::newRow("a copy of another machine, refreshed a minute ago")
            << anotherMachine + claimed << 1 << false;
        QTest::newRow("a copy of another machine, not refreshed for ten minutes")
            << anotherMachine + claimed << 10 << true;
        QTest::newRow("a copy of another machine, not refreshed for hours, its claim time garbled")
            << anotherMachine + "2024-13-45T99:00:00Z\n"
            << hours << false;
        QTest::newRow("a copy of another machine whose clock is ahead")
            << anotherMachine + claimed << -hours << false;
        QTest::newRow("a clone of this machine on another host") << aClone << 0 << false;
        QTest::newRow("a clone of this machine on another host, refreshed a minute ago")
            << aClone + claimed << 1 << false;
        QTest::newRow("a clone of this machine on another host, not refreshed for ten minutes")
            << aClone + claimed << 10 << true;
        QTest::newRow("a copy of an earlier boot of this machine") << ownId + program + host + machine
                + "01234567-89ab-cdef-0123-456789abcdef\n" << 0 << true;
        QTest::newRow("a copy that had this process's id")
            << ownId + program + host + machine + boot << 0 << true;
        QTest::newRow("a copy that is gone, its machine id garbled")
            << endedId + program + host + "garbled\n" + boot << 0 << true;
        QTest::newRow("a copy that is gone, of an older Qt (three lines)")
            << endedId + program + host << 0 << true;
    }

    void withoutLocksALockFileIsJudgedByWhatItShows()
    {
        if (!fs_faults::Loaded()) {
            QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
        }
        QFETCH(QByteArray, lines);
        QFETCH(int, minutesOld);
        QFETCH(bool, takenOver);
        const fs::path lock = ShowFolderLock::LockFileOf(Show());
        QFile file(QString::fromStdString(lock.string()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines);
        file.close();
        fs::last_write_time(lock, fs::file_time_type::clock::now() - std::chrono::minutes(minutesOld));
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

    // A copy of another machine holds the show: the notice names that computer
    // and since when the show is open there, and says what to do where that
    // copy is gone: start again once its lock counts as left, or, where it
    // does not keep its lock fresh, delete the lock file. Also where the file
    // system gives locks, and that computer's copy holds one.
    void aShowOpenOnAnotherMachineIsSaidWithItsHostAndTime()
    {
        const QByteArray lines = "4242\n" + QByteArray::fromStdString(kit::ProgramName()) + "\nstage-left\n"
            + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
        const fs::path lock = ShowFolderLock::LockFileOf(Show());
        const QString lockName = QString::fromStdString(lock.string());
        const auto textFor = [this, &lock, &lockName](const QByteArray& content, std::chrono::seconds age) {
            QFile file(lockName);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || file.write(content) != content.size()) {
                return QStringLiteral("(not written)");
            }
            file.close();
            fs::last_write_time(lock, fs::file_time_type::clock::now() - age);
            // That computer's copy holds a lock where the file system gives them.
            const int held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
            const auto let = qScopeGuard([held] { ::close(held); });
            if (!fs_faults::Loaded() && ::flock(held, LOCK_EX | LOCK_NB) != 0) {
                return QStringLiteral("(not locked)");
            }
            try {
                ShowFolderLock claim(Show(), QStringLiteral("Lantern Street"), QStringLiteral("Bell|wyn"));
            } catch (const ShowOpenElsewhereError& e) {
                return QString::fromUtf8(e.what());
            }
            return QStringLiteral("(taken over)");
        };
        // A time as the notice gives it, `seconds` from the start or from the
        // end of the claim (a minute may turn in between).
        const auto timeAt = [](const QDateTime& start, const QDateTime& end, int seconds) {
            const QLocale locale;
            return QStringList { locale.toString(start.addSecs(seconds).time(), QLocale::ShortFormat),
                locale.toString(end.addSecs(seconds).time(), QLocale::ShortFormat) };
        };
        const auto containsOne = [](const QString& text, const QString& pattern, const QStringList& times) {
            return text.contains(pattern.arg(times[0])) || text.contains(pattern.arg(times[1]));
        };
        if (fs_faults::Loaded()) {
            fs_faults::FailFlock(ENOLCK);
        }
        const auto healed = qScopeGuard([] {
            if (fs_faults::Loaded()) {
                fs_faults::FailFlock(0);
            }
        });

        // Claimed an hour ago and refreshed a minute ago: left four minutes
        // from now, unless it is refreshed again.
        QDateTime start = QDateTime::currentDateTime();
        const QString fresh
            = textFor(lines + mivo::ClaimTimeLine(start.addSecs(-3600)), std::chrono::seconds(60));
        QDateTime end = QDateTime::currentDateTime();
        QVERIFY2(containsOne(fresh,
                     QStringLiteral(
                         "The show \u201CLantern Street\u201D has been open in Bell|wyn on the computer "
                         "\u201Cstage-left\u201D since %1. Please go on there"),
                     timeAt(start, end, -3600)),
            qPrintable(fresh));
        QVERIFY2(containsOne(fresh,
                     QStringLiteral("If Bell|wyn no longer runs there (that computer stopped or lost its "
                                    "connection), start Bell|wyn here again from %1 on"),
                     timeAt(start, end, 4 * 60)),
            qPrintable(fresh));
        QVERIFY2(!fresh.contains(QStringLiteral("another window")), qPrintable(fresh));

        // A copy that does not keep its lock fresh claimed the show when it
        // last changed the lock file.
        start = QDateTime::currentDateTime();
        const QString unrefreshed = textFor(lines, std::chrono::seconds(3600));
        end = QDateTime::currentDateTime();
        QVERIFY2(containsOne(unrefreshed, QStringLiteral("\u201Cstage-left\u201D since %1."),
                     timeAt(start, end, -3600)),
            qPrintable(unrefreshed));
        QVERIFY2(unrefreshed.contains(
                     QStringLiteral("If Bell|wyn no longer runs there, delete the file \u201C%1\u201D")
                         .arg(lockName)),
            qPrintable(unrefreshed));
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

    // A claim says when it was made, after Qt's own lines, which Qt reads as
    // before.
    void aClaimSaysWhenItWasMade()
    {
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const ShowFolderLock claim(Show(), QStringLiteral("Lantern Street"), QStringLiteral("Bell|wyn"));
        QFile file(QString::fromStdString(ShowFolderLock::LockFileOf(Show()).string()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0], QByteArray::number(QCoreApplication::applicationPid()));
        const QDateTime since = QDateTime::fromString(QString::fromLatin1(lines[5]), Qt::ISODate);
        QVERIFY2(since >= before && since <= QDateTime::currentDateTimeUtc(), lines[5].constData());
        QLockFile qt(file.fileName());
        qint64 pid = 0;
        QString host;
        QString program;
        QVERIFY(qt.getLockInfo(&pid, &host, &program));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        QCOMPARE(host, QSysInfo::machineHostName());
    }
};

QTEST_GUILESS_MAIN(ShowFolderLockTest)
#include "tst_show_folder_lock.moc"
