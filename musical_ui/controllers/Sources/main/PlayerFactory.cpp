#include "PlayerFactory.h"

#include <QDir>
#include <QFile>

#include "MixerController.h"
#include "mivo_paths/UserDataBasePath.h"

namespace mivo {

PlayerFactory::PlayerFactory() = default;

PlayerFactory::~PlayerFactory() = default;

std::unique_ptr<qt::MixerController> PlayerFactory::createMixerController(
    QObject*, QQmlEngine*, std::shared_ptr<Interface>, std::shared_ptr<AppSettings>)
{
    return nullptr;
}

QString PlayerFactory::GetVersionString() const
{
    return QStringLiteral("%1.%2.%3").arg(versionMajor).arg(versionMinor).arg(versionPatch);
}

QString PlayerFactory::GetVersionIdentifier() const
{
    return versionIdentifier;
}

std::filesystem::path PlayerFactory::DataDirectory() const
{
    // The base path is absolute in practice, but it falls back to the temporary
    // folder, which the environment may give as a relative path.
    std::filesystem::path folder = std::filesystem::absolute(paths::UserDataBasePath());
    if (!shortName.isEmpty()) {
        folder /= QFile::encodeName(shortName).toStdString();
    }
    return folder;
}

QString PlayerFactory::GetDataDirectory() const
{
    const QString folder = QFile::decodeName(DataDirectory().c_str());
    QDir(folder).mkpath(QStringLiteral("."));
    return folder;
}

std::string PlayerFactory::GetDataDirectoryPath() const
{
    std::filesystem::path folder = DataDirectory();
    std::filesystem::create_directories(folder);
    return folder.string();
}

} // namespace mivo
