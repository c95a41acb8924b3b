#pragma once

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

namespace frame_test {

// A show in `folder`: one song per number (titles "Song <n>"), 4/4 at 480 ticks a
// quarter note, 8 bars of quarter notes each, no score package, no changelog.
void WriteShow(const std::string& folder, const std::vector<std::string>& songNumbers,
    const std::string& showName = "Frame Test Show");

// A changelog for song "1" of such a show with one of each thing the player
// repairs or warns about on load: an inverted vamp, a click that does not fit
// 4/4, a tempo scale past the song's end (one outside the allowed range is
// brought into it when the file is read).
void WriteRepairingChangelog(const std::string& path);

// A score package "<name>" in `folder` holding the entries in the given order,
// enciphered with the key in `folder`/show.key (written when missing).
void WriteScorePackage(const std::string& folder, const std::string& name,
    const std::vector<std::pair<std::string, QByteArray>>& entries);

// A small PNG image of its own colour per page, so pages tell apart.
QByteArray PagePng(int page);

} // namespace frame_test
