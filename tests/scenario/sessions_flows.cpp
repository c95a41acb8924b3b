// A rehearsal team's work across sessions: the program quit and started
// again, killed in the middle, started on files an earlier run left damaged.
#include "OtherCopy.h"
#include "ScenarioFlows.h"
#include "ScenarioProgram.h"
#include "ScenarioRig.h"

#include "EditToolController.h"
#include "MusicalMainController.h"

#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using scenario::Rig;
using scenario::RigOptions;
namespace fs = std::filesystem;

namespace {

// The demo show installed in a home folder of the flow's, not yet started.
RigOptions InstalledAt(const QTemporaryDir& home)
{
    RigOptions options;
    options.home = home.path().toStdString();
    scenario::InstallShow(options);
    return options;
}

// Cuts bar 3 of the song shown with the cut tool.
bool CutBarThree(Rig& rig)
{
    rig.SelectOnTimeline(rig.TickOf("3", 1), rig.TickOf("4", 1));
    if (!rig.Press(QStringLiteral("edit_cut")) || rig.Tool(QStringLiteral("CutTool")) == nullptr) {
        return false;
    }
    const bool cut
        = rig.Press(rig.Tool(QStringLiteral("CutTool"))->GetQmlObject(), QStringLiteral("okButton"));
    rig.Settle();
    return cut;
}

} // namespace

SCENARIO_STAGE(cutBarThreeAndSave)
{
    Rig rig(scenario::StageRigOptions());
    STAGE_CHECK(CutBarThree(rig));
    STAGE_CHECK(rig.Press(QStringLiteral("edit_save")));
    rig.Settle();
    STAGE_CHECK(!rig.Controller().HasUnsavedEdits());
    scenario::StageReady();
}

// A cut saved, then the program killed: the next start shows it.
SCENARIO_FLOW(aSavedCutOutlivesAKill)
{
    QTemporaryDir home;
    const RigOptions options = InstalledAt(home);
    scenario::OtherCopy copy("cutBarThreeAndSave", options.home);
    QVERIFY2(copy.WaitReady(), qPrintable(copy.Output()));
    copy.Kill();

    Rig rig(options);
    bool cutShown = false;
    const QStringList in = rig.ListColumn("eventListModel", "inbeat");
    const QStringList out = rig.ListColumn("eventListModel", "out");
    const QStringList kinds = rig.ListColumn("eventListModel", "type");
    for (qsizetype row = 0; row < in.size(); ++row) {
        cutShown = cutShown || (in[row] == QLatin1String("3") && out.value(row) == QLatin1String("4"));
    }
    QVERIFY2(cutShown, qPrintable(in.join(u',') + u' ' + out.join(u',') + u' ' + kinds.join(u',')));
    QVERIFY(!rig.Controller().HasUnsavedEdits());
}

// A track muted, then the program quit and started again: still muted.
SCENARIO_FLOW(aMutedTrackStaysMutedAfterAQuit)
{
    QTemporaryDir home;
    Rig rig(InstalledAt(home));
    QVERIFY(rig.MixerTrack(QStringLiteral("Bass")) != nullptr);
    QVERIFY(!rig.MixerTrack(QStringLiteral("Bass"))->property("isMuted").toBool());
    QVERIFY(rig.PressOnMixerTrack(QStringLiteral("Bass"), QStringLiteral("muteButton")));
    QVERIFY(rig.MixerTrack(QStringLiteral("Bass"))->property("isMuted").toBool());

    rig.Restart();
    QVERIFY(rig.MixerTrack(QStringLiteral("Bass")) != nullptr);
    QVERIFY(rig.MixerTrack(QStringLiteral("Bass"))->property("isMuted").toBool());
}

