#pragma once

#include <QString>

#include <string>

namespace mivo::networking {

// A name the web service listed, as UTF-8 of exactly its characters. Where the
// text is no valid UTF-16 (a lone surrogate), the surrogate is written as its
// own three bytes, which no valid UTF-8 holds: so the name is refused
// (ShowFileName) rather than turned into another one by a "?" in its place.
std::string ListedName(const QString& text);

} // namespace mivo::networking
