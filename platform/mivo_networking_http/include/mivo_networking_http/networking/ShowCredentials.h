#pragma once

#include <string>

namespace mivo::networking {

// The show's account at the web service: the show's id there and the access
// token the service issued for it (never a password). Kept in "credentials.json"
// in the show folder with mode 0600.
//
// The token is secret: it goes into the Authorization header of requests and
// nowhere else (no URL, log line, exception text or dialog).
struct ShowCredentials {
    static constexpr const char* kFileName = "credentials.json";

    std::string showId;
    std::string token;

    // Reads "credentials.json" of the show folder: {"token": "..."}. A folder
    // without the file gives no token (requests then go unauthenticated and the
    // service refuses those that need one). Throws std::runtime_error when the
    // file cannot be read, is not that JSON, or others than its owner may read
    // or write it; the message never holds the file's content.
    static std::string ReadToken(const std::string& showFolder);
    // Writes the token with mode 0600, through a temporary file.
    static void WriteToken(const std::string& showFolder, const std::string& token);
};

} // namespace mivo::networking
