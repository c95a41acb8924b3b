// A disk that misbehaves under the show: a read that fails (a failing disk, a
// network share that drops) is said with the system's reason, never as damage,
// and the file is left as it is for the next start; a disk that fills up says
// so.
#include "FileSystemFaults.h"
#include "ScenarioFlows.h"
#include "ScenarioProgram.h"
#include "ScenarioRig.h"
#include "SmallDisk.h"

#include "AppSettings.h"
#include "InstalledShow.h"
#include "MusicalMainController.h"
#include "OutputPathsManagerController.h"

#include <osc_settings.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

using scenario::ReadBytes;
using scenario::Rig;
using scenario::RigOptions;
using scenario::WriteBytes;
namespace fs = std::filesystem;

namespace {

const QString kReadFailed
    = QStringLiteral(" could not be read: ") + QString::fromLocal8Bit(std::strerror(EIO));

// The demo show installed in a home folder of the flow's, not yet started.
RigOptions InstalledAt(const QTemporaryDir& home)
{
    RigOptions options;
    options.home = home.path().toStdString();
    scenario::InstallShow(options);
    return options;
}

// What a start of the program over `home` says when it cannot open the show;
// empty when it opened the main window.
QString StartFailure(const fs::path& home)
{
    try {
        const scenario::Program program(home);
        return program.MainWindow() != nullptr ? QString() : QStringLiteral("no main window");
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
}

// The text of the notice of that title, answering the notices that stand
// before it in the queue as a user does; empty when none comes.
QString NoticeAfterOthers(Rig& rig, const QString& title)
{
    for (int answered = 0; answered < 8; ++answered) {
        if (const QString text = rig.MessageText(title); !text.isEmpty()) {
            return text;
        }
        QObject* shown = rig.ShownMessage();
        if (shown == nullptr || !rig.Press(shown, QStringLiteral("okayButton"))) {
            return {};
        }
        rig.Settle();
    }
    return {};
}

} // namespace

// The files the start reads to find and load the show, on a disk that fails
// to read them: the start says which file could not be read and why, never that it is
// damaged; nothing is installed over them, and once the disk reads again the
// show opens.
SCENARIO_FLOW(aShowWhoseFilesCannotBeReadIsNotCalledDamaged)
{
    if (!fs_faults::Loaded()) {
        QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
    }
    QTemporaryDir home;
    const RigOptions options = InstalledAt(home);
    const fs::path data = fs::path(options.home) / "bellwyn";
    const fs::path current = data / "current_show.json";
    const fs::path showFile = data / "demo_show" / "show.json";
    const fs::path song = data / "demo_show" / "songs" / "1.mid";
    const std::string currentBytes = ReadBytes(current);
    const std::string showBytes = ReadBytes(showFile);
    const std::string songBytes = ReadBytes(song);
    for (const fs::path& file : { current, showFile, song }) {
        const std::string name = file.filename().string();
        fs_faults::FailReadsOf(name.c_str(), 0);
        auto healed = qScopeGuard([] { fs_faults::FailReadsOf(""); });
        const QString said = StartFailure(options.home);
        healed.dismiss();
        fs_faults::FailReadsOf("");
        // The show's own files are named in quotes.
        const QString named = QString::fromStdString(file.string()) + (file == current ? "" : "\"");
        QVERIFY2(said.contains(named + kReadFailed + "."), qPrintable(said));
        QCOMPARE(ReadBytes(current), currentBytes);
        QCOMPARE(ReadBytes(showFile), showBytes);
        QCOMPARE(ReadBytes(song), songBytes);
        QCOMPARE(StartFailure(options.home), QString());
    }
}

// The output paths' device file of this machine, unreadable, cut short, not
// JSON, far too large or not in the form of ours: the window says it is not
// used and why (naming it once, in the user's words), and leaves it
// as it is; one that could not be read is not written over by a device chosen
// in that session.
SCENARIO_FLOW(anOutputPathDeviceFileThatCannotBeUsedIsSaidAndLeftAsItIs)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool readFails;
        QString said;
    };
    const std::string whole = R"({"outputpaths":[{"id":"a","hwid":"plughw:CARD=USB,DEV=0"}]})";
    const Case cases[] = {
        { "unreadable", whole, true, kReadFailed + "." },
        { "cut short", whole.substr(0, whole.size() / 2), false,
            QStringLiteral("it ends too early; the file may have been cut short") },
        { "not JSON", "outputpaths: none", false, QStringLiteral("Invalid value.") },
        { "far too large", whole + std::string(1 << 20, ' '), false,
            QStringLiteral("bytes long, more than the 1048576 bytes it may have.") },
        { "an id that is not text", R"({"outputpaths":[{"id":5,"hwid":"plughw:CARD=USB,DEV=0"}]})", false,
            QStringLiteral("cannot be used: its entry 1 does not say which output path it is for") },
    };
    for (const Case& c : cases) {
        QTemporaryDir home;
        const RigOptions options = InstalledAt(home);
        const fs::path file = fs::path(options.home) / "bellwyn" / "demo_show" / "outputpathdevices.json";
        WriteBytes(file, c.bytes);
        if (c.readFails && !fs_faults::Loaded()) {
            continue;
        }
        fs_faults::FailReadsOf(c.readFails ? "outputpathdevices.json" : "", 0);
        auto healed = qScopeGuard([] { fs_faults::FailReadsOf(""); });
        {
            Rig rig(options);
            const QString text = rig.MessageText(QStringLiteral("Output Path Devices Not Used"));
            // Named once, by the name the notice gives it.
            QVERIFY2(text.count(QString::fromStdString(file.string())) == 1, qPrintable(text));
            QVERIFY2(text.startsWith(QStringLiteral("The output paths' device file \"")), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("config file")), qPrintable(text));
            QVERIFY2(text.contains(c.said), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("left as it is")), qPrintable(text));
            if (c.readFails) {
                QVERIFY2(text.contains(QStringLiteral("will not be saved")), qPrintable(text));
                mivo::qt::OutputPathsManagerController* paths
                    = rig.Controller().GetOutputPathsManagerController();
                QVERIFY(paths != nullptr && paths->GetQmlObject() != nullptr);
                // As the path tool's OK sends it.
                QVERIFY(QMetaObject::invokeMethod(paths->GetQmlObject(), "createPathRequest",
                    Q_ARG(QString, QStringLiteral("Stage Left")),
                    Q_ARG(QString, QStringLiteral("(default)"))));
                QCOMPARE(paths->GetModel()->rowCount(), 1);
            }
        }
        healed.dismiss();
        fs_faults::FailReadsOf("");
        QVERIFY2(ReadBytes(file) == c.bytes, c.what);
    }
}

