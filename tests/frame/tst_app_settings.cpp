/*
 * Checks that AppSettings keeps the general settings in an INI-style file under the data home.
 * Each test starts with no settings file, opens an AppSettings on SettingsPath(), then compares
 * its getters with what the test wrote or expects. Some values reach the file at once and others
 * on Save(). A second Open() on the same path must read them back, so read-back checks always go
 * through a fresh instance. WriteFile and ReadFile bypass AppSettings to plant or inspect the raw
 * text, and one test uses the preloaded fs_faults library to make reads of the file fail.
 */
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include "AppSettings.h"
#include "FileSystemFaults.h"

using mivo::AppSettings;

// Qt Test runs the private slots in declaration order, calling init() before each test function,
// so every test begins without a settings file.
class AppSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Without the temporary folder every path below would be meaningless, so the whole run
        // stops here.
        QVERIFY(dataHome.isValid());
        // Set before the first Open(), so anything during the run that resolves the data location
        // through XDG_DATA_HOME lands in the temporary folder.
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    }

    // Deleting a file that is not there is a harmless no-op, so this also works for the first test
    // and keeps tests independent of their order.
    void init() { QFile::remove(SettingsPath()); }

    void withoutAFileEveryValueIsItsDefault()
    {
        auto settings = Open();
        // A missing file is not a read problem: ReadProblem() stays empty.
        QVERIFY(settings->ReadProblem().isEmpty());
        QCOMPARE(settings->GetDefaultVolume(), 1.0);
        QCOMPARE(settings->GetClickVolumeLinear(), 1.0);
        QCOMPARE(settings->GetDefaultOutputDeviceString(), QString());
        // Load() returns true with no file, because a missing file means all defaults rather than
        // a failure.
        QVERIFY(settings->Load());
        QCOMPARE(settings->GetDefaultVolume(), 1.0);
        QCOMPARE(settings->GetClickVolumeLinear(), 1.0);
        QCOMPARE(settings->GetDefaultOutputDeviceString(), QString());
        // A dialog with nothing stored counts as shown.
        QVERIFY(settings->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));
        // Neither Open() nor Load() may create the file just by reading.
        QVERIFY(!QFile::exists(SettingsPath()));
    }

    void savedValuesReachTheFileAtOnceAndReadBack()
    {
        auto settings = Open();
        settings->SetDefaultVolume(0.5);
        settings->SetClickVolumeLinear(0.25);
        settings->SetDefaultOutputDeviceString(QStringLiteral("hw:1,0"));
        QVERIFY(settings->Save());

        // Still open: the file must already hold the values.
        const QString text = ReadFile();
        // QVERIFY2 prints the whole file text on failure, so a wrong key or number format shows in
        // the log.
        QVERIFY2(text.contains(QStringLiteral("defaultVolume=0.5")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("clickVolumeLinear=0.25")), qPrintable(text));

        // The first instance is still alive, so this one can only see the values through the file.
        auto again = Open();
        QVERIFY(again->Load());
        QCOMPARE(again->GetDefaultVolume(), 0.5);
        QCOMPARE(again->GetClickVolumeLinear(), 0.25);
        QCOMPARE(again->GetDefaultOutputDeviceString(), QStringLiteral("hw:1,0"));
    }

    void midiSourceWrittenElsewhereSurvivesLoadAndSave()
    {
        // The file is planted by hand with a key this test never sets, so the later
        // GetCurrentMidiSourceName check shows that Save() after an unrelated change kept it.
        WriteFile("[General]\ncurrentMidiSourceName=Keyboard In\ndefaultVolume=0.75\n");
        auto settings = Open();
        QVERIFY(settings->Load());
        settings->SetClickVolumeLinear(0.5);
        QVERIFY(settings->Save());

        auto again = Open();
        QVERIFY(again->Load());
        QCOMPARE(again->GetCurrentMidiSourceName(), QStringLiteral("Keyboard In"));
        QCOMPARE(again->GetDefaultVolume(), 0.75);
        QCOMPARE(again->GetClickVolumeLinear(), 0.5);
    }

    // Each row writes the same text to both volume keys. Zero and values above 1.0 are kept as
    // read, while text that is not a finite number, empty text included, falls back to the default
    // 1.0.
    void storedVolumeText_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("number") << QByteArray("0.3") << 0.3;
        QTest::newRow("explicit silence is kept") << QByteArray("0") << 0.0;
        QTest::newRow("above unity") << QByteArray("1.5") << 1.5;
        QTest::newRow("not a number") << QByteArray("loud") << 1.0;
        QTest::newRow("empty") << QByteArray("") << 1.0;
        QTest::newRow("nan") << QByteArray("nan") << 1.0;
        QTest::newRow("infinite") << QByteArray("inf") << 1.0;
    }

    void storedVolumeText()
    {
        QFETCH(QByteArray, stored);
        QFETCH(double, expected);
        // For the "number" row the file becomes
        // "[General]\ndefaultVolume=0.3\nclickVolumeLinear=0.3\n".
        WriteFile("[General]\ndefaultVolume=" + stored + "\nclickVolumeLinear=" + stored + "\n");
        auto settings = Open();
        QVERIFY(settings->Load());
        // QCOMPARE on doubles is a fuzzy compare, so 0.3 parsed from text matches the literal.
        QCOMPARE(settings->GetDefaultVolume(), expected);
        QCOMPARE(settings->GetClickVolumeLinear(), expected);
    }

    // Rows for how a [Dialogs] value is read: false in either case and 0 hide the dialog, "no" and
    // "true" leave it shown, a comma list is judged by its first item, and a missing key means
    // shown.
    void dialogsGroup_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("shown");
        QTest::newRow("false") << QByteArray("Notice=false") << false;
        QTest::newRow("FALSE") << QByteArray("Notice=FALSE") << false;
        QTest::newRow("0") << QByteArray("Notice=0") << false;
        QTest::newRow("no") << QByteArray("Notice=no") << true;
        QTest::newRow("true") << QByteArray("Notice=true") << true;
        // QSettings reads an unquoted comma in an INI value as a list separator, so this value
        // arrives as two items.
        QTest::newRow("first of a list") << QByteArray("Notice=false, true") << false;
        QTest::newRow("missing") << QByteArray("Other=false") << true;
    }

    void dialogsGroup()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, shown);
        WriteFile("[Dialogs]\n" + line + "\n");
        auto settings = Open();
        // No Load() is called: the value planted before Open() is already seen by GetShowDialog.
        QCOMPARE(settings->GetShowDialog(QStringLiteral("Notice")), shown);
    }

    void dismissedNoticeStaysDismissedAfterARestart()
    {
        {
            auto settings = Open();
            settings->SetShowDialog(QStringLiteral("ShowRehearsalNotice"), false);
            QVERIFY(!settings->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));
            // Hiding one dialog leaves every other dialog key at its shown default.
            QVERIFY(settings->GetShowDialog(QStringLiteral("ClickToolNotification")));
            // Written at once, in the form other runs read.
            QVERIFY2(ReadFile().contains(QStringLiteral("[Dialogs]\nShowRehearsalNotice=false")),
                qPrintable(ReadFile()));
        }
        auto settings = Open();
        QVERIFY(!settings->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));
        settings->SetShowDialog(QStringLiteral("ShowRehearsalNotice"), true);
        // This instance is opened while the previous one still lives, so the true set just above
        // must already be in the file.
        auto again = Open();
        QVERIFY(again->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));
    }

    // A disk that fails to read the file (the fault library, preloaded), from
    // its first byte or past a part that reads: what QSettings would have read
    // up to there is no file to go by. The run has the defaults and keeps its
    // changes to itself; the file stays as it is for the next run.
    void aFileTheDiskFailsToReadIsLeftForTheNextRun_data()
    {
        // The number of bytes that read before failures begin: 0 fails from the first byte, 30
        // lets part of the file through.
        QTest::addColumn<long long>("readable");
        QTest::newRow("no byte reads") << 0LL;
        QTest::newRow("a part reads") << 30LL;
    }

    void aFileTheDiskFailsToReadIsLeftForTheNextRun()
    {
        // Without LD_PRELOAD the reads cannot be made to fail, so the test is skipped rather than
        // passed.
        if (!fs_faults::Loaded()) {
            QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
        }
        QFETCH(long long, readable);
        const QByteArray teams
            = "[General]\ndefaultVolume=0.5\nclickVolumeLinear=0.25\n"
              "currentMidiSourceName=Keyboard In\n\n[Dialogs]\nShowRehearsalNotice=false\n";
        WriteFile(teams);
        // Arms read failures for this file name with the row's count; FailReadsOf("") clears them
        // again.
        fs_faults::FailReadsOf("general_settings.mivo", readable);
        // The guard clears the failures if a QVERIFY returns early, so later tests read the file
        // normally.
        auto healed = qScopeGuard([] { fs_faults::FailReadsOf(""); });
        {
            const std::shared_ptr<AppSettings> settings = AppSettings::Open(SettingsPath());
            const QString problem = settings->ReadProblem();
            // The message must carry the path and strerror(EIO), so the injected failure has to
            // surface as EIO.
            QVERIFY2(problem.startsWith(QStringLiteral("The general settings file \"") + SettingsPath()
                         + QStringLiteral("\" could not be read: ")
                         + QString::fromLocal8Bit(std::strerror(EIO)) + QStringLiteral(". ")),
                qPrintable(problem));
            QVERIFY2(problem.contains(QStringLiteral("left as it is")), qPrintable(problem));
            QVERIFY2(problem.contains(QStringLiteral("will not be saved")), qPrintable(problem));
            QCOMPARE(settings->GetFileName(), SettingsPath());
            // Load() reports failure while the file cannot be read, and every getter stays at its
            // default although the file holds other values.
            QVERIFY(!settings->Load());
            QCOMPARE(settings->GetDefaultVolume(), 1.0);
            QCOMPARE(settings->GetClickVolumeLinear(), 1.0);
            QCOMPARE(settings->GetCurrentMidiSourceName(), QString());
            QVERIFY(settings->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));
            // Changes hold for the run, and reach no file.
            settings->SetClickVolumeLinear(0.125);
            // Save() reports success, but the byte-for-byte check after the block proves the file
            // was not touched.
            QVERIFY(settings->Save());
            QVERIFY(!settings->Load());
            QCOMPARE(settings->GetClickVolumeLinear(), 0.125);
            settings->SetShowDialog(QStringLiteral("ShowRehearsalNotice"), false);
            QVERIFY(!settings->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));
        }
        // The guard is dismissed and the failures are cleared by hand, so the read below runs
        // without them.
        healed.dismiss();
        fs_faults::FailReadsOf("");
        // The file must equal the planted text exactly, so nothing was written during the failing
        // run.
        QCOMPARE(ReadFile().toUtf8(), teams);
        const std::shared_ptr<AppSettings> next = AppSettings::Open(SettingsPath());
        // With reads working again the same file gives no problem and yields every planted value,
        // the hidden dialog included.
        QVERIFY(next->ReadProblem().isEmpty());
        QVERIFY(next->Load());
        QCOMPARE(next->GetDefaultVolume(), 0.5);
        QCOMPARE(next->GetClickVolumeLinear(), 0.25);
        QCOMPARE(next->GetCurrentMidiSourceName(), QStringLiteral("Keyboard In"));
        QVERIFY(!next->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));
    }

private:
    QString SettingsPath() const
    {
        // The bellwyn folder inside the temporary data home; WriteFile creates the folder when
        // needed.
        return dataHome.filePath(QStringLiteral("bellwyn/general_settings.mivo"));
    }

    // Each call makes a separate instance that lives as long as the returned shared_ptr.
    std::shared_ptr<AppSettings> Open() const { return AppSettings::Open(SettingsPath()); }

    void WriteFile(const QByteArray& text) const
    {
        // mkpath is a no-op when the folder exists and creates it before the first planted file.
        QDir().mkpath(dataHome.filePath(QStringLiteral("bellwyn")));
        QFile file(SettingsPath());
        // A failing QVERIFY in a void helper returns only from the helper, though the test is
        // still marked failed.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QString ReadFile() const
    {
        QFile file(SettingsPath());
        // A missing file reads as an empty string, so the contains() checks fail with a readable
        // message.
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll());
    }

    // One temporary folder for the whole test case, removed when the fixture is destroyed.
    QTemporaryDir dataHome;
};

QTEST_MAIN(AppSettingsTest)
#include "tst_app_settings.moc"
