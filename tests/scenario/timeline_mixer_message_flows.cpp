// What the window shows around rehearsal: the timeline following the event
// list, its bar and beat numbers, the mixer's track names, and the
// messages a show of ordinary MIDI files and a machine without devices bring,
// and the mixer's levels in the desktop's language.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "BarController.h"
#include "BarsBeatsViewController.h"
#include "EditController.h"
#include "EditToolController.h"
#include "MivoEventController.h"
#include "MixerModel.h"
#include "MixerSectionItem.h"
#include "MixerTracksModel.h"
#include "MusicalMainController.h"
#include "TimeLineMarkerController.h"
#include "TimelineController.h"

#include <mivo_core/mivo_midi/MidiEvent.h>
#include <mivo_core/mivo_midi/MidiFileWriter.h>
#include <mivo_core/mivo_midi/ShowJsonWriter.h>
#include <mivo_core/mivo_midi/SongData.h>
#include <mivo_core/mivo_midi/StandardMidiFile.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_player_core/Interface.h>

#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using scenario::Rig;
namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kTicksPerQuarter = 480;

struct Voice {
    std::string name; // empty: the track has no name
    int program;
};

struct HandmadeSong {
    std::string number;
    std::string title;
    int numerator;
    int denominator;
    int bars;
    std::vector<Voice> voices;
};

// A show of plain format-1 MIDI files as a user makes one: a tempo track, then
// one track a voice, each a note a beat.
fs::path WriteHandmadeShow(const fs::path& folder, const std::vector<HandmadeSong>& songs)
{
    fs::create_directories(folder / "songs");
    mivo_midi::ShowInfo show;
    show.showName = "Handmade";
    show.ticksPerQuarterNote = kTicksPerQuarter;
    std::vector<mivo_midi::SongInfo> infos;
    for (const HandmadeSong& song : songs) {
        TL::Meter meter;
        meter.numerator = song.numerator;
        meter.denominator = song.denominator;
        const std::uint32_t beat = meter.BeatTicks(kTicksPerQuarter);
        const std::uint32_t end = meter.BarTicks(kTicksPerQuarter) * static_cast<std::uint32_t>(song.bars);
        mivo_midi::StandardMidiFile file;
        file.ticksPerQuarter = kTicksPerQuarter;
        file.tempos.push_back(TL::Tempo {});
        file.meters.push_back(meter);
        mivo_midi::StandardMidiFile::Track conductor;
        conductor.endTick = end;
        file.tracks.push_back(conductor);
        int channel = 0;
        for (const Voice& voice : song.voices) {
            mivo_midi::StandardMidiFile::Track track;
            track.name = voice.name;
            track.events.push_back(mivo_midi::MidiEvent::ProgramChange(0, channel, voice.program));
            for (std::uint32_t tick = 0; tick < end; tick += beat) {
                track.events.push_back(mivo_midi::MidiEvent::NoteOn(tick, channel, 60 + channel, 90));
                track.events.push_back(mivo_midi::MidiEvent::NoteOff(tick + beat / 2, channel, 60 + channel));
            }
            track.endTick = end;
            file.tracks.push_back(track);
            ++channel;
        }
        mivo_midi::MidiFileWriter::WriteFile(file, (folder / "songs" / (song.number + ".mid")).string());
        mivo_midi::SongInfo info;
        info.number = song.number;
        info.title = song.title;
        info.midiFile = song.number + ".mid";
        infos.push_back(info);
    }
    mivo_midi::ShowJsonWriter::WriteFile(show, infos, (folder / "show.json").string());
    return folder;
}

// A jig in 6/8 with a piano and a track without a name, and a song of voices only.
scenario::RigOptions HandmadeShow(const fs::path& where)
{
    scenario::RigOptions options;
    options.show = WriteHandmadeShow(where / "handmade",
        { { "1", "Jig", 6, 8, 4, { { "Piano", 0 }, { "", 40 } } },
            { "2", "Voices Alone", 4, 4, 4, { { "Soprano", 52 }, { "Alto", 52 } } } });
    return options;
}

