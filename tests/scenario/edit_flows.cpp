// Edits made in the window as a rehearsal team makes them: the tools' Select
// All, regions dragged on the timeline, the numbers typed into the tools, what
// the lists and the report then show, and the export's names.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "EditToolController.h"
#include "MusicalMainController.h"

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/SongLog.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/mivo_midi/MidiFileReader.h>
#include <mivo_core/mivo_midi/MidiFileWriter.h>
#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_core/mivo_midi/SongData.h>
#include <mivo_player_core/Interface.h>

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

namespace {

using scenario::DesktopLocale;

// Types `text` over the number in a tool window's field.
void TypeNumber(QObject* window, const QString& text)
{
    QObject* input = window->findChild<QObject*>(QStringLiteral("countInput"));
    input->setProperty("value", text);
    QMetaObject::invokeMethod(input, "textEdited");
}

// A copy of the saved event of that kind (the only one of its kind in the song).
std::unique_ptr<cmn::MivoEvent> Saved(Rig& rig, char code)
{
    std::unique_ptr<cmn::MivoEvent> found;
    for (auto& event : rig.Player().GetChangeLogPanelEvents()) {
        if (event->code() == static_cast<unsigned char>(code)) {
            found = std::move(event);
        }
    }
    return found;
}

// The event list's text for the row of that kind ("Vamp").
QString ListedValue(Rig& rig, const QString& kind)
{
    const int row = static_cast<int>(rig.ListColumn("eventListModel", "type").indexOf(kind));
    return row < 0 ? QString() : rig.ListColumn("eventListModel", "count").value(row);
}

} // namespace

// The tempo tool takes a percentage with a decimal as the field shows it: 87.5,
// or 87,5 on a German desktop, is 87.5 %. On an Egyptian Arabic desktop both
// its own "٨٧٫٥" and a Latin keyboard's "87.5" are. The event list and the
// field opened again show it in the desktop's digits. Text that is no number
// there keeps the window open and says why; nothing is saved from it.
SCENARIO_FLOW(aTempoWithADecimalIsTakenAsTheFieldShowsIt)
{
    struct Case {
        const char* locale;
        const char* typed;
        const char* refused; // the other form, no number here
        const char* shown;
        const char* percent; // the desktop's percent sign
    };
    const char* arabic = "\u0668\u0667\u066B\u0665";
    for (const Case& c :
        { Case { "C", "87.5", "87,5", "87.5", "%" }, Case { "de_DE", "87,5", "87.5", "87,5", "%" },
            Case { "ar_EG", "87.5", "87,5", arabic, "\u066A" },
            Case { "ar_EG", arabic, "87,5", arabic, "\u066A" } }) {
        DesktopLocale desktop(c.locale);
        Rig rig;
        QVERIFY(rig.ChooseSong(QStringLiteral("2A")));
        // The window goes once it has sent its request.
        const QPointer<QObject> window = OpenTool(
            rig, "edit_tempo", QStringLiteral("TempoTool"), rig.TickOf("3", 1), rig.TickOf("5", 1));
        QVERIFY2(window != nullptr, c.locale);

        TypeNumber(window, QString::fromUtf8(c.refused));
        QVERIFY(rig.Press(window, QStringLiteral("okButton")));
        QVERIFY2(window != nullptr && window->property("visible").toBool(), c.locale);
        const QString message = window->property("inputMessage").toString();
        QVERIFY2(message.startsWith(
                     QLatin1Char('"') + QLatin1String(c.refused) + QLatin1String("\" is not a number.")),
            qPrintable(message));
        const QObject* shownMessage = window->findChild<QObject*>(QStringLiteral("inputMessage"));
        QVERIFY(shownMessage != nullptr && shownMessage->property("visible").toBool());
        QVERIFY(Saved(rig, 'D') == nullptr);

        TypeNumber(window, QString::fromUtf8(c.typed));
        QVERIFY(window->property("inputMessage").toString().isEmpty());
        QVERIFY(rig.Press(window, QStringLiteral("okButton")));
        rig.Settle();
        QVERIFY2(Saved(rig, 'D') != nullptr, c.locale);
        QCOMPARE(Saved(rig, 'D')->float_value(), 0.875);
        QCOMPARE(ListedValue(rig, QStringLiteral("TempoScale")),
            QString::fromUtf8(c.shown) + QString::fromUtf8(c.percent));

        // Opened on the edit, the field shows what was taken.
        const int row = static_cast<int>(
            rig.ListColumn("eventListModel", "type").indexOf(QStringLiteral("TempoScale")));
        QVERIFY(rig.ChooseEvent(row));
        QVERIFY(rig.Press(QStringLiteral("edit_edit")));
        QObject* editWindow = rig.Tool(QStringLiteral("TempoTool"))->GetQmlObject();
        QCOMPARE(editWindow->property("value").toString(), QString::fromUtf8(c.shown));
        QVERIFY(rig.Press(editWindow, QStringLiteral("cancelButton")));
    }
}

