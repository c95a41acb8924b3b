/*
 * Keeps one mute bit per track id in an array of atomic 64-bit words, so one thread can read mutes
 * while others change them without a lock. Each change bumps version_ after its bits are stored,
 * so a reader can compare versions to learn that something changed.
 */
#include <mivo_midi/TrackMutes.h>

namespace mivo_midi {

TrackMutes::TrackMutes()
{
    for (auto& word : bits_) {
        word.store(0, std::memory_order_relaxed);
    }
}

void TrackMutes::Mute(unsigned short trackId)
{
    // Track id 70 sets bit 6 of word 1; callers keep ids below kWords * 64.
    bits_[trackId / 64].fetch_or(std::uint64_t { 1 } << (trackId % 64), std::memory_order_release);
    version_.fetch_add(1, std::memory_order_acq_rel);
}

void TrackMutes::Unmute(unsigned short trackId)
{
    bits_[trackId / 64].fetch_and(~(std::uint64_t { 1 } << (trackId % 64)), std::memory_order_release);
    version_.fetch_add(1, std::memory_order_acq_rel);
}

void TrackMutes::SetMuted(const std::map<unsigned short, bool>& muted)
{
    // The whole new set is built first: tracks absent from the map, or mapped to false, end up
    // unmuted. The words are then stored one by one, so a reader may briefly see some old words
    // and some new ones.
    std::array<std::uint64_t, kWords> next {};
    for (const auto& [id, isMuted] : muted) {
        if (isMuted) {
            next[id / 64] |= std::uint64_t { 1 } << (id % 64);
        }
    }
    for (std::size_t i = 0; i < kWords; ++i) {
        bits_[i].store(next[i], std::memory_order_release);
    }
    version_.fetch_add(1, std::memory_order_acq_rel);
}

bool TrackMutes::IsMuted(unsigned short trackId) const
{
    return (bits_[trackId / 64].load(std::memory_order_acquire) >> (trackId % 64)) & 1u;
}

void TrackMutes::CopyFrom(const TrackMutes& other)
{
    for (std::size_t i = 0; i < kWords; ++i) {
        bits_[i].store(other.bits_[i].load(std::memory_order_acquire), std::memory_order_release);
    }
    version_.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace mivo_midi
