/*
 * Implements the Interface's position and song calls: seeking by tick, bar label or measure,
 * loading songs, matching typed song numbers and reading song extents and bar-beat grids. Most
 * calls forward to the player, the transport, or the song data reached through SongOrThrow or
 * CurrentSong. A song number is first matched exactly and then in normalized form, so a typed
 * variant still reaches the stored number. Bar-beat grids are built on each call from the song
 * data and that song's log in the changelog.
 */
#include <mivo_player_core/Interface.h>

#include <mivo_core/CL/Editor.h>
#include <mivo_player_core/InterfacePlayerTransport.h>
#include <mivo_player_core/Player.h>
#include <mivo_player_core/ShowControl.h>
#include <mivo_player_core/gui/GuiUpdate.h>
#include <mivo_player_core/queries/BarBeatQueries.h>
#include <mivo_player_core/queries/EditGrid.h>

#include <algorithm>
#include <cctype>

namespace {

// A song number as people may type it: without surrounding blanks, in capitals,
// and with the leading zeros of every number dropped ("02a " -> "2A").
std::string Normalized(const std::string& text)
{
    // Only blanks and tabs are trimmed. A text made of nothing else gives an empty result, and
    // GetActualSongNumber never matches an empty result.
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    std::string out;
    for (std::size_t i = first; i <= last; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool runStart = out.empty() || std::isdigit(static_cast<unsigned char>(out.back())) == 0;
        const bool nextIsDigit = i < last && std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0;
        // A zero is dropped only when it opens a digit run and another digit follows it. So "A007"
        // gives "A7": both zeros come after 'A' and before another digit. "10" keeps its zero, and
        // a lone "0" stays "0".
        if (c == '0' && runStart && nextIsDigit) {
            continue; // a leading zero of a longer number
        }
        out.push_back(static_cast<char>(std::toupper(c)));
    }
    return out;
}

} // namespace

unsigned int Interface::GetTickIndex()
{
    return GetPlayer().GetGuiUpdate().GetTickIndex();
}

void Interface::Seek(unsigned int tick)
{
    GetPlayer().Seek(tick);
}

// When the current song has no bar with that label, this returns false and leaves the position
// where it was.
bool Interface::SeekToBar(const std::string& barLabel)
{
    const std::optional<std::uint32_t> tick = CurrentSong().GetBarTick(barLabel);
    if (!tick) {
        return false;
    }
    Seek(*tick);
    return true;
}

void Interface::SeekLeft()
{
    Transport().SeekLeft();
}

void Interface::SeekRight()
{
    Transport().SeekRight();
}

void Interface::SeekToNextMeasure()
{
    GetPlayer().SeekToNextMeasure();
}

void Interface::SeekToPreviousMeasure()
{
    GetPlayer().SeekToPreviousMeasure();
}

void Interface::LoadSong(const std::string& songNumber)
{
    // The song is looked up through SongOrThrow before the transport or the editor is touched.
    SongOrThrow(songNumber);
    Transport().LoadSong(songNumber);
    // The editor works on the song that plays.
    editor_->SelectSongLogForEditing(songNumber);
}

void Interface::LoadSongAtTime(const std::string& songNumber, unsigned int tick)
{
    // The seek comes after the load, so it places the playhead in the song just loaded.
    LoadSong(songNumber);
    Seek(tick);
}

bool Interface::SongExists(const std::string& songNumber)
{
    // This test rests on GetActualSongNumber throwing std::out_of_range. Any other exception
    // passes through to the caller.
    try {
        GetActualSongNumber(songNumber);
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}

std::string Interface::GetActualSongNumber(const std::string& songNumber)
{
    if (showData.HasSong(songNumber)) {
        return songNumber;
    }
    // An exact match wins. Otherwise the first stored number with the same normalized form is
    // returned, in the order GetSongNumbers gives, so "02a" finds a song stored as "2A".
    const std::string wanted = Normalized(songNumber);
    if (!wanted.empty()) {
        for (const std::string& number : showData.GetSongNumbers()) {
            if (Normalized(number) == wanted) {
                return number;
            }
        }
    }
    throw std::out_of_range("The show has no song \"" + songNumber + "\".");
}

std::string Interface::GetCurrentSongNumber()
{
    return GetPlayer().GetActiveSongNumber().Get();
}

std::pair<std::string, unsigned int> Interface::LookupPage(unsigned int page)
{
    const auto found = showData.LookupPage(page);
    if (!found) {
        // A page missing from the score throws rather than returning an empty pair.
        throw std::out_of_range("The score has no page " + std::to_string(page) + ".");
    }
    return { found->first, found->second };
}

TL::BarsBeats Interface::GetBarBeatByTick(unsigned int tick, bool useClickGrid, bool atOrBefore)
{
    // With atOrBefore set, the left lookup is used on the grid; otherwise the plain lookup is
    // used.
    const std::vector<TL::BarsBeats> grid = EditGrid_(GetCurrentSongNumber(), useClickGrid);
    return atOrBefore ? mivo_ext::queries::GetBarBeatLeftByTick(grid, tick)
                      : mivo_ext::queries::GetBarBeatByTick(grid, tick);
}

std::string Interface::GetBarString(unsigned int tick)
{
    return CurrentSong().GetBarString(tick);
}

std::string Interface::GetBarString(const std::string& songNumber, unsigned int tick)
{
    return SongOrThrow(songNumber).GetBarString(tick);
}

TL::TimelineSequence<TL::BarsBeats> Interface::GetBarsBeats(const std::string& songNumber, bool useClickGrid)
{
    return TL::TimelineSequence<TL::BarsBeats>(EditGrid_(songNumber, useClickGrid));
}

std::vector<TL::BarsBeats> Interface::EditGrid_(const std::string& songNumber, bool useClickGrid)
{
    const mivo_midi::SongData& song = SongOrThrow(songNumber);
    // The song log is found by the number the song data carries, not by the text passed in.
    return mivo_ext::queries::BuildEditGrid(
        song, changelog_->FindSongLog(song.GetSongNumber()), useClickGrid);
}

TL::Timeline Interface::GetTimeline()
{
    return CurrentSong().GetTimeline();
}

unsigned int Interface::GetSongStartTickIndex(const std::string& songNumber)
{
    return SongOrThrow(songNumber).GetStartTick();
}

unsigned int Interface::GetSongLength(const std::string& songNumber)
{
    return SongOrThrow(songNumber).GetLength();
}

unsigned int Interface::GetSongAudioStartTick(const std::string& songNumber)
{
    return SongOrThrow(songNumber).GetAudioStartTick();
}

unsigned int Interface::GetSongAudioEndTick(const std::string& songNumber)
{
    return SongOrThrow(songNumber).GetAudioEndTick();
}

unsigned int Interface::GetMinStartTickIndex()
{
    return GetPlayer().GetMinStartTickIndex();
}
