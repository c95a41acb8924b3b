// The player's notifications: posted from the player's threads, handled on the
// GUI thread.
#include "MusicalMainController.h"

#include "DialogController.h"
#include "DialogTypeText.h"
#include "MixerController.h"
#include "NoticeQueue.h"
#include "PlayerFactory.h"
#include "ScoreViewController.h"
#include "WindowNumbers.h"

#include <kit/NumericStringCompare.h>
#include <mivo_player_core/Interface.h>

#include <QMetaObject>
#include <QVariant>

#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mivo::qt {

namespace {

// The flow-control label's colour: the first of these words it contains decides.
QString FlowControlColor(const QString& label)
{
    const QString lower = label.toLower();
    if (lower.contains(QLatin1String("skip"))) {
        return QStringLiteral("#6e3493");
    }
    if (lower.contains(QLatin1String("repeat"))) {
        return QStringLiteral("#DAA520");
    }
    if (lower.contains(QLatin1String("vamp"))) {
        return QStringLiteral("#00BFFF");
    }
    if (lower.contains(QLatin1String("caesura"))) {
        return QStringLiteral("#DC143C");
    }
    return QStringLiteral("#333");
}

} // namespace

void MusicalMainController::OnPlayerEvent(int id, int value, const char* text)
{
    if (GetQmlObject() == nullptr) {
        return;
    }
    // The controller is the context: it outlives nothing it posts to, and its
    // destructor removes this callback (waiting for one in flight) before it goes,
    // so a queued call never reaches a deleted object.
    QString copy = QString::fromUtf8(text);
    QMetaObject::invokeMethod(
        this, [this, id, value, copy = std::move(copy)]() { HandlePlayerEvent(id, value, copy.trimmed()); },
        Qt::QueuedConnection);
}

void MusicalMainController::HandlePlayerEvent(int id, int value, QString text)
{
    switch (id) {
    case PlaybackStarted:
        emit PlayStarted();
        break;
    case PlaybackStopped:
        emit Stopped();
        break;
    case PlaybackPaused:
        emit Paused();
        break;
    case PlaybackFading:
        emit Fading();
        break;
    case StatusFlowControl: {
        const QString label = text == QLatin1String("ClearPickupBeat") ? QString() : text;
        SetWindowProperty_("flowControlLabel", label);
        SetWindowProperty_(
            "flowControlValue", !label.isEmpty() && value != 0 ? window_numbers::Whole(value) : QString());
        SetWindowProperty_("flowControlBackgroundColor", FlowControlColor(label));
        break;
    }
    case Key:
        SetWindowProperty_("key", text);
        break;
    // The player writes its numbers the C way; the banner shows them in the
    // user's digits.
    case Tempo:
        SetWindowProperty_("tempo", window_numbers::Digits(text));
        break;
    case Meter:
        SetWindowProperty_("meter", window_numbers::Digits(text));
        break;
    case Transposition:
        SetWindowProperty_("transpose", window_numbers::Whole(value));
        break;
    case TempoScale:
        SetWindowProperty_("tempoScale", window_numbers::FromC(text));
        break;
    case BarBeat:
        SetWindowProperty_("beat", text.right(2));
        SetWindowProperty_("measure", text.left(4));
        break;
    case Marker:
        SetPassedMarkerTick_(value);
        break;
    case PageNum:
        if (scoreViewController) {
            scoreViewController->SetCurrentPage(value);
        }
        break;
    case Playhead:
        SetPlayheadTick_(value);
        break;
    case SongTitle:
        SetWindowProperty_("songTitle", text);
        break;
    case SongLoaded:
        OnSongLoaded_(text.toStdString());
        break;
    case LearnedMIDICommand:
        emit MidiLearned((value >> 16) & 0xFF, (value >> 8) & 0xF0, (value >> 8) & 0x0F, value & 0xFF);
        break;
    case MIDICommandCanceled:
        emit MidiUnlearned(value);
        break;
    case MidiNotification:
        HighlightMidiNotice();
        break;
    case VampOn:
        SetHighlightContinueButton(true);
        break;
    case VampOff:
        SetHighlightContinueButton(false);
        break;
    case StatusVolume:
        SetWindowProperty_("volumeLevelPercent", value / 1000.0);
        break;
    default:
        break;
    }
}

