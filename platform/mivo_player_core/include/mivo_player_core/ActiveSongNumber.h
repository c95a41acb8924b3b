#pragma once

#include <mutex>
#include <shared_mutex>
#include <string>

// The number of the song the player has loaded, under a reader/writer lock: the
// output thread reads it while it moves into the next song, the GUI thread while
// it shows the position, the player writes it when a song is loaded.
//
// Readers that must hold the number steady across several steps take `mutex`
// shared themselves (see ShowControl's song load) and read `songNumber`.
class ActiveSongNumber {
public:
    ActiveSongNumber() = default;
    explicit ActiveSongNumber(std::string songNumber)
        : songNumber(std::move(songNumber))
    {
    }
    ActiveSongNumber(const ActiveSongNumber&) = delete;
    ActiveSongNumber& operator=(const ActiveSongNumber&) = delete;

    // A copy, under the reader lock.
    std::string Get() const
    {
        std::shared_lock lock(mutex);
        return songNumber;
    }
    void Set(const std::string& number)
    {
        std::unique_lock lock(mutex);
        songNumber = number;
    }
    // Byte-for-byte comparison under the reader lock.
    bool Equals(const std::string& number) const
    {
        std::shared_lock lock(mutex);
        return songNumber == number;
    }

    mutable std::shared_mutex mutex;
    std::string songNumber; // guarded by mutex
};