// The bar line of that label in the current song, and the beat lines up to the next bar.
std::vector<const mivo::qt::BarController*> BarWithBeats(Rig& rig, const std::string& bar)
{
    std::vector<const mivo::qt::BarController*> found;
    for (const auto& line : rig.Timeline()->GetBarsView()->GetLines()) {
        if (line->IsBar()) {
            if (!found.empty()) {
                break;
            }
            if (line->GetLabel() == bar) {
                found.push_back(line.get());
            }
        } else if (!found.empty()) {
            found.push_back(line.get());
        }
    }
    return found;
}

// The beat numbers the bar shows, in order ("234").
QString ShownBeatNumbers(Rig& rig, const std::string& bar)
{
    QString shown;
    for (const mivo::qt::BarController* line : BarWithBeats(rig, bar)) {
        if (!line->IsBar() && line->IsVisible() && line->IsLabelShown()) {
            shown += QString::fromStdString(line->GetLabel());
        }
    }
    return shown;
}

QString ShownMessageTitle(Rig& rig)
{
    QObject* window = rig.ShownMessage();
    return window == nullptr ? QString() : window->property("title").toString();
}

} // namespace

// A row chosen in the event list brings its edit into view on the timeline,
// for a user who may edit too (the selection holds the timeline still for
// rebuilds).
SCENARIO_FLOW(eventListRowScrollsTheTimelineToItsEdit)
{
    Rig rig;
    QVERIFY(rig.Controller().GetPermissions().editAllowed);
    const QStringList rows = rig.ListColumn("eventListModel", "inbeat");
    QVERIFY(!rows.isEmpty());
    QObject* timeline = rig.Timeline()->GetQmlObject();
    QVERIFY(rig.ChooseEvent(static_cast<int>(rows.size()) - 1));
    unsigned chosen = 0;
    for (const scenario::TimelineItem& item : rig.TimelineItems()) {
        if (item.item != nullptr && item.item->IsSelected()) {
            chosen = item.start;
        }
    }
    QVERIFY(chosen >= 25);
    QCOMPARE(timeline->property("viewStart").toInt(), static_cast<int>(chosen / 25));
}

// Market Day opens with a one-beat pickup in 3/4: the pickup bar carries its
// number, and bar 1 keeps its line and number at its downbeat.
SCENARIO_FLOW(pickupBarIsNumberedAndBarOneShows)
{
    Rig rig;
    QVERIFY(rig.ChooseSong(QStringLiteral("2")));
    rig.Settle();
    const auto& lines = rig.Timeline()->GetBarsView()->GetLines();
    QVERIFY(!lines.empty());
    QCOMPARE(lines.front()->GetLabel(), std::string("0"));
    const std::vector<const mivo::qt::BarController*> barOne = BarWithBeats(rig, "1");
    QVERIFY(!barOne.empty());
    QCOMPARE(
        static_cast<int>(barOne.front()->GetX()), static_cast<int>(rig.TickOf(QStringLiteral("1"), 1) / 25));
    QVERIFY(barOne.front()->IsVisible());
    QVERIFY(barOne.front()->IsLabelShown());
}

// The finale's bars from 10 on show their beat numbers as bars 1 to 9 do.
SCENARIO_FLOW(beatNumbersShowFromBarTenOn)
{
    Rig rig;
    QVERIFY(rig.ChooseSong(QStringLiteral("10")));
    rig.Settle();
    QCOMPARE(ShownBeatNumbers(rig, "9"), QStringLiteral("234"));
    QCOMPARE(ShownBeatNumbers(rig, "10"), QStringLiteral("234"));
    QCOMPARE(ShownBeatNumbers(rig, "11"), QStringLiteral("234"));
}

// A jig in 6/8 shows the numbers of its eighth-note beats.
SCENARIO_FLOW(sixEightBarsShowTheirBeatNumbers)
{
    QTemporaryDir where;
    Rig rig(HandmadeShow(where.path().toStdString()));
    QVERIFY(rig.ChooseSong(QStringLiteral("1")));
    rig.Settle();
    QCOMPARE(ShownBeatNumbers(rig, "1"), QStringLiteral("23456"));
    QCOMPARE(ShownBeatNumbers(rig, "2"), QStringLiteral("23456"));
}

