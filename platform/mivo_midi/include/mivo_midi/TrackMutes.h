#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>

namespace mivo_midi {

// Which tracks are muted, by track id, shared by the streams of a show. Written
// from the GUI thread, read by the buffer fill on the output thread: one atomic
// flag per id, and a version that changes with every change so a stream can tell
// when to look for notes of newly muted tracks.
class TrackMutes {
public:
    TrackMutes();

    void Mute(unsigned short trackId);
    void Unmute(unsigned short trackId);
    // The listed tracks get their flag; every other track is unmuted.
    void SetMuted(const std::map<unsigned short, bool>& muted);
    bool IsMuted(unsigned short trackId) const;
    // Takes every flag of `other` (one change of the version).
    void CopyFrom(const TrackMutes& other);
    std::uint64_t GetVersion() const { return version_.load(std::memory_order_acquire); }

private:
    static constexpr std::size_t kWords = 65536 / 64;
    std::array<std::atomic<std::uint64_t>, kWords> bits_;
    std::atomic<std::uint64_t> version_ { 0 };
};

} // namespace mivo_midi
