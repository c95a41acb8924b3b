/*
 * Holds the playback state of one song's timeline under one mutex: the current tick, the tempo and
 * meter there, and the user's and region-based tempo scales and transpositions. Loading a timeline
 * resets the position and the regions. UpdateToTickIndex follows playback, while SeekToTickIndex
 * jumps and also records the clock time and clocks per click at the jump. Getters derive seconds
 * per MIDI clock, clocks per click, bar position, BPM and transposition, either at the current
 * tick or at any tick asked for, reading the user controls on each call.
 */
#include <mivo_midi/HowToPlay.h>

#include <mivo_midi/TicksPerClock.h>

#include <algorithm>

namespace mivo_midi {

HowToPlay::HowToPlay(UserControls& userControls)
    : userControls_(userControls)
{
    // Computed from the default timeline so the getters answer before any song is loaded; the seek
    // values start equal to them.
    UpdateClockTime();
    UpdateClocksPerClick();
    lastSeekClockTime_ = clockTime_;
    lastSeekClocksPerClick_ = clocksPerClick_;
}

HowToPlay::~HowToPlay() = default;

void HowToPlay::UpdateToTickIndex(unsigned int tick)
{
    std::lock_guard lock(mutex_);
    // The tick before the move is kept so GetTranspositionPair can compare the old and new
    // positions.
    previousTick_ = tick_;
    tick_ = tick;
    clockTime_ = ClockTimeAtLocked(tick);
    clocksPerClick_ = ClocksPerClickAtLocked(tick);
}

void HowToPlay::LoadSong(const SongData& song)
{
    LoadTimeline(song.GetTimeline(), song.GetTicksPerQuarterNote());
}

void HowToPlay::LoadTimeline(const TL::Timeline& timeline, std::uint16_t ticksPerQuarter)
{
    std::lock_guard lock(mutex_);
    timeline_ = timeline;
    // A division of 0 cannot give ticks per clock, so 480 is assumed instead.
    ticksPerQuarter_ = ticksPerQuarter == 0 ? 480 : ticksPerQuarter;
    // Regions and high speed belong to the previous song and are dropped.
    tempoScales_.clear();
    transpositions_.clear();
    highSpeed_ = false;
    tick_ = previousTick_ = 0;
    clockTime_ = lastSeekClockTime_ = ClockTimeAtLocked(0);
    clocksPerClick_ = lastSeekClocksPerClick_ = ClocksPerClickAtLocked(0);
}

void HowToPlay::SetTempoScaleRegions(std::vector<TempoScaleRegion> regions)
{
    std::lock_guard lock(mutex_);
    tempoScales_ = std::move(regions);
    // Clock time is refreshed because scale regions change it; clocks per click do not depend on
    // them.
    clockTime_ = ClockTimeAtLocked(tick_);
}

void HowToPlay::SetTranspositionRegions(std::vector<TranspositionRegion> regions)
{
    std::lock_guard lock(mutex_);
    transpositions_ = std::move(regions);
}

void HowToPlay::SeekToTickIndex(unsigned int tick)
{
    std::lock_guard lock(mutex_);
    // A jump ends high speed and sets previousTick_ to the target, so the transposition pair shows
    // no change across the jump.
    highSpeed_ = false;
    UpdateToTickIndex(tick);
    previousTick_ = tick;
    // The clock time and clocks per click at the target become the last seek's values.
    lastSeekClockTime_ = clockTime_;
    lastSeekClocksPerClick_ = clocksPerClick_;
}

unsigned int HowToPlay::GetTickIndex() const
{
    std::lock_guard lock(mutex_);
    return tick_;
}

unsigned int HowToPlay::GetTicksPerClock() const
{
    std::lock_guard lock(mutex_);
    return TicksPerClockLocked();
}

std::uint16_t HowToPlay::GetTicksPerQuarterNote() const
{
    std::lock_guard lock(mutex_);
    return ticksPerQuarter_;
}

unsigned int HowToPlay::TicksPerClockLocked() const
{
    return TicksPerMidiClock(ticksPerQuarter_);
}

std::pair<bool, unsigned int> HowToPlay::GetNextClockTickIndex(unsigned int tick) const
{
    std::lock_guard lock(mutex_);
    const unsigned int tpc = TicksPerClockLocked();
    // With 20 ticks per clock, tick 40 is on a clock and gives {true, 40}; tick 45 gives {false,
    // 60}, the next clock.
    const unsigned int rest = tick % tpc;
    if (rest == 0) {
        return { true, tick };
    }
    return { false, tick - rest + tpc };
}

unsigned int HowToPlay::RoundDownToNearestClock(unsigned int tick) const
{
    std::lock_guard lock(mutex_);
    // At 20 ticks per clock, tick 45 rounds down to 40.
    return tick - tick % TicksPerClockLocked();
}

int HowToPlay::ClockNumberAtLocked(unsigned int tick) const
{
    const TL::Meter& meter = timeline_.MeterAt(tick);
    // At least one tick, so a meter reporting zero bar length cannot divide by zero.
    const std::uint32_t bar = std::max<std::uint32_t>(1, meter.BarTicks(ticksPerQuarter_));
    const std::uint32_t intoBar = (tick - meter.tick) % bar;
    // Clocks since the bar began, counted from the meter's own start, so each bar's first clock is
    // 0.
    return static_cast<int>(intoBar / TicksPerClockLocked());
}

int HowToPlay::GetClockNumber() const
{
    std::lock_guard lock(mutex_);
    return ClockNumberAtLocked(tick_);
}

int HowToPlay::GetClockNumberAtTickIndex(unsigned int tick) const
{
    std::lock_guard lock(mutex_);
    return ClockNumberAtLocked(tick);
}

double HowToPlay::ScaleAtLocked(unsigned int tick) const
{
    double scale = userControls_.GetTempoScale();
    // Containing regions multiply, so overlapping regions of 0.5 and 2.0 leave the user's scale as
    // it is; values of 0 or below are ignored.
    for (const TempoScaleRegion& region : tempoScales_) {
        if (region.Contains(tick) && region.value > 0.0) {
            scale *= region.value;
        }
    }
    if (highSpeed_) {
        scale *= kHighSpeedScale;
    }
    return scale;
}

double HowToPlay::ClockTimeAtLocked(unsigned int tick) const
{
    const TL::Tempo& tempo = timeline_.TempoAt(tick);
    const double quarterSeconds
        = (tempo.microsecondsPerQuarter == 0 ? TL::Tempo::kDefaultMicrosecondsPerQuarter
                                             : tempo.microsecondsPerQuarter)
        / 1e6;
    // Seconds per MIDI clock at 24 per quarter: 500000 microseconds per quarter is 0.5 s, about
    // 0.0208 s per clock, and half that at scale 2.
    return quarterSeconds / 24.0 / ScaleAtLocked(tick);
}

double HowToPlay::GetClockTime() const
{
    std::lock_guard lock(mutex_);
    // The user's scale may have changed since the last update: always current.
    return ClockTimeAtLocked(tick_);
}

double HowToPlay::GetClockTimeAtTickIndex(unsigned int tick) const
{
    std::lock_guard lock(mutex_);
    return ClockTimeAtLocked(tick);
}

int HowToPlay::ClocksPerClickAtLocked(unsigned int tick) const
{
    const TL::Meter& meter = timeline_.MeterAt(tick);
    if (meter.clocksPerClick > 0) {
        return meter.clocksPerClick;
    }
    // Without an explicit value the result is 96 / denominator: 4 gives 24 and 8 gives 12, 128
    // gives 0 and is raised to 1, and a zero denominator gives 24.
    return meter.denominator > 0 ? std::max(1, 96 / meter.denominator) : 24;
}

int HowToPlay::GetClocksPerClick() const
{
    std::lock_guard lock(mutex_);
    // The cached value from the last update or seek, where GetClockTime recomputes.
    return clocksPerClick_;
}

int HowToPlay::GetClocksPerClickAtTickIndex(unsigned int tick) const
{
    std::lock_guard lock(mutex_);
    return ClocksPerClickAtLocked(tick);
}

double HowToPlay::GetBpm() const
{
    std::lock_guard lock(mutex_);
    // 60 / (24 × clock time) reduces to 60 × scale / quarter seconds, so 0.5 s quarters at scale 1
    // give 120.
    return 60.0 / (24.0 * ClockTimeAtLocked(tick_));
}

double HowToPlay::GetTempoScaleAtTickIndex(unsigned int tick) const
{
    std::lock_guard lock(mutex_);
    return ScaleAtLocked(tick);
}

int HowToPlay::TranspositionAtLocked(unsigned int tick) const
{
    int semitones = userControls_.GetTransposition();
    for (const TranspositionRegion& region : transpositions_) {
        if (region.Contains(tick)) {
            semitones += region.value;
        }
    }
    // User and region semitones add up and are clamped to ±127.
    return std::clamp(semitones, -127, 127);
}

int HowToPlay::GetTranspositionValue() const
{
    std::lock_guard lock(mutex_);
    return TranspositionAtLocked(tick_);
}

int HowToPlay::GetTranspositionAtTickIndex(unsigned int tick) const
{
    std::lock_guard lock(mutex_);
    return TranspositionAtLocked(tick);
}

std::pair<int, int> HowToPlay::GetTranspositionPair() const
{
    std::lock_guard lock(mutex_);
    // The current tick's value comes first and the previous tick's second.
    return { TranspositionAtLocked(tick_), TranspositionAtLocked(previousTick_) };
}

double HowToPlay::GetLastSeekClockTime() const
{
    std::lock_guard lock(mutex_);
    return lastSeekClockTime_;
}

int HowToPlay::GetLastSeekClocksPerClick() const
{
    std::lock_guard lock(mutex_);
    return lastSeekClocksPerClick_;
}

void HowToPlay::UpdateClockTime()
{
    std::lock_guard lock(mutex_);
    clockTime_ = ClockTimeAtLocked(tick_);
}

void HowToPlay::UpdateClocksPerClick()
{
    std::lock_guard lock(mutex_);
    clocksPerClick_ = ClocksPerClickAtLocked(tick_);
}

void HowToPlay::SetHighSpeed()
{
    std::lock_guard lock(mutex_);
    // Every scale is multiplied by kHighSpeedScale until high speed is cleared, a seek happens or
    // a timeline is loaded.
    highSpeed_ = true;
    clockTime_ = ClockTimeAtLocked(tick_);
}

void HowToPlay::ClearHighSpeed()
{
    std::lock_guard lock(mutex_);
    highSpeed_ = false;
    clockTime_ = ClockTimeAtLocked(tick_);
}

bool HowToPlay::GetHighSpeed() const
{
    std::lock_guard lock(mutex_);
    return highSpeed_;
}

} // namespace mivo_midi