// Mixer settings an earlier run left cut short: the mixer starts from the
// show's own settings, the window says what was wrong with the file (under a
// title of the mixer's), and the damaged file is kept aside. Damaged again before the next start, the second
// one is kept too, beside the first.
SCENARIO_FLOW(cutShortMixerSettingsAreKeptAsideAndTheMixerStartsFresh)
{
    QTemporaryDir home;
    RigOptions options;
    options.home = home.path().toStdString();
    const fs::path show = scenario::InstallShow(options);
    {
        Rig rig(options);
        QVERIFY(rig.PressOnMixerTrack(QStringLiteral("Bass"), QStringLiteral("muteButton")));
    }
    const fs::path settings = show / "mixersettings";
    QVERIFY(fs::file_size(settings) > 40);
    fs::resize_file(settings, 40);

    auto keptAside = [&show] {
        std::map<std::string, std::uintmax_t> sizes;
        for (const fs::directory_entry& entry : fs::directory_iterator(show)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("mixersettings.", 0) == 0 && entry.path().extension() == ".bad") {
                sizes[name] = entry.file_size();
            }
        }
        return sizes;
    };
    auto toldOf = [](const Rig& rig, const QString& what) {
        for (const QString& text : rig.MessageTexts()) {
            if (text.contains(what)) {
                return text;
            }
        }
        return QString();
    };
    {
        Rig rig(options);
        QTRY_VERIFY(rig.MessageTitles().contains(QStringLiteral("Mixer Settings Not Read")));
        const QString text = toldOf(rig, QStringLiteral("ends after 40 bytes"));
        QVERIFY2(!text.isEmpty(), qPrintable(rig.MessageTexts().join(QLatin1Char('\n'))));
        const auto kept = keptAside();
        QCOMPARE(kept.size(), std::size_t { 1 });
        QCOMPARE(kept.begin()->second, std::uintmax_t { 40 });
        QVERIFY2(text.contains(QString::fromStdString(kept.begin()->first)), qPrintable(text));
        QVERIFY(rig.MixerTrack(QStringLiteral("Bass")) != nullptr);
        QVERIFY(!rig.MixerTrack(QStringLiteral("Bass"))->property("isMuted").toBool());
        QVERIFY(rig.MixerTrack(QStringLiteral("Soprano")) != nullptr);
        QVERIFY(rig.MixerTrack(QStringLiteral("Soprano"))->property("isMuted").toBool());
    }

    fs::resize_file(settings, 0);
    Rig rig(options);
    QTRY_VERIFY(!toldOf(rig, QStringLiteral("The mixer settings file is empty.")).isEmpty());
    std::vector<std::uintmax_t> sizes;
    for (const auto& [name, size] : keptAside()) {
        sizes.push_back(size);
    }
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, (std::vector<std::uintmax_t> { 0, 40 }));
}

// Saves killed midway (a power cut, kill -9) left their temporary files, some
// of files that may never be saved again (a version that a Share has passed,
// a song): once the show has opened they are gone, from the show folder, its
// songs and the data folder. One that a save under way holds (another copy,
// the command-line player) stays, as does a file of a name that is not ours.
SCENARIO_FLOW(leftoversOfKilledSavesAreGoneOnceTheShowHasOpened)
{
    QTemporaryDir home;
    RigOptions options;
    options.home = home.path().toStdString();
    const fs::path show = scenario::InstallShow(options);
    const fs::path data = show.parent_path();
    const std::vector<fs::path> killed { show / ".Lantern Street-1.0.logdata.tmp-aB3dE9",
        show / ".mixersettings.tmp-Zz0000", show / "songs" / ".1.mid.tmp-k1LLed",
        data / ".current_show.json.tmp-Q9q9Q9" };
    const fs::path live = show / ".Lantern Street-2.0.logdata.tmp-L1ve00";
    const fs::path notOurs = show / ".notes.tmp-short";
    for (const fs::path& path : killed) {
        std::ofstream(path) << "half a file";
    }
    std::ofstream(live) << "being written";
    std::ofstream(notOurs) << "someone else's";
    const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);

    {
        Rig rig(options);
        for (const fs::path& path : killed) {
            QVERIFY2(!fs::exists(path), path.c_str());
        }
        QVERIFY(fs::exists(live));
        QVERIFY(fs::exists(notOurs));
    }
    ::close(held);
}

// Started as a user starts it, the program opens the show; closing its window
// with nothing unsaved ends it.
SCENARIO_FLOW(closingTheWindowWithNothingUnsavedEndsTheProgram)
{
    QTemporaryDir home;
    scenario::Program program(InstalledAt(home).home);
    QVERIFY(program.MainWindow() != nullptr);
    QVERIFY(program.Message() == nullptr);
    auto* window = qobject_cast<QWindow*>(program.MainWindow()->GetQmlObject());
    QVERIFY(window != nullptr && window->isVisible());
    QVERIFY(scenario::Program::EndsAfter([window] { window->close(); }));
}
