#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>

namespace mivo_midi {

// Which tracks are muted, by track id. Written from the GUI thread and read
// without waiting: the output's copy by the thread that sends (it applies the
// mixer's mutes to each event as it sends it), a show's streams' copy by the
// buffer fill. One atomic flag per id, and a version that changes with every
// change so a reader can tell when to look for notes of newly muted tracks.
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
