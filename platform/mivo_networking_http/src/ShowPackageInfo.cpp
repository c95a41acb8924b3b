/*
 * Builds package info from a folder's show.json, and builds an account from a package plus the
 * token stored beside it.
 */
#include <mivo_networking_http/networking/ShowPackageInfo.h>

#include <kit/Exceptions.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>

#include <filesystem>

namespace mivo::networking {

namespace fs = std::filesystem;

ShowPackageInfo ShowPackageInfo::FromShowFolder(const std::string& showFolder)
{
    const fs::path path = fs::path(showFolder) / mivo_midi::ShowDataReader::kShowFileName;
    // The song list is read but not used here; only the show's info fills the package.
    const auto [info, songs] = mivo_midi::ShowDataReader::ReadShowJson(path.string());
    ShowPackageInfo package;
    package.id = info.showId;
    package.showName = info.showName;
    package.accountHolder = info.accountHolder;
    package.showFolder = showFolder;
    package.keyFilePath = (fs::path(showFolder) / info.keyFile).string();
    package.webServiceBase = info.webServiceBase;
    return package;
}

ShowAccount ShowAccount::FromPackage(const ShowPackageInfo& package)
{
    ShowAccount account;
    account.package = package;
    account.credentials.showId = package.id;
    // The token is empty when the folder has no credentials file. A file open to other users, or
    // one without a token, throws instead.
    account.credentials.token = ShowCredentials::ReadToken(package.showFolder);
    return account;
}

} // namespace mivo::networking
