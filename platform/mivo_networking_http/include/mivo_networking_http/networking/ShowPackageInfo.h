#pragma once

#include <mivo_networking_http/networking/ShowCredentials.h>

#include <string>

namespace mivo::networking {

// The installed show as the web client sees it: its id at the service (empty
// for a show that is not known there), names, folder, key file and the
// service's base address (empty when the show has none).
struct ShowPackageInfo {
    std::string id;
    std::string showName;
    std::string accountHolder;
    std::string showFolder;
    std::string keyFilePath;
    std::string webServiceBase;

    // Reads "show.json" of the folder (no MIDI file is opened). Throws
    // kit::IoError when it cannot be read.
    static ShowPackageInfo FromShowFolder(const std::string& showFolder);
};

// What a request on the show's behalf needs: the package and its credentials.
struct ShowAccount {
    ShowPackageInfo package;
    ShowCredentials credentials;

    // The package's account: its id with the token of its credentials file.
    // Throws as ShowCredentials::ReadToken does.
    static ShowAccount FromPackage(const ShowPackageInfo& package);
};

} // namespace mivo::networking
