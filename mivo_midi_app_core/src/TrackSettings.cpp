/*
 * Holds a track's id and name; a default-built one has id 0 and an empty name, and copies are
 * member-wise.
 */
#include "mivo_midi_app_core/TrackSettings.h"

TrackSettings::TrackSettings()
    : trackId(0)
{
}

TrackSettings::TrackSettings(unsigned short trackId, const std::string& trackName)
    : trackId(trackId)
    , trackName(trackName)
{
}

TrackSettings::TrackSettings(const TrackSettings& other) = default;

TrackSettings& TrackSettings::operator=(const TrackSettings& other) = default;

TrackSettings::~TrackSettings() = default;
