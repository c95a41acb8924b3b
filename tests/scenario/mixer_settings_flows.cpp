// The mixer's settings as a rehearsal leaves them: written as they change, so
// that a kill keeps them, and a settings file that cannot be written, or read,
// is said in the window.
#include "FileSystemFaults.h"
#include "OtherCopy.h"
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "EditToolController.h"

#include <QQuickItem>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <filesystem>

using scenario::Rig;
using scenario::RigOptions;
namespace fs = std::filesystem;

namespace {

bool ShowsMuted(const Rig& rig, const QString& track)
{
    QQuickItem* row = rig.MixerTrack(track);
    return row != nullptr && row->property("isMuted").toBool();
}

} // namespace

SCENARIO_STAGE(muteTheBassThenPlaySwitchSongsAndSaveAnEdit)
{
    Rig rig(scenario::StageRigOptions());
    STAGE_CHECK(!ShowsMuted(rig, QStringLiteral("Bass")));
    STAGE_CHECK(rig.PressOnMixerTrack(QStringLiteral("Bass"), QStringLiteral("muteButton")));
    STAGE_CHECK(ShowsMuted(rig, QStringLiteral("Bass")));
    STAGE_CHECK(rig.Press(QStringLiteral("playButton")));
    STAGE_CHECK(rig.AdvanceSeconds(2.0));
    STAGE_CHECK(rig.Press(QStringLiteral("stopButton")));
    STAGE_CHECK(rig.ChooseSong(QStringLiteral("2")));
    rig.SelectOnTimeline(rig.TickOf(QStringLiteral("3"), 1), rig.TickOf(QStringLiteral("4"), 1));
    STAGE_CHECK(rig.Press(QStringLiteral("edit_cut")));
    STAGE_CHECK(rig.Press(rig.Tool(QStringLiteral("CutTool"))->GetQmlObject(), QStringLiteral("okButton")));
    STAGE_CHECK(rig.Press(QStringLiteral("edit_save")));
    rig.Settle();
    scenario::StageReady();
}

// A track muted, then a rehearsal goes on (play, another song, an edit saved)
// and the program is killed: the next start has the track muted still.
SCENARIO_FLOW(aMutedTrackStaysMutedAfterAKill)
{
    QTemporaryDir home;
    RigOptions options;
    options.home = home.path().toStdString();
    scenario::InstallShow(options);
    scenario::OtherCopy copy("muteTheBassThenPlaySwitchSongsAndSaveAnEdit", options.home);
    QVERIFY2(copy.WaitReady(), qPrintable(copy.Output()));
    // The mixer's promise: written about a second after the change at the latest.
    QTest::qWait(1500);
    copy.Kill();

    Rig rig(options);
    QVERIFY(rig.MixerTrack(QStringLiteral("Bass")) != nullptr);
    QVERIFY(ShowsMuted(rig, QStringLiteral("Bass")));
    QVERIFY(!ShowsMuted(rig, QStringLiteral("Piano/Conductor")));
}

// The show's mixer settings file cannot be written: the window says so, once,
// naming the file; once it can be written again the next change is saved.
SCENARIO_FLOW(mixerSettingsThatCannotBeSavedAreSaidInTheWindow)
{
    Rig rig;
    const fs::path settings = rig.ShowFolder() / "mixersettings";
    // In the file's place, a folder stands.
    fs::remove(settings);
    QVERIFY(fs::create_directories(settings / "in the way"));

    QVERIFY(rig.PressOnMixerTrack(QStringLiteral("Bass"), QStringLiteral("muteButton")));
    QTRY_VERIFY_WITH_TIMEOUT(rig.MessageTitles().contains(QStringLiteral("Mixer Settings Not Saved")), 5000);
    const QString text = rig.MessageTexts().last();
    QVERIFY2(text.contains(QString::fromStdString(settings.string())), qPrintable(text));
    QVERIFY(fs::is_directory(settings));
    // Said once, not at every change while it lasts.
    QVERIFY(rig.PressOnMixerTrack(QStringLiteral("Drum Kit"), QStringLiteral("muteButton")));
    QTest::qWait(1500);
    QCOMPARE(rig.MessageTitles().count(QStringLiteral("Mixer Settings Not Saved")), 1);

    fs::remove_all(settings);
    QVERIFY(rig.PressOnMixerTrack(QStringLiteral("Drum Kit"), QStringLiteral("muteButton")));
    QTRY_VERIFY_WITH_TIMEOUT(fs::is_regular_file(settings), 5000);
}

// The team's mixer (the bass muted) on a disk that fails to read it at a
// start: the window says so under a title of the mixer's, with the system's
// reason, and plays at the defaults; nothing of that session (a mute, the
// quit) writes over the file or sets it aside, and the next start after the
// fault has the team's mixer.
SCENARIO_FLOW(mixerSettingsThatCannotBeReadAreKeptForTheNextStart)
{
    if (!fs_faults::Loaded()) {
        QSKIP("the file system fault library is not preloaded (LD_PRELOAD)");
    }
    QTemporaryDir home;
    RigOptions options;
    options.home = home.path().toStdString();
    const fs::path settings = scenario::InstallShow(options) / "mixersettings";
    {
        Rig team(options);
        QVERIFY(team.PressOnMixerTrack(QStringLiteral("Bass"), QStringLiteral("muteButton")));
    }
    const std::string teams = scenario::ReadBytes(settings);
    QVERIFY(!teams.empty());

    fs_faults::FailReadsOf("mixersettings", 0);
    auto healed = qScopeGuard([] { fs_faults::FailReadsOf(""); });
    {
        Rig rig(options);
        // Titled for the mixer: playback itself has no problem.
        const QString text = rig.MessageText(QStringLiteral("Mixer Settings Not Read"));
        QVERIFY(!rig.MessageTitles().contains(QStringLiteral("Playback Problem")));
        QVERIFY2(text.startsWith(QStringLiteral("The mixer settings file could not be read: ")
                     + QString::fromLocal8Bit(std::strerror(EIO)) + QStringLiteral(".")),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("changes made to it will not be saved")), qPrintable(text));
        QVERIFY(rig.MixerTrack(QStringLiteral("Bass")) != nullptr);
        QVERIFY(!ShowsMuted(rig, QStringLiteral("Bass")));
        QVERIFY(rig.PressOnMixerTrack(QStringLiteral("Drum Kit"), QStringLiteral("muteButton")));
        QVERIFY(ShowsMuted(rig, QStringLiteral("Drum Kit")));
    }
    healed.dismiss();
    fs_faults::FailReadsOf("");
    QCOMPARE(scenario::ReadBytes(settings), teams);
    for (const fs::directory_entry& entry : fs::directory_iterator(settings.parent_path())) {
        const std::string name = entry.path().filename().string();
        QVERIFY2(name.rfind("mixersettings", 0) != 0 || name == "mixersettings", name.c_str());
        QVERIFY2(name.find(".tmp-") == std::string::npos, name.c_str());
    }

    Rig next(options);
    QVERIFY(ShowsMuted(next, QStringLiteral("Bass")));
    QVERIFY(!ShowsMuted(next, QStringLiteral("Drum Kit")));
    QVERIFY(next.MessageText(QStringLiteral("Mixer Settings Not Read")).isEmpty());
}
