#pragma once

#include <PlayerRig.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace fade_test {

// Counts the runs of a fade's completion, which come on the player's fade thread.
class Completions {
public:
    std::function<void()> Callback();
    int Count();
    // Waits (real time) until there have been `count` runs.
    bool WaitFor(int count, std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// The volume values (controller 7) sent on `channel` so far, oldest first.
std::vector<int> SentVolumes(midi_player_test::PlayerRig& rig, int channel = 0);
// The last of them; none when nothing was sent.
std::optional<int> LastVolume(midi_player_test::PlayerRig& rig, int channel = 0);
// Plays song "1" from its start and lets `seconds` of it sound.
void PlayFor(midi_player_test::PlayerRig& rig, double seconds);
// Steps the clock and waits until the output has done what is due.
void Step(midi_player_test::PlayerRig& rig, double seconds);

} // namespace fade_test
