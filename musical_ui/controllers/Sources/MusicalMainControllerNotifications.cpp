// The player's notifications: posted from the player's threads, handled on the
// GUI thread.
#include "MusicalMainController.h"

#include "DialogController.h"
#include "MixerController.h"
#include "PlayerFactory.h"
#include "ScoreViewController.h"

#include <QMetaObject>
#include <QVariant>
#include <QWindow>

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
            "flowControlValue", !label.isEmpty() && value != 0 ? QString::number(value) : QString());
        SetWindowProperty_("flowControlBackgroundColor", FlowControlColor(label));
        break;
    }
    case Key:
        SetWindowProperty_("key", text);
        break;
    case Tempo:
        SetWindowProperty_("tempo", text);
        break;
    case Meter:
        SetWindowProperty_("meter", text);
        break;
    case Transposition:
        SetWindowProperty_("transpose", QString::number(value, 10));
        break;
    case TempoScale:
        SetWindowProperty_("tempoScale", text);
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
    emit controllerCreated(QStringLiteral("Mixer"), mixerController.get());
}

void MusicalMainController::ShowEngineError_(const QString& text)
{
    // The same trouble met again (at each show load, each attempt) is said once.
    if (text.isEmpty() || shownEngineErrors.contains(text)) {
        return;
    }
    shownEngineErrors.insert(text);
    pendingEngineErrors.append(text);
    ShowNextEngineError_();
}

void MusicalMainController::ShowNextEngineError_()
{
    if (pendingEngineErrors.isEmpty() || engineErrorWaitHidden || engineErrorWaitGone) {
        return;
    }
    // A message on screen is not replaced: the error follows once it is closed
    // (the message window hides itself) or goes.
    QObject* shown = dialogController ? dialogController->GetQmlObject() : nullptr;
    auto* window = qobject_cast<QWindow*>(shown);
    if (window != nullptr && window->isVisible()) {
        auto resume = [this]() {
            disconnect(engineErrorWaitHidden);
            disconnect(engineErrorWaitGone);
            engineErrorWaitHidden = {};
            engineErrorWaitGone = {};
            ShowNextEngineError_();
        };
        engineErrorWaitHidden = connect(
            window, &QWindow::visibleChanged, this,
            [resume](bool visible) {
                if (!visible) {
                    resume();
                }
            },
            Qt::QueuedConnection);
        engineErrorWaitGone = connect(window, &QObject::destroyed, this, resume, Qt::QueuedConnection);
        return;
    }
    // The short dialog shows the text literally: it may name devices and files.
    onError(pendingEngineErrors.takeFirst().toStdString(), "Playback Problem");
    ShowNextEngineError_();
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
