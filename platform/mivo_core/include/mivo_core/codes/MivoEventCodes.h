#pragma once

#include <map>
#include <string>

// The one-character kind codes of changelog events and their edit names.
namespace codes {

constexpr unsigned char Vamp = '@';
constexpr unsigned char Repeat = 'A';
constexpr unsigned char Cut = 'B';
constexpr unsigned char Transpose = 'C';
constexpr unsigned char TempoScale = 'D';
constexpr unsigned char Marker = 'E';
constexpr unsigned char Click = 'L';
constexpr unsigned char Fermata = 'M'; // a skip
constexpr unsigned char Caesura = 'N';
constexpr unsigned char Sfx = 'Q';
constexpr unsigned char AmbientSfx = 'R';
constexpr unsigned char Osc = 'S';

// Edit name of every event kind, by code, in ascending code order: "Vamp",
// "Repeat", "Cut", "Transpose", "TempoScale", "Marker", "Click", "Fermata",
// "Caesura", "Sfx", "Ambient Sfx", "OSC". A code missing here is no event kind.
extern const std::map<int, std::string> editNameByMivoEventCode;

} // namespace codes
