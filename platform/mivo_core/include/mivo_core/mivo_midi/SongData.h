#pragma once

#include <mivo_core/mivo_midi/ScorePage.h>
#include <mivo_core/mivo_midi/VoiceData.h>
#include <mivo_core/mivo_midi/VoiceTrack.h>

#include <mivo_core/TL/BarNaming.h>
#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/TL/Timeline.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mivo_midi {

// What show.json says of one song (the MIDI file adds the rest).
struct SongInfo {
    std::string number; // "1", "2A", "10"
    std::string title;
    std::string midiFile; // bare file name inside the show's "songs" folder
    std::uint32_t startTick = 0; // where playback of the song starts
    std::uint32_t minStartTick = 0; // earliest tick an edit may start at
    std::optional<std::uint32_t> audioStartTick; // default: 0
    std::optional<std::uint32_t> audioEndTick; // default: the song's end tick
    bool attaccaDefault = false; // runs on into the next song without a stop
    std::vector<ScorePage> pages; // ascending page numbers
    TL::BarNaming barNaming;
};

// One song of a show: show.json's data for it and its MIDI file, read once and
// never changed afterwards (safe to read from any thread).
class SongData {
public:
    SongData() = default;
    // Tracks are the file's tracks by index. The click track ("Click" on channel 10)
    // is kept apart from the voice tracks; tracks without any channel event (a
    // tempo-only conductor track) are left out. Computes the bars and beats.
    // Throws std::invalid_argument when the bar naming cannot be applied.
    SongData(SongInfo info, std::uint16_t ticksPerQuarter, std::vector<VoiceTrack> tracks,
        TL::Timeline timeline, std::uint32_t endTick);

    const std::string& GetSongNumber() const { return info_.number; }
    const std::string& GetTitle() const { return info_.title; }
    const std::string& GetMidiFileName() const { return info_.midiFile; }
    const SongInfo& GetInfo() const { return info_; }
    std::uint16_t GetTicksPerQuarterNote() const { return ticksPerQuarter_; }

    std::uint32_t GetStartTick() const { return info_.startTick; }
    std::uint32_t GetMinStartTick() const { return info_.minStartTick; }
    // The song ends at its MIDI file's last end-of-track; ticks run from 0.
    std::uint32_t GetEndTick() const { return endTick_; }
    std::uint32_t GetLength() const { return endTick_; }
    std::uint32_t GetAudioStartTick() const { return info_.audioStartTick.value_or(0); }
    std::uint32_t GetAudioEndTick() const { return info_.audioEndTick.value_or(endTick_); }
    bool GetAttaccaDefault() const { return info_.attaccaDefault; }
    const std::vector<ScorePage>& GetScorePages() const { return info_.pages; }

    const VoiceData& GetVoiceData() const { return voices_; }
    // Null when the song has no click track.
    const VoiceTrack* GetClickTrack() const { return click_ ? &*click_ : nullptr; }

    const TL::Timeline& GetTimeline() const { return timeline_; }

    // Every beat from tick 0 to the end tick, in tick order.
    const std::vector<TL::BarsBeats>& GetBarsBeats() const { return barsBeats_; }
    // The beat at or before `tick` (the first beat for a tick before it); a
    // default BarsBeats for a song without beats.
    TL::BarsBeats GetBarBeatAt(std::uint32_t tick) const;
    // The label of the bar holding `tick`.
    std::string GetBarString(std::uint32_t tick) const;
    // Tick of the downbeat of the bar labelled `label` (or of its first beat, for a
    // pickup bar); empty when the song has no such bar.
    std::optional<std::uint32_t> GetBarTick(const std::string& label) const;

private:
    SongInfo info_;
    std::uint16_t ticksPerQuarter_ = 480;
    VoiceData voices_;
    std::optional<VoiceTrack> click_;
    TL::Timeline timeline_;
    std::uint32_t endTick_ = 0;
    std::vector<TL::BarsBeats> barsBeats_;
};

} // namespace mivo_midi
