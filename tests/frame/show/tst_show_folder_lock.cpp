// The claim of a show folder by one copy of the program (the copies in other
// processes, killed or running, are the scenario flows' business).
#include "ShowFolderLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;
using mivo::ShowFolderLock;
using mivo::ShowOpenElsewhereError;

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
