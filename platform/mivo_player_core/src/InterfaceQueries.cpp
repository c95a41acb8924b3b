/*
 * Answers questions about bars, click values, markers, changelog panel events and repair reports.
 * Each one is handed to a function in mivo_ext::queries, together with the song data, the
 * changelog or the repair records it needs. Calls without a song argument work on the current
 * song. HasClickTrack and GetMarkers treat an empty song number as the current song.
 */
#include <mivo_player_core/Interface.h>

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/mivo_midi/SongData.h>
#include <mivo_player_core/queries/BarBeatQueries.h>
#include <mivo_player_core/queries/ClickResolutions.h>
#include <mivo_player_core/queries/Markers.h>
#include <mivo_player_core/queries/PanelEvents.h>

// The edit queries are the changelog model's own (queries/); the handle only
// says which song and which changelog they are asked of.

TL::BarsBeats Interface::GetBarBeatLeftByTick(unsigned int tick)
{
    // Always asks of the grid built with the click grid on.
    return mivo_ext::queries::GetBarBeatLeftByTick(EditGrid_(GetCurrentSongNumber(), true), tick);
}

unsigned int Interface::GetAvailableShiftAfterBarBeat(unsigned int tick, bool useClickGrid)
{
    // The song number is read once, so the grid and the end tick come from the same song even if
    // the current song changes between the two lookups.
    const std::string number = GetCurrentSongNumber();
    return mivo_ext::queries::GetAvailableShiftAfterBarBeat(
        EditGrid_(number, useClickGrid), SongOrThrow(number).GetEndTick(), tick);
}

std::vector<std::unique_ptr<cmn::MivoEvent>> Interface::GetChangeLogPanelEvents()
{
    return mivo_ext::queries::GetChangeLogPanelEvents(*changelog_, GetCurrentSongNumber());
}

std::map<std::string, std::vector<std::unique_ptr<cmn::MivoEvent>>>
Interface::GetChangeLogPanelEventsForAllSongs()
{
    return mivo_ext::queries::GetChangeLogPanelEventsForAllSongs(*changelog_, showData);
}

std::vector<int> Interface::GetClickValues(unsigned int start, unsigned int end)
{
    return mivo_ext::queries::GetClickValues(CurrentSong(), start, end);
}

bool Interface::HasClickTrack(const std::string& songNumber)
{
    return SongOrThrow(songNumber.empty() ? GetCurrentSongNumber() : songNumber).GetClickTrack() != nullptr;
}

std::vector<cmn::MivoEvent*> Interface::GetMarkers(const std::string& songNumber)
{
    return mivo_ext::queries::GetMarkers(
        *changelog_, songNumber.empty() ? GetCurrentSongNumber() : songNumber);
}

std::map<std::string, std::vector<std::unique_ptr<cmn::MivoEvent>>> Interface::GetMarkersForAllSongs()
{
    return mivo_ext::queries::GetMarkersForAllSongs(*changelog_, showData);
}

std::string Interface::GetModifiedClickEditLog()
{
    // These four repair reports read only repairs_, not the current song.
    return mivo_ext::queries::GetModifiedClickEditLog(repairs_);
}

std::string Interface::GetTempoScaleWarnings()
{
    return mivo_ext::queries::GetTempoScaleWarnings(repairs_);
}

int Interface::GetInvertedLoopEventCount()
{
    return mivo_ext::queries::GetInvertedLoopEventCount(repairs_);
}

std::string Interface::GetInvertedLoopEventDescription()
{
    return mivo_ext::queries::GetInvertedLoopEventDescription(repairs_);
}
