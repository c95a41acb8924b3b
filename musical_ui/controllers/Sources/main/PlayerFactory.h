#pragma once

#include <QString>

#include <filesystem>
#include <memory>
#include <string>

class Interface;
class QObject;
class QQmlEngine;

namespace mivo {

class AppSettings;
class PlayerOscCallback;

namespace qt {
class MixerController;
}

// Everything that differs between the products built on the application frame:
// names, version, pictures, feature switches, the per-user data folder and the
// two product-specific objects (the player of a loaded show and the mixer's
// controller). A product's constructor fills it completely; afterwards every
// reader treats it as read-only. Held through a unique owner of this type.
class PlayerFactory {
public:
    PlayerFactory();

    // The player of the show in `showFolder`; the player's own failures propagate.
    virtual std::unique_ptr<Interface> createInterface(
        const QString& showFolder, std::shared_ptr<PlayerOscCallback> oscCallback)
        = 0;
    virtual ~PlayerFactory();
    // Empty when the product has no mixer.
    virtual std::unique_ptr<qt::MixerController> createMixerController(QObject* mixerQmlObject,
        QQmlEngine* engine, std::shared_ptr<Interface> player, std::shared_ptr<AppSettings> settings);

    PlayerFactory(const PlayerFactory&) = delete;
    PlayerFactory& operator=(const PlayerFactory&) = delete;

    // "major.minor.patch", plain decimal numbers.
    QString GetVersionString() const;
    QString GetVersionIdentifier() const;

    // The per-user data folder (shortName inside the user data base path) as an
    // absolute path, created with its parents when missing. This one does not
    // report a failure to create it: whoever writes there first finds out.
    QString GetDataDirectory() const;
    // The same folder as a narrow string, for start-up code that runs before Qt
    // exists. Throws std::filesystem::filesystem_error when it cannot be created.
    std::string GetDataDirectoryPath() const;

    QString displayName;
    // Also the name of the data folder.
    QString shortName;
    int productId = 0;
    int versionMajor = 0;
    int versionMinor = 0;
    int versionPatch = 0;
    QString versionIdentifier;
    QString logoSource;
    QString cornerLogoSource;

    bool showAlbumArtImage = false;
    bool showAudioManager = false;
    bool showFade = false;
    bool showScore = false;
    bool showMixer = false;
    bool showAudioRegions = true;
    // The product offers OSC at all; not the user's OSC setting of the same name.
    bool oscEnabled = true;
    bool showRehearsalNotice = false;
    bool showPerformanceEssentials = false;
    bool hasAudibleClick = false;

private:
    // Both data folder getters build the folder here, so they cannot disagree.
    std::filesystem::path DataDirectory() const;
};

} // namespace mivo