// A show whose song has only voices: the window says at load which song
// starts muted (not the loaded one) and how to hear it, and leaves the window
// usable. A track
// without a name shows its number in the mixer.
SCENARIO_FLOW(tracksThatAllStartMutedAreNamedAtShowLoad)
{
    QTemporaryDir where;
    Rig rig(HandmadeShow(where.path().toStdString()));
    QTRY_COMPARE(ShownMessageTitle(rig), QStringLiteral("Tracks Start Muted"));
    auto* message = qobject_cast<QWindow*>(rig.ShownMessage());
    QCOMPARE(message->title(), QStringLiteral("Tracks Start Muted"));
    QCOMPARE(message->modality(), Qt::NonModal);
    const QString text = message->property("text").toString();
    QVERIFY2(text.contains(QStringLiteral("2 \u2013 Voices Alone")), qPrintable(text));
    // Song 1 is the one loaded: the notice speaks of the show's songs, never of
    // "this song".
    QCOMPARE(rig.Player().GetCurrentSongNumber(), std::string("1"));
    QVERIFY2(text.startsWith(QStringLiteral("One song of the show starts with every track muted")),
        qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("this song")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Jig")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Vocal Parts")), qPrintable(text));

    QVERIFY(rig.ChooseSong(QStringLiteral("1")));
    rig.Settle();
    QObject* mixer = rig.Window()->property("mixerControl").value<QObject*>();
    QVERIFY(mixer != nullptr);
    auto* model = mixer->property("mixerModel").value<mivo::qt::MixerModel*>();
    QVERIFY(model != nullptr);
    QStringList names;
    for (const mivo::qt::MixerSectionItem* section : model->GetSections()) {
        const mivo::qt::MixerTracksModel* tracks = section->GetTracksModel();
        for (int row = 0; row < tracks->rowCount(); ++row) {
            names << tracks->data(tracks->index(row), mivo::qt::MixerTracksModel::NameRole).toString();
        }
    }
    names.sort();
    QCOMPARE(names, (QStringList { QStringLiteral("Piano"), QStringLiteral("Track 2") }));
}

// Without an audio device the engine's complaint is told in a sentence of its
// own that leaves the window usable.
SCENARIO_FLOW(playbackProblemLeavesTheWindowUsable)
{
    Rig rig;
    std::string complaint = "the built-in synthesizer has no audio device to play to (this machine has no "
                            "audio device)";
    notify::callbackDispatcher.Notify(notify::names::engineError, &complaint);
    QTRY_COMPARE(ShownMessageTitle(rig), QStringLiteral("Playback Problem"));
    auto* message = qobject_cast<QWindow*>(rig.ShownMessage());
    QCOMPARE(message->modality(), Qt::NonModal);
    QVERIFY(message->property("text").toString().startsWith(QStringLiteral("The built-in synthesizer")));
}

// A damaged file of learned MIDI commands is a problem of the MIDI input, not
// of playback.
SCENARIO_FLOW(damagedMidiCommandsAreNoPlaybackProblem)
{
    QTemporaryDir where;
    const fs::path show = fs::path(where.path().toStdString()) / "damaged";
    fs::copy(qEnvironmentVariable("MIVO_DEMO_SHOW_DIR").toStdString(), show, fs::copy_options::recursive);
    std::ofstream(show / "midicommands.json") << "{ not json";
    scenario::RigOptions options;
    options.show = show;
    Rig rig(options);
    QTRY_COMPARE(ShownMessageTitle(rig), QStringLiteral("MIDI Input Problem"));
}

// The demo show has no web-service address: Share says so rather than
// blaming the connection, and the edits stay due.
SCENARIO_FLOW(shareWithoutAWebServiceSaysSo)
{
    Rig rig;
    rig.Controller().GetEditController()->MarkChangeLogModified();
    QVERIFY(rig.Press("edit_share"));
    QTRY_COMPARE(ShownMessageTitle(rig), QStringLiteral("Save and Share Failed"));
    const QString text = rig.ShownMessage()->property("text").toString();
    QVERIFY2(text.contains(QStringLiteral("no web-service address")), qPrintable(text));
    QVERIFY(rig.Controller().HasUnsavedEdits());
}

