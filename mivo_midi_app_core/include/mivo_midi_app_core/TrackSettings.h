#pragma once

#include <istream>
#include <ostream>
#include <string>

#include <mivo_core/cmn/FileVersion.h>

#include "mivo_midi_app_core/mivo_midi_app_core_export.h"

// One voice track's record in the mixer: who it is (id and name, fixed for the
// record's life) and, in the product's subclass, its settings.
class MIVO_MIDI_APP_CORE_EXPORT TrackSettings {
public:
    TrackSettings();
    TrackSettings(unsigned short trackId, const std::string& trackName);
    TrackSettings(const TrackSettings& other);
    TrackSettings& operator=(const TrackSettings& other);
    virtual ~TrackSettings();

    virtual void LoadFromStream(std::istream& in, const cmn::FileVersion& version) = 0;
    virtual void WriteToStream(std::ostream& out) = 0;
    // Writes the record, reads it back and throws MixerIoError naming the first
    // field that differs.
    virtual void TestSerialization() = 0;

    unsigned short GetTrackId() const { return trackId; }
    const std::string& GetTrackName() const { return trackName; }

protected:
    unsigned short trackId;
    std::string trackName;
};
