#pragma once

#include <string>

namespace mivo_midi {

// A MIDI input source of the machine (an RtMidi input port), by its index in the
// system's list at the time it was listed.
class MidiEndPoint {
public:
    MidiEndPoint() = default;
    MidiEndPoint(int index, std::string name)
        : index_(index)
        , name_(std::move(name))
    {
    }

    int GetIndex() const { return index_; }
    const std::string& GetSourceName() const { return name_; }

    friend bool operator==(const MidiEndPoint&, const MidiEndPoint&) = default;

private:
    int index_ = -1;
    std::string name_;
};

} // namespace mivo_midi