// A mixer strip too narrow for a track's name or its instrument's shortens
// them; pointing at one shows it whole.
SCENARIO_FLOW(aShortenedMixerNameShowsWholeWhenPointedAt)
{
    Rig rig;
    auto* window = qobject_cast<QQuickWindow*>(rig.Window());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Delegates of the mixer's lists are items of the scene, not children of it.
    QList<QQuickItem*> items { window->contentItem() };
    for (qsizetype i = 0; i < items.size(); ++i) {
        items += items[i]->childItems();
    }
    int shortened = 0;
    for (QQuickItem* item : items) {
        const bool picker = item->objectName() == QLatin1String("instrumentPicker");
        if (!item->isVisible() || (!picker && item->objectName() != QLatin1String("trackName"))) {
            continue;
        }
        QObject* label = picker ? item->property("mainLabel").value<QObject*>() : item;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        if (!label->property("truncated").toBool() || !window->contentItem()->contains(centre)) {
            continue;
        }
        ++shortened;
        const QString whole
            = picker ? item->property("displayText").toString() : label->property("text").toString();
        QTest::mouseMove(window, centre.toPoint());
        const auto shownWhole = [&] {
            const QList<QObject*> tips = item->findChildren<QObject*>();
            return std::any_of(tips.cbegin(), tips.cend(), [&](QObject* tip) {
                return tip->inherits("QQuickToolTip") && tip->property("visible").toBool()
                    && tip->property("text").toString() == whole;
            });
        };
        QTRY_VERIFY2(shownWhole(), qPrintable(whole));
        QTest::mouseMove(window, QPoint(1, 1));
    }
    QVERIFY2(shortened > 0, "the demo show's mixer shortens nothing at this size: nothing was tried");
}

// A song title too long for the banner shows whole when pointed at, as the
// plain text the banner shows: a title is the show's text, not markup.
SCENARIO_FLOW(aLongSongTitleShowsWholeAsPlainTextWhenPointedAt)
{
    QTemporaryDir where;
    QVERIFY(where.isValid());
    const std::string title = "<img src='http://127.0.0.1:1/x.png'><b>Finale</b> of the second act, "
                              "with a title far too long for the banner's two lines of room";
    scenario::RigOptions options;
    options.show = WriteHandmadeShow(
        fs::path(where.path().toStdString()) / "handmade", { { "1", title, 4, 4, 4, { { "Piano", 0 } } } });
    Rig rig(options);
    auto* window = qobject_cast<QQuickWindow*>(rig.Window());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QQuickItem* shownTitle = rig.Find(QStringLiteral("songTitleText"));
    QVERIFY(shownTitle != nullptr);
    QTRY_VERIFY(shownTitle->property("truncated").toBool());

    QTest::mouseMove(window, shownTitle->mapToScene(QPointF(10, 5)).toPoint());
    const QString whole = QString::fromStdString(title);
    const auto shownTip = [&]() -> QQuickItem* {
        // A tool tip shows in the window's overlay, a child of its content item.
        QList<QQuickItem*> items { window->contentItem() };
        for (qsizetype i = 0; i < items.size(); ++i) {
            items += items[i]->childItems();
        }
        const auto inPopup = [](const QQuickItem* item) {
            for (; item != nullptr; item = item->parentItem()) {
                if (item->inherits("QQuickPopupItem")) {
                    return true;
                }
            }
            return false;
        };
        for (QQuickItem* item : items) {
            if (item->isVisible() && item->inherits("QQuickText")
                && item->property("text").toString() == whole && inPopup(item)) {
                return item;
            }
        }
        return nullptr;
    };
    QTRY_VERIFY(shownTip() != nullptr);
    QCOMPARE(shownTip()->property("textFormat").toInt(), 0); // Text.PlainText
}

