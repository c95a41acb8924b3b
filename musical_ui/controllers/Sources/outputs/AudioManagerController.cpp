/*
 * Fills the audio dialog from the player and the machine's output devices, and turns its OK into a
 * chosen device uid and linear volume. The dialog's list is "(default)" followed by each entry of
 * devices, so index 0 names no device and index i names devices[i - 1]. On OK the results are
 * stored and audioSettingsUpdated is emitted; any failure becomes the error signal instead.
 */
#include "AudioManagerController.h"

#include <mivo_player_core/Interface.h>
#include <sfx/DeviceControlWin32.h>

#include <QStringList>
#include <QVariant>

#include <cmath>
#include <stdexcept>
#include <string>

namespace mivo::qt {

namespace {

const QUrl kWindowUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/AudioManager.qml"));

// Below this the dialog's volume counts as silence.
constexpr double kSilentVolume = 0.00002;

} // namespace

AudioManagerController::AudioManagerController(
    QQmlEngine* engine, std::shared_ptr<Interface> player, QObject* parent)
    : QmlController(engine, kWindowUrl, parent, true)
    , player(std::move(player))
{
    const std::string currentUid = this->player->GetOutputDeviceUid();
    devices = mivo::audio::DeviceControlWin32::GetOutputDevices();
    QStringList deviceNames { QStringLiteral("(default)") };
    int currentIndex = 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const std::string& name = devices[i].GetDisplayName();
        deviceNames.append(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        if (devices[i].GetUid() == currentUid) {
            // The index is shifted by one for the "(default)" entry. With devices A and B and the
            // player on B, it is 2; with no match it stays 0.
            currentIndex = static_cast<int>(i) + 1;
        }
    }
    // The slider's position of the current volume (a volume of 0 gives -inf,
    // which the slider holds at its lower end).
    const double sliderPosition = std::exp(20.0 * std::log10(this->player->GetVolume()) / 25.0);
    QObject* window = GetQmlObject();
    if (window != nullptr) {
        window->setProperty("outputDeviceModel", deviceNames);
        // The slider position is exp(20 * log10(v) / 25). For a volume of 1.0 this is exp(0) = 1;
        // for 0.1, log10 gives -1 and the position is exp(-0.8), about 0.45.
        window->setProperty("outputVolume", sliderPosition);
        window->setProperty("outputDeviceIndex", currentIndex);
        connect(window, SIGNAL(okay()), this, SLOT(onOkayClicked_()));
    }
}

AudioManagerController::~AudioManagerController() = default;

void AudioManagerController::onOkayClicked_()
{
    try {
        QObject* window = GetQmlObject();
        if (window == nullptr) {
            throw std::runtime_error("The audio dialog could not be shown.");
        }
        // The dialog is hidden before anything is checked, so a failure below still closes it and
        // leaves the earlier selections as they were.
        SetVisible(false);
        const double volume = window->property("outputVolumeLinear").toDouble();
        const int index = window->property("outputDeviceIndex").toInt();
        // Valid indices run from 0 to devices.size() inclusive, because of the leading "(default)"
        // entry.
        if (index < 0 || static_cast<std::size_t>(index) > devices.size()) {
            throw std::out_of_range(
                "The chosen audio device " + std::to_string(index) + " is not in the list.");
        }
        selectedVolume = volume < kSilentVolume ? 0.0 : volume;
        if (index == 0) {
            // Index 0, the "(default)" entry, leaves the uid empty.
            selectedDeviceUid.clear();
        } else {
            const std::string& uid = devices[static_cast<std::size_t>(index) - 1].GetUid();
            selectedDeviceUid = QString::fromUtf8(uid.data(), static_cast<qsizetype>(uid.size()));
        }
        emit audioSettingsUpdated();
    } catch (const std::exception& e) {
        emit error(e.what(), "Error Configuring Audio");
    }
}

} // namespace mivo::qt
