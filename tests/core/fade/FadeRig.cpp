/*
 * Test helpers for fades: a counter of completions that the fade thread bumps under a mutex and
 * tests wait on, readers of the channel volume messages recorded on the player's output, and clock
 * steps that advance the manual time source and then settle the rig before a check.
 */
#include "FadeRig.h"

namespace fade_test {

std::function<void()> Completions::Callback()
{
    return [this] {
        std::lock_guard lock(mutex_);
        ++count_;
        changed_.notify_all();
    };
}

int Completions::Count()
{
    std::lock_guard lock(mutex_);
    return count_;
}

bool Completions::WaitFor(int count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return count_ >= count; });
}

std::vector<int> SentVolumes(midi_player_test::PlayerRig& rig, int channel)
{
    std::vector<int> values;
    for (const auto& e : rig.player->GetMidiOutput().GetRecorder()->GetEvents()) {
        // Status 0xB0 is a MIDI control change and controller 7 is channel volume; data2 carries
        // the level.
        if (e.Kind() == 0xB0 && e.Channel() == channel && e.data1 == 7) {
            values.push_back(e.data2);
        }
    }
    return values;
}

std::optional<int> LastVolume(midi_player_test::PlayerRig& rig, int channel)
{
    const auto values = SentVolumes(rig, channel);
    if (values.empty()) {
        return std::nullopt;
    }
    return values.back();
}

void PlayFor(midi_player_test::PlayerRig& rig, double seconds)
{
    rig.player->LoadSong("1");
    rig.player->Play();
    rig.Settle();
    Step(rig, seconds);
}

void Step(midi_player_test::PlayerRig& rig, double seconds)
{
    rig.time->AdvanceBySeconds(seconds);
    rig.Settle();
}

} // namespace fade_test