// A count the window cannot take is refused with a message in every counted
// tool (German desktop: "2,5" is no whole number), and nothing is saved from it.
SCENARIO_FLOW(aCountThatIsNoWholeNumberIsRefusedWithAMessage)
{
    struct Tool {
        const char* button;
        const char* name;
        char code;
    };
    DesktopLocale desktop("de_DE");
    for (const Tool& tool : { Tool { "edit_vamp", "VampTool", '@' },
             Tool { "edit_repeat", "RepeatTool", 'A' }, Tool { "edit_transpose", "TransposeTool", 'C' } }) {
        Rig rig;
        QVERIFY(rig.ChooseSong(QStringLiteral("2A")));
        // The window goes once it has sent its request.
        const QPointer<QObject> window = OpenTool(
            rig, tool.button, QString::fromLatin1(tool.name), rig.TickOf("3", 1), rig.TickOf("5", 1));
        QVERIFY2(window != nullptr, tool.name);
        TypeNumber(window, QStringLiteral("2,5"));
        QVERIFY(rig.Press(window, QStringLiteral("okButton")));
        QVERIFY2(window != nullptr && window->property("visible").toBool(), tool.name);
        QVERIFY2(window->property("inputMessage")
                     .toString()
                     .startsWith(QStringLiteral("\"2,5\" is not a whole number.")),
            tool.name);
        QVERIFY(Saved(rig, tool.code) == nullptr);

        TypeNumber(window, QStringLiteral("2"));
        QVERIFY(rig.Press(window, QStringLiteral("okButton")));
        rig.Settle();
        QVERIFY2(Saved(rig, tool.code) != nullptr, tool.name);
        QCOMPARE(Saved(rig, tool.code)->int_value(), 2);
    }
}

// A vamp count above the window's 500 read from a changelog is held to 500 as a
// typed one is: the window shows 500, and OK without touching it saves 500.
SCENARIO_FLOW(aVampCountAboveTheLimitFromAChangelogIsHeldToIt)
{
    QTemporaryDir where;
    scenario::RigOptions options;
    options.show = scenario::DemoShowWith(where.path().toStdString(), [](auto&, auto&) {});
    {
        const std::string logFile = (options.show / "Lantern Street-1.0.logdata").string();
        CL::ChangeLog changelog(logFile, (options.show / "show.key").string());
        cmn::MivoEvent* vamp = changelog.GetOrAddSongLog("1").FindEvent('@', "VAMP3");
        QVERIFY(vamp != nullptr);
        vamp->SetIntValue(600);
        changelog.WriteToFile(logFile);
    }
    Rig rig(options);
    QCOMPARE(Saved(rig, '@')->int_value(), 600);
    const int row
        = static_cast<int>(rig.ListColumn("eventListModel", "type").indexOf(QStringLiteral("Vamp")));
    QVERIFY(rig.ChooseEvent(row));
    QVERIFY(rig.Press(QStringLiteral("edit_edit")));
    QObject* window = rig.Tool(QStringLiteral("VampTool"))->GetQmlObject();
    QCOMPARE(window->property("value").toString(), QStringLiteral("500"));
    QVERIFY(rig.Press(window, QStringLiteral("okButton")));
    rig.Settle();
    QCOMPARE(Saved(rig, '@')->int_value(), 500);
}

