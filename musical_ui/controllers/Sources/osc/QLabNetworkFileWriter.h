#pragma once

#include <iosfwd>
#include <memory>
#include <string>

class Interface;

// Writes the network patch definition that teaches QLab our OSC commands, so
// its cues offer them in menus and fields. The file's content is an outside
// interface: keep it member for member.
class QLabNetworkFileWriter {
public:
    explicit QLabNetworkFileWriter(std::shared_ptr<Interface> player);

    static std::string FileName();

    // Throws std::runtime_error "QLab File Writer has no data to write." without a
    // player; stream failures surface as the stream's exceptions.
    void Write(std::ostream& out) const;

private:
    std::shared_ptr<Interface> player;
};