// On a German desktop the mixer writes its levels as the number fields read
// them, "-12,5 dB", and so do the banner's tempo scale ("1,00") and the
// timeline's tempos.
SCENARIO_FLOW(levelsAndScalesShowInTheDesktopsLanguage)
{
    scenario::DesktopLocale desktop("de_DE");
    Rig rig;
    rig.Settle();
    QCOMPARE(rig.Shown("tempoScale").toString(), QStringLiteral("1,00"));
    // The timeline's tempo lane too.
    const auto& tempos = rig.Timeline()->GetTempos();
    QVERIFY(!tempos.empty());
    tempos.front()->ShowView();
    QVERIFY(tempos.front()->GetQmlObject() != nullptr);
    QCOMPARE(tempos.front()->GetQmlObject()->property("labelText").toString(), QStringLiteral(" 120,00"));
    QObject* slider = rig.Window()->findChild<QObject*>(QStringLiteral("clickVolumeSlider"));
    QObject* level = rig.Window()->findChild<QObject*>(QStringLiteral("clickVolumeLevel"));
    QVERIFY(slider != nullptr && level != nullptr);
    QCOMPARE(level->property("text").toString(), QStringLiteral("0,0 dB"));
    // Dragged to -12.5 dB.
    slider->setProperty("value", std::exp(-12.5 / 25));
    QVERIFY(QMetaObject::invokeMethod(slider, "moved"));
    QCOMPARE(level->property("text").toString(), QStringLiteral("-12,5 dB"));
    QObject* tip = slider->findChild<QObject*>(QStringLiteral("volumeToolTip"));
    QVERIFY(tip != nullptr);
    QCOMPARE(tip->property("text").toString(), QStringLiteral("Value: -12,5 dB"));
}

namespace {

// Every text the window shows now that holds a Latin digit, but for the texts
// the show and the changelog bring (song titles, marker names, track and
// instrument names), which are names and shown as written.
QStringList ShownLatinDigits(const Rig& rig, const QStringList& names)
{
    static const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
    QStringList found;
    auto* window = qobject_cast<QQuickWindow*>(rig.Window());
    for (QQuickItem* item : scenario::SceneItems(window->contentItem())) {
        const QString text = item->property("text").toString();
        if (!item->isVisible() || item->opacity() <= 0.0 || !text.contains(latinDigit)) {
            continue;
        }
        const bool named = std::any_of(names.begin(), names.end(),
            [&](const QString& name) { return !name.isEmpty() && text.contains(name); });
        if (!named) {
            found << QStringLiteral("%1 \"%2\"")
                         .arg(QString::fromLatin1(item->metaObject()->className()), text);
        }
    }
    return found;
}

} // namespace