void MusicalMainController::OnSongLoaded_(const std::string& songNumber)
{
    heapTrimmer.Schedule();
    SongLoadedInEditors_(songNumber);
    QObject* mixerView = WindowObjectProperty_("mixerControl");
    if (!factory->showMixer || mixerView == nullptr) {
        return;
    }
    // The old mixer goes first: it lets go of the view before the new one takes it.
    mixerController.reset();
    mixerController = factory->createMixerController(mixerView, GetEngine(), player, appSettings);
    if (mixerController) {
        // Also what went wrong while it was made, and a settings file it cannot write.
        connect(mixerController.get(), &MixerController::error, this, &MusicalMainController::onError);
    }
    emit controllerCreated(QStringLiteral("Mixer"), mixerController.get());
}

void MusicalMainController::ShowNotice_(const QString& text, const std::string& title, int type)
{
    // The same trouble met again (at each show load, each attempt) is said once.
    if (text.isEmpty() || shownNotices.contains(text)) {
        return;
    }
    shownNotices.insert(text);
    // Over the main window the notice leaves the program usable: a notice met at
    // every start must not hold back the menu or Quit. The short dialog shows
    // the text literally: it may name devices, files and songs.
    notices->Add(
        [this, message = text.toStdString(), title, type](QObject* front, bool blocking) {
            return std::make_unique<DialogController>(message, title, type, front, GetEngine(), blocking);
        },
        false);
}

QString MusicalMainController::SentenceCase_(const QString& text)
{
    QString sentence = text.trimmed();
    if (sentence.isEmpty()) {
        return sentence;
    }
    sentence[0] = sentence[0].toUpper();
    if (!sentence.endsWith(QLatin1Char('.')) && !sentence.endsWith(QLatin1Char('!'))
        && !sentence.endsWith(QLatin1Char('?'))) {
        sentence += QLatin1Char('.');
    }
    return sentence;
}

void MusicalMainController::TellSongsThatStartMuted_()
{
    std::vector<std::string> silent;
    std::map<std::string, std::string, kit::NumericStringCompare> titles;
    try {
        silent = player->GetSongsWhoseTracksAllStartMuted();
        if (silent.empty()) {
            return;
        }
        titles = player->GetSongNamesBySongNumber();
    } catch (const std::exception& e) {
        std::cerr << "The songs that start muted are not known: " << e.what() << "\n";
        return;
    }
    // A show of ordinary MIDI files may have many: the first few name the case.
    constexpr std::size_t kNamed = 8;
    // Said at the show's load, whichever song is loaded: the songs are named,
    // never "this song".
    QString text = silent.size() == 1
        ? QStringLiteral("One song of the show starts with every track muted, so it plays silent:\n")
        : QStringLiteral("These songs of the show start with every track muted, so they play silent:\n");
    for (std::size_t i = 0; i < silent.size() && i < kNamed; ++i) {
        const auto title = titles.find(silent[i]);
        text += QStringLiteral("\n") + QString::fromStdString(silent[i]);
        if (title != titles.end() && !title->second.empty()) {
            text += QStringLiteral(" \u2013 ") + QString::fromStdString(title->second);
        }
    }
    if (silent.size() > kNamed) {
        text += QStringLiteral("\nand %1 more").arg(silent.size() - kNamed);
    }
    text += QStringLiteral(
        "\n\nA track not named Piano, Piano/Conductor, Guitar, Bass, Drum Kit or Drums is a "
        "vocal part, and vocal parts start muted. To hear a song, load it and open the "
        "Mixer: unmute the Vocal Parts section with its M button, or unmute single tracks.");
    ShowNotice_(text, "Tracks Start Muted", kDialogInformation);
}

void MusicalMainController::SetHighlightContinueButton(bool highlight)
{
    SetWindowProperty_("highlightContinueButton", highlight);
}

void MusicalMainController::HighlightMidiNotice()
{
    if (QObject* banner = WindowObjectProperty_("statusBannerControl")) {
        QMetaObject::invokeMethod(banner, "highlightMidiNotice", Qt::AutoConnection);
    }
}

} // namespace mivo::qt
