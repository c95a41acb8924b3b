#pragma once

#include "QmlController.h"

#include <sfx/AudioDevice.h>

#include <QString>

#include <memory>
#include <vector>

class Interface;

namespace mivo::qt {

// The "Audio Manager" dialog: the player's audio output device (and a volume
// that this product keeps hidden). On OK it keeps the chosen device uid and
// linear volume and announces them; the main controller applies them.
//
// GUI thread only.
class AudioManagerController : public QmlController {
    Q_OBJECT
public:
    // Reads the player's device and volume and the machine's devices; their
    // failures pass to the caller.
    AudioManagerController(QQmlEngine* engine, std::shared_ptr<Interface> player, QObject* parent);
    ~AudioManagerController() override;

    double GetSelectedOutputVolume() const { return selectedVolume; }
    QString GetSelectedOutputDeviceUid() const { return selectedDeviceUid; }

signals:
    void audioSettingsUpdated();

public slots:
    void onOkayClicked_();

private:
    std::shared_ptr<Interface> player;
    std::vector<mivo::audio::AudioDevice> devices;
    double selectedVolume = 0.0;
    QString selectedDeviceUid;
};

} // namespace mivo::qt