// On an Egyptian Arabic desktop every number the window shows is in the
// desktop's digits: the banner (bar, beat, tempo beside the tempo scale, meter,
// transposition), the event list (bars, counts, transpositions and tempo
// scales, trailing zeros left off), the marker list, the timeline's bars,
// tempos and meters, the playlist and the mixer's levels. Names keep theirs.
SCENARIO_FLOW(anArabicDesktopShowsEveryNumberInItsDigits)
{
    scenario::DesktopLocale desktop("ar_EG");
    Rig rig;
    QVERIFY(rig.ChooseSong(QStringLiteral("2A")));
    for (const auto& [button, name, value] : { std::tuple { "edit_tempo", "TempoTool", "87.5" },
             std::tuple { "edit_transpose", "TransposeTool", "-3" },
             std::tuple { "edit_repeat", "RepeatTool", "2" } }) {
        rig.SelectOnTimeline(rig.TickOf(QStringLiteral("3"), 1), rig.TickOf(QStringLiteral("5"), 1));
        QVERIFY(rig.Press(QString::fromLatin1(button)));
        QObject* tool = rig.Tool(QString::fromLatin1(name))->GetQmlObject();
        QVERIFY(tool != nullptr);
        tool->setProperty("value", QString::fromLatin1(value)); // typed in
        QVERIFY(rig.Press(tool, QStringLiteral("okButton")));
        rig.Settle();
    }
    // Into the edits, so the banner shows a scale and a transposition.
    QVERIFY(rig.Press(QStringLiteral("playButton")));
    QVERIFY(rig.AdvanceSeconds(6.0));

    // The percent sign is the desktop's, the minus sign a plain one that the
    // window reads first.
    const QStringList counts = rig.ListColumn("eventListModel", "count");
    for (const QString& count : { QStringLiteral("\u0668\u0667\u066B\u0665\u066A"), QStringLiteral("\u0662x"),
             QStringLiteral("-\u0663") }) {
        QVERIFY2(counts.contains(count), qPrintable(counts.join(QLatin1Char(' '))));
    }
    // The banner's scale is the list's 87.5%, not rounded to "0.88".
    QCOMPARE(rig.Shown("tempoScale").toString(), QStringLiteral("\u0660\u066B\u0668\u0667\u0665"));
    QCOMPARE(rig.Shown("transpose").toString(), QStringLiteral("-\u0663"));
    static const QRegularExpression arabicDigit(QStringLiteral("[\u0660-\u0669]"));
    for (const char* shown : { "tempo", "tempoScale", "meter", "transpose" }) {
        QVERIFY2(rig.Shown(shown).toString().contains(arabicDigit), shown);
    }
    for (const QString& shown : { QStringLiteral("measureText"), QStringLiteral("beatText") }) {
        QVERIFY2(rig.Find(shown)->property("text").toString().contains(arabicDigit), qPrintable(shown));
    }

    QStringList names
        = rig.ListColumn("songListModel", "song_name") + rig.ListColumn("markerListModel", "name");
    for (QQuickItem* item : scenario::SceneItems(qobject_cast<QQuickWindow*>(rig.Window())->contentItem())) {
        // The mixer's track names and instrument choices.
        if (item->objectName() == QLatin1String("trackName")
            || item->objectName() == QLatin1String("mainLabel")) {
            names << item->property("text").toString();
        }
    }
    const QStringList latin = ShownLatinDigits(rig, names);
    QVERIFY2(latin.isEmpty(), qPrintable(latin.join(QLatin1Char('\n'))));
    // And each reads left to right, as the window does: a minus sign first, a
    // percent sign last, numbers in their order.
    for (QQuickItem* item : scenario::SceneItems(qobject_cast<QQuickWindow*>(rig.Window())->contentItem())) {
        const QString text = item->property("text").toString();
        if (item->isVisible() && text.contains(arabicDigit)) {
            QVERIFY2(scenario::ReadsLeftToRight(text), qPrintable(text));
        }
    }

    // The lists' bars, also those of a tab not in front (song 1 has a marker).
    QVERIFY(rig.ChooseSong(QStringLiteral("1")));
    for (const auto& [model, role] : { std::pair { "eventListModel", "inbeat" },
             std::pair { "eventListModel", "out" }, std::pair { "markerListModel", "location" } }) {
        const QStringList column = rig.ListColumn(model, role);
        QVERIFY2(!column.isEmpty(), role);
        for (const QString& bar : column) {
            // "-": a point event has no Out.
            QVERIFY2(bar == QLatin1String("-")
                    || (bar.contains(arabicDigit)
                        && !bar.contains(QRegularExpression(QStringLiteral("[0-9]")))),
                qPrintable(bar));
        }
    }
}

namespace {

// The visible Text items of the window and its popups that show `text`.
QList<QQuickItem*> TextItemsShowing(const Rig& rig, const QString& text)
{
    QList<QQuickItem*> found;
    for (QQuickItem* item : scenario::SceneItems(qobject_cast<QQuickWindow*>(rig.Window())->contentItem())) {
        if (item->inherits("QQuickText") && item->isVisible() && item->property("text").toString() == text) {
            found << item;
        }
    }
    return found;
}

} // namespace