// A changelog written elsewhere may give its markers ids the program would not
// make (empty; 300 bytes with a newline and a U+0001 in them). They load, and
// a rename in the Marker window is made, with no "Edit Failed": it is saved
// under the id the marker has, and the next start shows it.
SCENARIO_FLOW(aMarkerWithAnIdTheProgramWouldNotMakeCanBeRenamed)
{
    const std::vector<std::string> ids = { "", std::string(150, 'm') + "\n\x01" + std::string(148, 'm') };
    QTemporaryDir where;
    scenario::RigOptions options;
    options.show = scenario::DemoShowWith(where.path().toStdString(), [](auto&, auto&) {});
    const std::vector<QString> names = { QStringLiteral("Verse"), QStringLiteral("Bridge") };
    {
        // Song 1's marker and one more beside it, under those ids.
        const std::string logFile = (options.show / "Lantern Street-1.0.logdata").string();
        CL::ChangeLog changelog(logFile, (options.show / "show.key").string());
        CL::SongLog& song = changelog.GetOrAddSongLog("1");
        QCOMPARE(song.GetMarkers().size(), std::size_t(1));
        const std::uint32_t tick = song.GetMarkers().front()->start();
        song.Remove(CL::Marker::kCode, song.GetMarkers().front()->EventId());
        for (std::size_t n = 0; n < ids.size(); ++n) {
            song.Add(std::make_unique<CL::Marker>(tick, ids[n], names[n].toStdString()));
        }
        changelog.WriteToFile(logFile);
    }
    const auto named = [](Rig& rig, const std::string& id) {
        for (const cmn::MivoEvent* marker : rig.Player().GetSongLog().GetMarkers()) {
            if (marker->EventId() == id) {
                return QString::fromStdString(marker->value());
            }
        }
        return QString();
    };

    Rig rig(options);
    for (std::size_t n = 0; n < ids.size(); ++n) {
        const QString renamed = QStringLiteral("Renamed %1").arg(n + 1);
        QCOMPARE(named(rig, ids[n]), names[n]);
        QVERIFY(
            rig.ChooseMarker(static_cast<int>(rig.ListColumn("markerListModel", "name").indexOf(names[n]))));
        // A double click on the row opens the Marker window on it.
        QVERIFY(QMetaObject::invokeMethod(rig.Find(QStringLiteral("markerListView")), "editSelectedItem"));
        QObject* window = rig.Tool(QStringLiteral("MarkerTool"))->GetQmlObject();
        QVERIFY(window != nullptr);
        window->setProperty("strValue", renamed); // typed in
        QVERIFY(rig.Press(window, QStringLiteral("okButton")));
        rig.Settle();
        QVERIFY2(!rig.MessageTitles().contains(QStringLiteral("Edit Failed")),
            qPrintable(rig.MessageTexts().join(QLatin1Char('\n'))));
        QCOMPARE(named(rig, ids[n]), renamed);
    }
    QVERIFY(rig.Press(QStringLiteral("edit_save")));
    rig.Settle();
    rig.Restart();
    for (std::size_t n = 0; n < ids.size(); ++n) {
        QCOMPARE(named(rig, ids[n]), QStringLiteral("Renamed %1").arg(n + 1));
    }
}

