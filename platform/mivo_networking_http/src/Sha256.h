#pragma once

#include <optional>
#include <string>

namespace mivo::networking {

// Lower-case hex SHA-256 of a file's content; nothing when it cannot be read.
std::optional<std::string> Sha256OfFile(const std::string& path);

// The text with every byte outside printable ASCII replaced by '?', for a line on
// standard error that quotes the web service.
std::string Printable(const std::string& text);

} // namespace mivo::networking
