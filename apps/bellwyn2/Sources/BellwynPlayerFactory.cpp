/*
 * Describes the Bell|wyn product to the shared application frame. The constructor only fills the
 * inherited name, version, logo and feature-flag fields. The two create methods make the product's
 * player on a show folder and the mixer controller on a given player.
 */
#include "BellwynPlayerFactory.h"

#include "mivo_bellwyn2/Bellwyn2Interface.h"
#include "mixer_controller_bw.h"

namespace mivo::qt {

namespace {
// Set by the build; see BELLWYN2_VERSION_IDENTIFIER in the CMake file.
const char* const kVersionIdentifier = BELLWYN2_VERSION_IDENTIFIER;
} // namespace

BellwynPlayerFactory::BellwynPlayerFactory()
{
    displayName = QStringLiteral("Bell|wyn");
    shortName = QStringLiteral("bellwyn");
    productId = 2;
    versionMajor = 2;
    versionMinor = 6;
    versionPatch = 0;
    versionIdentifier = QString::fromUtf8(kVersionIdentifier);
    logoSource = QStringLiteral("qrc:/images/bw_app_logo_long.png");
    // Without the extension; the resource itself is "/images/bellwyn.png".
    cornerLogoSource = QStringLiteral("qrc:/images/bellwyn");

    showAlbumArtImage = true;
    showAudioManager = false;
    showFade = false;
    showScore = true;
    showMixer = true;
    showAudioRegions = false;
    oscEnabled = false;
    showRehearsalNotice = true;
    showPerformanceEssentials = false;
    hasAudibleClick = true;
}

std::unique_ptr<Interface> BellwynPlayerFactory::createInterface(
    const QString& showFolder, std::shared_ptr<PlayerOscCallback> oscCallback)
{
    // The player keeps its own files in the per-user data folder, apart from the show.
    // QString::toStdString hands both paths on as UTF-8.
    const QString dataFolder = GetDataDirectory();
    return std::make_unique<Bellwyn2Interface>(
        showFolder.toStdString(), dataFolder.toStdString(), std::move(oscCallback));
}

BellwynPlayerFactory::~BellwynPlayerFactory() = default;

std::unique_ptr<MixerController> BellwynPlayerFactory::createMixerController(QObject* mixerQmlObject,
    QQmlEngine* engine, std::shared_ptr<Interface> player, std::shared_ptr<AppSettings> settings)
{
    // The player is passed on unchanged. MixerControllerBW casts it to BellwynInterface and leaves
    // the page empty when that cast fails.
    return std::make_unique<MixerControllerBW>(
        mixerQmlObject, engine, std::move(player), std::move(settings));
}

} // namespace mivo::qt