// The first start on a disk too small for the demo show: the start says the
// disk is full, and leaves no half show behind.
SCENARIO_FLOW(aFirstStartOnAFullDiskSaysNoSpaceIsLeft)
{
    std::uintmax_t showBytes = 0;
    for (const fs::directory_entry& entry :
        fs::recursive_directory_iterator(mivo::InstalledShow::DemoShowSource())) {
        showBytes += entry.is_regular_file() ? entry.file_size() : 0;
    }
    const mivo::test::SmallDisk disk(showBytes / 2);
    if (!disk.Mounted()) {
        QSKIP(disk.Why().c_str());
    }
    const QString said = StartFailure(disk.Folder());
    QVERIFY2(said.contains(QStringLiteral("The demo show could not be installed into ")), qPrintable(said));
    QVERIFY2(said.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(said));
    QVERIFY2(!said.contains(QString::fromLocal8Bit(std::strerror(EIO))), qPrintable(said));
    for (const fs::directory_entry& entry : fs::directory_iterator(disk.Folder() / "bellwyn")) {
        const std::string name = entry.path().filename().string();
        QVERIFY2(name.find("demo_show") == std::string::npos, name.c_str());
    }
}

// The user's own settings files on a disk that fails to read them: the OSC
// settings, and the general ones (volumes, devices, notices still to be
// shown). The window says which file could not be read and why, the run goes
// on at the defaults, a change that would write the file leaves it as it is,
// and once the disk reads again the next start has the team's settings.
SCENARIO_FLOW(settingsThatCannotBeReadAreSaidAndKeptForTheNextStart)
{
    if (!fs_faults::Loaded()) {
        QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
    }
    struct Case {
        const char* file;
        QString title;
        // A change in the window that writes the file.
        std::function<void(Rig&)> change;
        // The team's settings are the ones in use.
        std::function<bool(Rig&, const fs::path&)> teams;
    };
    const Case cases[] = {
        { "osc_settings.mivo", QStringLiteral("OSC Settings Not Read"),
            [](Rig& rig) {
                QCOMPARE(rig.Controller().GetOscSettings().oscEnabled, false);
                QVERIFY(rig.Trigger("oscManagerAction"));
                QVERIFY(rig.Press(QStringLiteral("managerOkButton")));
                rig.Settle();
            },
            [](Rig& rig, const fs::path& file) {
                mivo::osc::OscSettings teams;
                teams.Read(file.string());
                return teams.oscEnabled && rig.Controller().GetOscSettings() == teams;
            } },
        { "general_settings.mivo", QStringLiteral("General Settings Not Read"),
            [](Rig& rig) {
                QObject* slider = rig.Window()->findChild<QObject*>(QStringLiteral("clickVolumeSlider"));
                QVERIFY(slider != nullptr);
                // Dragged to -12.5 dB.
                slider->setProperty("value", std::exp(-12.5 / 25));
                QVERIFY(QMetaObject::invokeMethod(slider, "moved"));
                rig.Settle();
                QVERIFY(!rig.MessageTitles().contains(QStringLiteral("Click Volume Not Saved")));
            },
            [](Rig& rig, const fs::path&) {
                return rig.Controller().GetAppSettings()->GetClickVolumeLinear() == 0.25;
            } },
    };
    for (const Case& c : cases) {
        QTemporaryDir home;
        RigOptions options;
        options.home = home.path().toStdString();
        options.osc = true;
        options.generalSettings
            = "[General]\nclickVolumeLinear=0.25\n\n[Dialogs]\nShowRehearsalNotice=false\n";
        scenario::InstallShow(options);
        const fs::path file = fs::path(options.home) / "bellwyn" / c.file;
        const std::string teams = ReadBytes(file);
        QVERIFY2(!teams.empty(), c.file);

        fs_faults::FailReadsOf(c.file, 0);
        auto healed = qScopeGuard([] { fs_faults::FailReadsOf(""); });
        {
            Rig rig(options);
            const QString text = NoticeAfterOthers(rig, c.title);
            QVERIFY2(text.startsWith(QStringLiteral("The ")), qPrintable(text));
            QVERIFY2(text.contains(QString::fromStdString(file.string()) + "\"" + kReadFailed + ". "),
                qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("left as it is, to be read again at the next start")),
                qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("will not be saved")), qPrintable(text));
            c.change(rig);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        healed.dismiss();
        fs_faults::FailReadsOf("");
        QVERIFY2(ReadBytes(file) == teams, c.file);

        Rig next(options);
        next.Settle();
        QVERIFY2(!next.MessageTitles().contains(c.title), c.file);
        QVERIFY2(c.teams(next, file), c.file);
    }
}
