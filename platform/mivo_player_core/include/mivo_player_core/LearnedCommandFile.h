#pragma once

#include <mivo_midi/midi_commands/LearnedCommand.h>

#include <map>
#include <string>

// The MIDI remote commands learned for a show, kept in the show folder so that a
// pedal learned once still works after the next show load. Commands are kept per
// MIDI source, by the source's name (its index may differ from one run to the
// next). The file is JSON:
//
//   {"version":1,"sources":[{"name":"Pedal","commands":[
//       {"id":0,"status":144,"channel":0,"note":60}]}]}
//
// status is the message kind without the channel (144 note on, 176 control
// change, 192 program change), channel 0-15, note 0-127.
class LearnedCommandFile {
public:
    using Commands = std::map<unsigned char, midi_commands::LearnedCommand>;
    using CommandsBySource = std::map<std::string, Commands>;

    static constexpr const char* kFileName = "midicommands.json";

    // Empty when the file does not exist. Throws kit::ReadError where the
    // system fails to read it (a failing disk: no fault of its content), and
    // std::runtime_error with a sentence for a file that holds anything else
    // than the above (a wrong type, a number out of range, a file over 1 MB).
    static CommandsBySource Read(const std::string& path);
    // Writes through a temporary file renamed into place, so the old file stays
    // whole when writing fails. Sources without commands are left out. Throws
    // kit::IoError.
    static void Write(const std::string& path, const CommandsBySource& commands);
};