// With no account holder the window's title and the export's suggested name
// leave the empty part out; a name typed without ".pdf" is written with it.
SCENARIO_FLOW(exportNamesLeaveEmptyPartsOutAndEndInPdf)
{
    QTemporaryDir where;
    scenario::RigOptions options;
    options.show = scenario::DemoShowWith(where.path().toStdString(),
        [](mivo_midi::ShowInfo& show, std::vector<mivo_midi::SongInfo>&) { show.accountHolder.clear(); });
    Rig rig(options);
    QCOMPARE(rig.Window()->property("title").toString(), QStringLiteral("Bell|wyn - Lantern Street"));
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(rig.Shown("exportBaseName").toString(),
        QStringLiteral("Export - ") + date + QStringLiteral(" - Lantern Street"));

    QObject* menu = rig.Shown("menu").value<QObject*>();
    QObject* dialog = menu->findChild<QObject*>(QStringLiteral("exportDialog"));
    QVERIFY(dialog != nullptr);
    QVERIFY(QMetaObject::invokeMethod(menu, "openExportDialog"));
    QVERIFY2(dialog->property("selectedFile").toUrl().fileName()
            == QStringLiteral("Export - ") + date + QStringLiteral(" - Lantern Street.pdf"),
        qPrintable(dialog->property("selectedFile").toUrl().toString()));
    // The user types a name of their own, without the extension, and saves.
    const QString typed = where.filePath(QStringLiteral("Rehearsal notes"));
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(typed));
    QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
    rig.Settle();
    QVERIFY(QFileInfo::exists(typed + QStringLiteral(".pdf")));
    QVERIFY(!QFileInfo::exists(typed));
    QVERIFY2(!rig.MessageTitles().contains(QStringLiteral("Export Failed")),
        qPrintable(rig.MessageTitles().join(QLatin1Char(','))));
}

namespace {

// The demo show with no click track in any song, as many engraved shows come:
// each song's "Click" track taken out of its MIDI file.
std::filesystem::path DemoShowWithoutClickTracks(const std::filesystem::path& folder)
{
    const std::filesystem::path show = scenario::DemoShowWith(folder, [](auto&, auto&) {});
    for (const auto& entry : std::filesystem::directory_iterator(show / "songs")) {
        if (entry.path().extension() != ".mid") {
            continue;
        }
        mivo_midi::StandardMidiFile song = mivo_midi::MidiFileReader::ReadFile(entry.path().string());
        std::erase_if(song.tracks, [](const auto& track) { return track.name == "Click"; });
        mivo_midi::MidiFileWriter::WriteFile(song, entry.path().string());
    }
    return show;
}

} // namespace

// In a song without a click track the click tool says, before OK, that the
// click will not sound; the edit is made and saved all the same, since stored
// changelogs hold such edits.
SCENARIO_FLOW(aClickEditWhereNoClickTrackIsSaysSoAndIsKept)
{
    QTemporaryDir where;
    scenario::RigOptions options;
    options.show = DemoShowWithoutClickTracks(where.path().toStdString());
    Rig rig(options);
    QVERIFY(rig.ChooseSong(QStringLiteral("2")));
    QVERIFY(!rig.Player().HasClickTrack(""));
    QObject* window
        = OpenTool(rig, "edit_click", QStringLiteral("ClickTool"), rig.TickOf("3", 1), rig.TickOf("5", 1));
    QVERIFY(window != nullptr);
    // Where the window put In and Out (the click tool's own grid).
    auto shownTick = [&rig, window](const char* bar, const char* beat) {
        auto shown = [window](const char* name) {
            return window->findChild<QObject*>(QLatin1String(name))->property("displayText").toString();
        };
        return rig.TickOf(shown(bar), shown(beat).toInt());
    };
    const unsigned in = shownTick("inBarInput", "inBeatInput");
    const unsigned out = shownTick("outBarInput", "outBeatInput");
    QVERIFY(in < out);
    QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(window)));
    const QQuickItem* note = rig.Find(window, QStringLiteral("toolNote"));
    QVERIFY(note != nullptr);
    QCOMPARE(note->property("text").toString(),
        QStringLiteral("Note: This song has no click track, so the click will not sound."));

    QVERIFY(rig.Press(window, QStringLiteral("okButton")));
    rig.Settle();
    const std::optional<Span> made = SavedEvent(rig, 'L');
    QVERIFY(made.has_value());
    QCOMPARE(made->start, in);
    QCOMPARE(made->end, out);
    QVERIFY(rig.Press(QStringLiteral("edit_save")));
    rig.Settle();
    QVERIFY(!rig.Controller().HasUnsavedEdits());

    rig.Restart();
    QVERIFY(rig.ChooseSong(QStringLiteral("2")));
    const std::optional<Span> kept = SavedEvent(rig, 'L');
    QVERIFY(kept.has_value());
    QCOMPARE(kept->start, in);
    QCOMPARE(kept->end, out);
    QVERIFY(rig.ListColumn("eventListModel", "type").contains(QStringLiteral("Click")));
}
