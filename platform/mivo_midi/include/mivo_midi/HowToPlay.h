#pragma once

#include <mivo_core/mivo_midi/SongData.h>
#include <mivo_midi/PlayRegion.h>
#include <mivo_midi/UserControls.h>

#include <mivo_core/TL/Timeline.h>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace mivo_midi {

// How the loaded song is to be played at a position: its tempo map and meters,
// the tempo scales and transpositions of the changelog, and the user's controls,
// turned into MIDI-clock arithmetic for the show control.
//
// Units: ticks of the song; one MIDI clock is ticks per quarter / 24 ticks
// (truncated); clock numbers count the MIDI clocks since the downbeat of the bar;
// clock time is seconds per MIDI clock with every tempo scale applied; a tempo
// scale of 2 plays twice as fast.
//
// Thread safety: every operation takes the object's own lock.
class HowToPlay {
public:
    static constexpr double kHighSpeedScale = 8.0;

    explicit HowToPlay(UserControls& userControls);
    HowToPlay(const HowToPlay&) = delete;
    HowToPlay& operator=(const HowToPlay&) = delete;

    // The position the show control has reached (after every advance, seek or
    // jump). The first virtual operation, as the show control expects.
    virtual void UpdateToTickIndex(unsigned int tick);
    virtual ~HowToPlay();

    // A new song: its maps and ticks per quarter note; the position goes to 0, the
    // changelog regions are dropped and high speed ends. The song must outlive its use.
    void LoadSong(const SongData& song);
    // Tempo maps without a SongData (a song built in code).
    void LoadTimeline(const TL::Timeline& timeline, std::uint16_t ticksPerQuarter);
    void SetTempoScaleRegions(std::vector<TempoScaleRegion> regions);
    void SetTranspositionRegions(std::vector<TranspositionRegion> regions);

    // A seek: the position and the values that the clock is armed with after it.
    void SeekToTickIndex(unsigned int tick);
    unsigned int GetTickIndex() const;
    unsigned int GetTicksPerClock() const;
    std::uint16_t GetTicksPerQuarterNote() const;

    // (tick lies on a MIDI clock, first MIDI-clock tick at or after tick).
    std::pair<bool, unsigned int> GetNextClockTickIndex(unsigned int tick) const;
    unsigned int RoundDownToNearestClock(unsigned int tick) const;

    int GetClockNumber() const;
    int GetClockNumberAtTickIndex(unsigned int tick) const;
    double GetClockTime() const;
    double GetClockTimeAtTickIndex(unsigned int tick) const;
    int GetClocksPerClick() const;
    int GetClocksPerClickAtTickIndex(unsigned int tick) const;
    // Quarter notes per minute at the position, every scale applied.
    double GetBpm() const;
    double GetTempoScaleAtTickIndex(unsigned int tick) const;

    // Semitones at the position (user's plus the changelog's).
    int GetTranspositionValue() const;
    int GetTranspositionAtTickIndex(unsigned int tick) const;
    // (transposition at the position, transposition at the position before the
    // last advance): they differ when the last advance crossed a change.
    std::pair<int, int> GetTranspositionPair() const;

    // The values recorded by the last seek.
    double GetLastSeekClockTime() const;
    int GetLastSeekClocksPerClick() const;
    // Recompute the cached clock time / clocks per click at the position.
    void UpdateClockTime();
    void UpdateClocksPerClick();

    // Plays kHighSpeedScale times faster until the next seek or song load.
    void SetHighSpeed();
    void ClearHighSpeed();
    bool GetHighSpeed() const;

protected:
    mutable std::recursive_mutex mutex_;

private:
    unsigned int TicksPerClockLocked() const;
    double ClockTimeAtLocked(unsigned int tick) const;
    double ScaleAtLocked(unsigned int tick) const;
    int ClocksPerClickAtLocked(unsigned int tick) const;
    int ClockNumberAtLocked(unsigned int tick) const;
    int TranspositionAtLocked(unsigned int tick) const;

    UserControls& userControls_;
    TL::Timeline timeline_;
    std::uint16_t ticksPerQuarter_ = 480;
    std::vector<TempoScaleRegion> tempoScales_;
    std::vector<TranspositionRegion> transpositions_;
    unsigned int tick_ = 0;
    unsigned int previousTick_ = 0;
    double clockTime_ = 0.5 / 24;
    int clocksPerClick_ = 24;
    double lastSeekClockTime_ = 0.5 / 24;
    int lastSeekClocksPerClick_ = 24;
    bool highSpeed_ = false;
};

} // namespace mivo_midi
