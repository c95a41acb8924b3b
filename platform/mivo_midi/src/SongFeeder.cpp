/*
 * Feeds a song into MIDI buffers one clock at a time. The constructor loads the song into
 * HowToPlay and seeks to tick 0. Fill advances tick_ by the ticks per clock, enqueues that span's
 * events and stamps the buffer with its position and time code. mutex_ guards tick_, so Seek,
 * GetTickIndex and ArmClock from other threads never see half a step.
 */
#include <mivo_midi/SongFeeder.h>

namespace mivo_midi {

SongFeeder::SongFeeder(MidiStream& stream, HowToPlay& howToPlay, UserControls& userControls)
    : stream_(stream)
    , howToPlay_(howToPlay)
    , userControls_(userControls)
{
    howToPlay_.LoadSong(stream_.GetSong());
    Seek(0);
}

void SongFeeder::Seek(unsigned int tick)
{
    std::lock_guard lock(mutex_);
    tick_ = tick;
    howToPlay_.SeekToTickIndex(tick);
    stream_.Seek(tick);
}

unsigned int SongFeeder::GetTickIndex() const
{
    std::lock_guard lock(mutex_);
    return tick_;
}

void SongFeeder::ArmClock(MidiClock& clock)
{
    std::lock_guard lock(mutex_);
    clock.ArmPlayback(howToPlay_.GetTicksPerClock(), howToPlay_.GetLastSeekClocksPerClick(),
        howToPlay_.GetLastSeekClockTime(), tick_, howToPlay_.GetClockNumberAtTickIndex(tick_));
}

void SongFeeder::Fill(MidiBuffer& buffer)
{
    std::lock_guard lock(mutex_);
    const unsigned int start = tick_;
    // At or past the end, tick_ stays put, so every later call also returns a last buffer.
    if (start >= stream_.GetEndTick()) {
        buffer.SetIsLastBuffer(true);
        buffer.SetHasData(true);
        return;
    }
    tick_ = start + howToPlay_.GetTicksPerClock();
    howToPlay_.UpdateToTickIndex(tick_);
    const auto [first, second] = howToPlay_.GetTranspositionPair();
    // The pair is taken as signed transpositions: the current one and the one before.
    const auto now = static_cast<signed char>(first);
    const auto before = static_cast<signed char>(second);
    // A first buffer gets the initial events at the previous transposition; otherwise a user
    // change, an unchanged transposition and a changed one each take their own enqueue path.
    if (buffer.GetIsFirstBuffer()) {
        stream_.EnqueueInitialEvents(tick_, before, buffer);
    } else if (userControls_.GetTranspositionChanged()) {
        stream_.EnqueueEvents(tick_, now, buffer, true);
    } else if (now == before) {
        stream_.EnqueueEvents(tick_, now, buffer, false);
    } else {
        stream_.EnqueueEventsWithPersistence(tick_, now, before, buffer, false);
    }
    const TL::Timeline& timeline = stream_.GetSong().GetTimeline();
    const auto tpq = stream_.GetSong().GetTicksPerQuarterNote();
    // Example: with 20 ticks per clock and start 100, events are enqueued up to 120, and the
    // buffer is stamped tick 100 with time code SecondsAt(100) to SecondsAt(120).
    buffer.SetTickIndex(start);
    buffer.SetClockNumber(howToPlay_.GetClockNumberAtTickIndex(start));
    buffer.SetClocksPerClick(howToPlay_.GetClocksPerClickAtTickIndex(start));
    buffer.SetTimeCodeSeconds(timeline.SecondsAt(start, tpq));
    buffer.SetNextTimeCodeSeconds(timeline.SecondsAt(tick_, tpq));
    buffer.SetHasData(true);
}

} // namespace mivo_midi
