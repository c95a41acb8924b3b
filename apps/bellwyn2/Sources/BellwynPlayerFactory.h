#pragma once

#include "PlayerFactory.h"

namespace mivo::qt {

// The Bell|wyn product: a rehearsal player with album art, score view, mixer,
// rehearsal notice and audible click; no audio output dialog, fade control,
// audio regions, performance notice or OSC.
class BellwynPlayerFactory : public PlayerFactory {
public:
    BellwynPlayerFactory();

    // A mivo::Bellwyn2Interface on the show, keeping its own files in the data folder.
    std::unique_ptr<Interface> createInterface(
        const QString& showFolder, std::shared_ptr<PlayerOscCallback> oscCallback) override;
    ~BellwynPlayerFactory() override;
    std::unique_ptr<MixerController> createMixerController(QObject* mixerQmlObject, QQmlEngine* engine,
        std::shared_ptr<Interface> player, std::shared_ptr<AppSettings> settings) override;
};

} // namespace mivo::qt