// On an Egyptian Arabic desktop a negative number reads in the desktop's
// digits with its minus sign first, where the window writes it: the event
// list's transposition (in its left-aligned column, not pushed to the right),
// the mixer's levels and their slider tips.
SCENARIO_FLOW(anArabicDesktopWritesNegativeNumbersMinusFirst)
{
    scenario::DesktopLocale desktop("ar_EG");
    Rig rig;
    QVERIFY(rig.ChooseSong(QStringLiteral("2A")));
    rig.SelectOnTimeline(rig.TickOf(QStringLiteral("3"), 1), rig.TickOf(QStringLiteral("5"), 1));
    QVERIFY(rig.Press(QStringLiteral("edit_transpose")));
    QObject* tool = rig.Tool(QStringLiteral("TransposeTool"))->GetQmlObject();
    QVERIFY(tool != nullptr);
    tool->setProperty("value", QStringLiteral("-2"));
    QVERIFY(rig.Press(tool, QStringLiteral("okButton")));
    rig.Settle();

    const QString minusTwo = QStringLiteral("-\u0662");
    QVERIFY2(rig.ListColumn("eventListModel", "count").contains(minusTwo),
        qPrintable(rig.ListColumn("eventListModel", "count").join(QLatin1Char(' '))));
    const QList<QQuickItem*> shown = TextItemsShowing(rig, minusTwo);
    QVERIFY(!shown.isEmpty());
    for (QQuickItem* item : shown) {
        QVERIFY(scenario::ReadsLeftToRight(item->property("text").toString()));
        // Where its column puts it, not mirrored to the other side.
        QCOMPARE(item->property("effectiveHorizontalAlignment").toInt(),
            item->property("horizontalAlignment").toInt());
    }

    QObject* slider = rig.Window()->findChild<QObject*>(QStringLiteral("clickVolumeSlider"));
    QObject* level = rig.Window()->findChild<QObject*>(QStringLiteral("clickVolumeLevel"));
    QVERIFY(slider != nullptr && level != nullptr);
    slider->setProperty("value", std::exp(-0.1 / 25));
    QVERIFY(QMetaObject::invokeMethod(slider, "moved"));
    QCOMPARE(level->property("text").toString(), QStringLiteral("-\u0660\u066B\u0661 dB"));
    QVERIFY(scenario::ReadsLeftToRight(level->property("text").toString()));
    QObject* tip = slider->findChild<QObject*>(QStringLiteral("volumeToolTip"));
    QVERIFY(tip != nullptr);
    QCOMPARE(tip->property("text").toString(), QStringLiteral("Value: -\u0660\u066B\u0661 dB"));
}

namespace {

// The text field (TextInput) inside `scope`.
QQuickItem* TextFieldIn(QQuickItem* scope)
{
    for (QQuickItem* item : scenario::SceneItems(scope)) {
        if (item->inherits("QQuickTextInput")) {
            return item;
        }
    }
    return nullptr;
}

// Whether the text field shows its text left to right, as the window reads:
// each character stands right of the ones before it, where the field shows it.
QByteArray FieldReadsLeftToRight(QQuickItem* field)
{
    const QString text = field->property("text").toString();
    qreal before = -1;
    for (int at = 0; at <= text.size(); ++at) {
        QRectF where;
        QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, where), Q_ARG(int, at));
        if (where.x() <= before) {
            return "\"" + text.toUtf8() + "\" reads right to left";
        }
        before = where.x();
    }
    return {};
}

} // namespace

