#include <mivo_networking_http/networking/ShowPackageInfo.h>

#include <kit/Exceptions.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mivo::networking {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxShowJsonSize = 4 * 1024 * 1024;

} // namespace

ShowPackageInfo ShowPackageInfo::FromShowFolder(const std::string& showFolder)
{
    const fs::path path = fs::path(showFolder) / mivo_midi::ShowDataReader::kShowFileName;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxShowJsonSize) {
        throw kit::IoError("The show file " + path.string() + " could not be read.");
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        throw kit::IoError("The show file " + path.string() + " could not be read.");
    }
    const auto [info, songs] = mivo_midi::ShowDataReader::ParseShowJson(text.str(), path.string());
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
    account.credentials.token = ShowCredentials::ReadToken(package.showFolder);
    return account;
}

} // namespace mivo::networking
