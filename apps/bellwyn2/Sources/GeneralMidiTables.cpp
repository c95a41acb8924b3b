/*
 * Builds the name-to-program maps that the mixer's instrument and drum kit pickers list. The 128
 * General MIDI instrument names sit in a fixed table of sixteen families of eight.
 * GeneralMidiInstruments numbers them by their position while it flattens that table. The drum
 * kits are written out with their program numbers, which are not consecutive. Each function builds
 * a new map on every call, keyed and so sorted by name.
 */
#include "GeneralMidiTables.h"

#include <array>

namespace mivo::qt {

namespace {

// Every family row must hold exactly this many names. Otherwise the running count in
// GeneralMidiInstruments would no longer match the table's program order.
constexpr int kFamilySize = 8;

// One General MIDI instrument family: eight consecutive programs, in program order.
using Family = std::array<const char*, kFamilySize>;

// The sixteen families in program order; family f holds programs 8 * f to 8 * f + 7.
const std::array<Family, 16> kFamilies = { {
    { "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky Tonk Piano",
        "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi" },
    { "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells",
        "Dulcimer" },
    { "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion",
        "Harmonica", "Tango Accordion" },
    { "Acoustic Guitar Nylon", "Acoustic Guitar Steel", "Electric Guitar Jazz", "Electric Guitar Clean",
        "Electric Guitar Muted", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics" },
    { "Acoustic Bass", "Electric Bass Finger", "Electric Bass Pick", "Fretless Bass", "Slap Bass 1",
        "Slap Bass 2", "Synth Bass 1", "Synth Bass 2" },
    { "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp",
        "Timpani" },
    { "String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs",
        "Voice Oohs", "Synth Voice", "Orchestra Hit" },
    { "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1",
        "Synth Brass 2" },
    { "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon", "Clarinet" },
    { "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina" },
    { "Lead 1 (Square)", "Lead 2 (Sawtooth)", "Lead 3 (Calliope)", "Lead 4 (Chiff)", "Lead 5 (Charang)",
        "Lead 6 (Voice)", "Lead 7 (Fifths)", "Lead 8 (Bass + Lead)" },
    { "Pad 1 (New Age)", "Pad 2 (Warm)", "Pad 3 (Polysynth)", "Pad 4 (Choir)", "Pad 5 (Bowed)",
        "Pad 6 (Metallic)", "Pad 7 (Halo)", "Pad 8 (Sweep)" },
    { "FX 1 (Rain)", "FX 2 (Soundtrack)", "FX 3 (Crystal)", "FX 4 (Atmosphere)", "FX 5 (Brightness)",
        "FX 6 (Goblins)", "FX 7 (Echoes)", "FX 8 (Sci-Fi)" },
    { "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bag Pipe", "Fiddle", "Shanai" },
    { "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum",
        "Reverse Cymbal" },
    { "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter",
        "Applause", "Gunshot" },
} };

} // namespace

std::map<QString, int> GeneralMidiInstruments()
{
    std::map<QString, int> instruments;
    // Counts across the rows in table order. The first name of the second family, Celesta, gets 8.
    // The last name in the table, Gunshot, gets 15 * 8 + 7 = 127.
    int program = 0;
    for (const Family& family : kFamilies) {
        for (const char* name : family) {
            // The names are plain ASCII, so fromLatin1 reads them unchanged. emplace keeps only
            // the first entry for a repeated name, so every name must stay unique or a program
            // would drop out of the map.
            instruments.emplace(QString::fromLatin1(name), program++);
        }
    }
    return instruments;
}

std::map<QString, int> GeneralMidiDrumKits()
{
    // The numbers have gaps, and the map orders the kits by name, not by number. 808/909 Drums
    // comes first because digits sort before letters. SFX Kit comes before Standard Drums, and
    // Standard Drums before its longer sibling Standard Drums 2.
    return {
        { QStringLiteral("Standard Drums"), 0 },
        { QStringLiteral("Standard Drums 2"), 1 },
        { QStringLiteral("Room Drums"), 8 },
        { QStringLiteral("Power Drums"), 16 },
        { QStringLiteral("Electronic Drums"), 24 },
        { QStringLiteral("808/909 Drums"), 25 },
        { QStringLiteral("Dance Drums"), 26 },
        { QStringLiteral("Jazz Drums"), 32 },
        { QStringLiteral("Brush Drums"), 40 },
        { QStringLiteral("Orchestral Percussion"), 48 },
        { QStringLiteral("SFX Kit"), 56 },
    };
}

} // namespace mivo::qt