// On an Egyptian Arabic desktop the fields a user types a number into show a
// negative one minus sign first as well, as the window writes it elsewhere: a
// transposition's half steps in its tool, a level in a mixer slider's field.
SCENARIO_FLOW(anArabicDesktopsFieldsShowNegativeNumbersMinusFirst)
{
    scenario::DesktopLocale desktop("ar_EG");
    Rig rig;
    QVERIFY(rig.ChooseSong(QStringLiteral("2A")));
    rig.SelectOnTimeline(rig.TickOf(QStringLiteral("3"), 1), rig.TickOf(QStringLiteral("5"), 1));
    QVERIFY(rig.Press(QStringLiteral("edit_transpose")));
    QObject* tool = rig.Tool(QStringLiteral("TransposeTool"))->GetQmlObject();
    QVERIFY(tool != nullptr);
    // "-" pressed twice.
    QVERIFY(rig.Press(tool, QStringLiteral("minusButton")));
    QVERIFY(rig.Press(tool, QStringLiteral("minusButton")));
    QCOMPARE(tool->property("value").toString(), QStringLiteral("-\u0662"));
    QQuickItem* halfSteps = TextFieldIn(rig.Find(tool, QStringLiteral("countInput")));
    QVERIFY(halfSteps != nullptr);
    QCOMPARE(FieldReadsLeftToRight(halfSteps), QByteArray());
    QVERIFY(rig.Press(tool, QStringLiteral("cancelButton")));

    // A right click on the click volume slider opens its field on the level.
    auto* slider = rig.Window()->findChild<QQuickItem*>(QStringLiteral("clickVolumeSlider"));
    QVERIFY(slider != nullptr);
    slider->setProperty("value", std::exp(-12.5 / 25));
    QVERIFY(QMetaObject::invokeMethod(slider, "moved"));
    QTest::mouseClick(slider->window(), Qt::RightButton, Qt::NoModifier,
        slider->mapToScene(QPointF(slider->width() / 2, slider->height() / 2)).toPoint());
    QQuickItem* level = nullptr;
    QTRY_VERIFY((level = slider->findChild<QQuickItem*>(QStringLiteral("valueField"))) != nullptr
        && level->isVisible());
    QQuickItem* levelField = TextFieldIn(level);
    QVERIFY(levelField != nullptr);
    QVERIFY2(levelField->property("text").toString().startsWith(QStringLiteral("-\u0661\u0662\u066B\u0665")),
        qPrintable(levelField->property("text").toString()));
    QCOMPARE(FieldReadsLeftToRight(levelField), QByteArray());
}

// A right click on a mixer track's volume slider opens its level field whole
// in the window, also on a track row at the window's bottom edge (the mixer
// scrolled until the row comes in view there), where the field opened below
// the slider ran past the edge and neither its text nor its OK could be read.
SCENARIO_FLOW(aMixerSlidersFieldOpensWholeInTheWindow)
{
    Rig rig;
    auto* window = qobject_cast<QQuickWindow*>(rig.Window());
    QVERIFY(window != nullptr);
    window->resize(window->minimumSize());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(window->height(), window->minimumHeight());
    rig.Settle();

    const auto sceneRect = [](const QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    const QRectF inWindow(0, 0, window->width(), window->height());
    auto* mixer = window->findChild<QQuickItem*>(QStringLiteral("mixerFlickable"));
    QQuickItem* track = rig.MixerTrack(QStringLiteral("Piano/Conductor"));
    QVERIFY(mixer != nullptr && track != nullptr);
    QQuickItem* slider = nullptr;
    for (QQuickItem* item : scenario::SceneItems(track)) {
        if (item->objectName() == QLatin1String("volumeSlider")) {
            slider = item;
        }
    }
    QVERIFY(slider != nullptr);
    auto* content = mixer->property("contentItem").value<QQuickItem*>();
    const qreal rowBottom = track->mapToItem(content, QPointF(0, track->height())).y();
    mixer->setProperty("contentY", rowBottom - mixer->height());
    rig.Settle();
    QVERIFY2(sceneRect(mixer).bottom() <= inWindow.bottom() + 1
            && sceneRect(mixer).contains(sceneRect(slider).center()),
        "the track row is not in view at the window's bottom edge");

    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, sceneRect(slider).center().toPoint());
    QQuickItem* level = nullptr;
    QTRY_VERIFY((level = slider->findChild<QQuickItem*>(QStringLiteral("valueField"))) != nullptr
        && level->isVisible());
    QQuickItem* ok = slider->findChild<QQuickItem*>(QStringLiteral("valueOkButton"));
    QVERIFY(ok != nullptr);
    for (const QQuickItem* part : { level, ok }) {
        const QRectF where = sceneRect(part);
        QVERIFY2(inWindow.contains(where),
            qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in a window of %6x%7")
                           .arg(part->objectName())
                           .arg(where.x())
                           .arg(where.y())
                           .arg(where.width())
                           .arg(where.height())
                           .arg(window->width())
                           .arg(window->height())));
    }
}
