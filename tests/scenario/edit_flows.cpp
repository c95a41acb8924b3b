// Edits made in the window as a rehearsal team makes them: the tools' Select
// All, regions dragged on the timeline, and what the lists and the report then
// show.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "EditToolController.h"

#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_player_core/Interface.h>

#include <QtTest>

#include <memory>
#include <optional>

using scenario::Rig;

namespace {

struct Span {
    unsigned start = 0;
    unsigned end = 0;
};

// The saved event of that kind (the only one of its kind in the song).
std::optional<Span> SavedEvent(Rig& rig, char code)
{
    std::optional<Span> found;
    for (const auto& event : rig.Player().GetChangeLogPanelEvents()) {
        if (event->code() == static_cast<unsigned char>(code)) {
            found = Span { event->start(), event->end() };
        }
    }
    return found;
}

// Opens a tool with its edit button on [start, end) of the timeline.
QObject* OpenTool(Rig& rig, const char* button, const QString& tool, unsigned start, unsigned end)
{
    rig.SelectOnTimeline(start, end);
    if (!rig.Press(QString::fromLatin1(button)) || rig.Tool(tool) == nullptr) {
        return nullptr;
    }
    return rig.Tool(tool)->GetQmlObject();
}

} // namespace

// "Select All" in the tempo and transpose tools takes the song from its start
// (pickup included) to its very end, so the last beat is played as edited.
SCENARIO_FLOW(selectAllInTheTempoAndTransposeToolsReachesTheSongsEnd)
{
    struct Tool {
        const char* button;
        const char* name;
        char code;
    };
    for (const QString& song : { QStringLiteral("2"), QStringLiteral("10") }) {
        for (const Tool& tool :
            { Tool { "edit_transpose", "TransposeTool", 'C' }, Tool { "edit_tempo", "TempoTool", 'D' } }) {
            Rig rig;
            QVERIFY(rig.ChooseSong(song));
            const QString label = song + QLatin1Char(' ') + QLatin1String(tool.name);
            QObject* window = OpenTool(rig, tool.button, tool.name, rig.TickOf("3", 1), rig.TickOf("4", 1));
            QVERIFY2(window != nullptr, qPrintable(label));
            QVERIFY(rig.Press(window, QStringLiteral("selectAllButton")));
            if (tool.code == 'C') {
                window->setProperty("value", QStringLiteral("2")); // typed in
            }
            QVERIFY(rig.Press(window, QStringLiteral("okButton")));
            rig.Settle();
            const std::optional<Span> saved = SavedEvent(rig, tool.code);
            QVERIFY2(saved.has_value(), qPrintable(label));
            QCOMPARE(saved->start, rig.SongStartTick());
            QCOMPARE(saved->end, rig.SongEndTick());

            if (tool.code == 'C') {
                // The last beat plays transposed.
                rig.Player().Seek(rig.SongEndTick() - 240);
                rig.Settle();
                QCOMPARE(rig.Shown("transpose").toString(), QStringLiteral("2"));
            }
        }
    }
}

// A region dragged on the timeline keeps its length, and both its edges land
// on beats: the lists, the edit window and the report show bars and beats.
SCENARIO_FLOW(aDraggedRegionKeepsItsLengthAndLandsOnBeats)
{
    Rig rig;
    QVERIFY(rig.ChooseSong(QStringLiteral("2"))); // Market Day: a pickup, then 3/4
    const unsigned bar3 = rig.TickOf("3", 1);
    const unsigned bar4 = rig.TickOf("4", 1);
    const unsigned bar5 = rig.TickOf("5", 1);
    QObject* cutTool = OpenTool(rig, "edit_cut", QStringLiteral("CutTool"), bar3, bar4);
    QVERIFY(cutTool != nullptr);
    QVERIFY(rig.Press(cutTool, QStringLiteral("okButton")));
    rig.Settle();
    QCOMPARE(SavedEvent(rig, 'B')->start, bar3);
    QCOMPARE(SavedEvent(rig, 'B')->end, bar4);

    auto cutOnTheTimeline = [&rig]() -> std::optional<scenario::TimelineItem> {
        for (const scenario::TimelineItem& item : rig.TimelineItems()) {
            if (item.code == 'B') {
                return item;
            }
        }
        return std::nullopt;
    };

    // One bar to the right, as far as the mouse goes (a bar is no whole
    // number of timeline units here).
    QVERIFY(rig.DragOnTimeline(*cutOnTheTimeline(), (bar4 - bar3) / 25.0));
    QCOMPARE(SavedEvent(rig, 'B')->start, bar4);
    QCOMPARE(SavedEvent(rig, 'B')->end, bar5);
    QCOMPARE(rig.ListColumn("eventListModel", "inbeat"), QStringList { QStringLiteral("4") });
    QCOMPARE(rig.ListColumn("eventListModel", "out"), QStringList { QStringLiteral("5") });
    const QString report = rig.ReportSongsText();
    QVERIFY2(!report.contains(QLatin1Char('|')), qPrintable(report));

    // The edit window shows the bars and beats the cut now has.
    QVERIFY(rig.ChooseEvent(0));
    QVERIFY(rig.Press(QStringLiteral("edit_edit")));
    QObject* editWindow = rig.Tool(QStringLiteral("CutTool"))->GetQmlObject();
    QVERIFY(editWindow != nullptr && editWindow != cutTool);
    auto shown = [editWindow](const char* name) {
        return editWindow->findChild<QObject*>(QLatin1String(name))->property("displayText").toString();
    };
    QCOMPARE(shown("inBarInput") + QLatin1Char('|') + shown("inBeatInput"), QStringLiteral("4|1"));
    QCOMPARE(shown("outBarInput") + QLatin1Char('|') + shown("outBeatInput"), QStringLiteral("5|1"));
    QVERIFY(rig.Press(editWindow, QStringLiteral("cancelButton")));

    // Half a beat and a bit to the left: the whole cut goes to the nearest beat.
    const unsigned beat = rig.TickOf("4", 2) - bar4;
    QVERIFY(rig.DragOnTimeline(*cutOnTheTimeline(), -(beat * 0.6) / 25.0));
    QCOMPARE(SavedEvent(rig, 'B')->start, bar4 - beat);
    QCOMPARE(SavedEvent(rig, 'B')->end, bar5 - beat);
}
