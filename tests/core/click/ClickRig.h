#pragma once

#include <mivo_bellwyn/BellwynShowControl.h>
#include <mivo_midi_app_core/StandardMidiPlayer.h>

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_midi/ManualTimeSource.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace click_test {

// A player over the product's show control, its click level the player's click volume,
// recording what it plays on the time source given.
class ClickPlayer : public StandardMidiPlayer {
public:
    ClickPlayer(mivo_midi::ShowData& show, std::shared_ptr<mivo_midi::TimeSource> time);
    ~ClickPlayer() override;

    ShowControl& GetShowControl() override { return *control; }
    MidiShowControl& GetMidiShowControl() override { return *control; }

    std::unique_ptr<BellwynShowControl> control;
};

// One click as heard: where in the playback it came (ticks at the song's tempo
// since the first tick played, so that jumps show as what follows), its note
// and velocity.
struct Heard {
    unsigned int at = 0;
    int note = 0;
    int velocity = 0;
};

// Song "1" at 120 quarters a minute, 480 ticks a quarter, `bars` bars of one
// meter whose file asks for a click every `clocksPerClick` MIDI clocks: a piano
// note on the first tick (where playback time is measured from) and, unless
// `withClickTrack` is false, a click track whose downbeat note is 76 at 110 and
// whose other beats are 77 at 80.
mivo_midi::SongData MakeSong(
    int numerator, int denominator, int bars, bool withClickTrack = true, int clocksPerClick = 24);

// The show of that one song with its changelog, and a player over it whose
// clock runs as fast as the machine plays.
class ClickRig {
public:
    explicit ClickRig(mivo_midi::SongData song, const CL::ChangeLog& edits = {});
    ~ClickRig();

    // Plays song "1" from its start to its end; the clicks heard, in order.
    std::vector<Heard> PlayToEnd();
    // Click note-ons and note-offs heard in the last PlayToEnd.
    int ClickOns() const { return ons_; }
    int ClickOffs() const { return offs_; }

    std::shared_ptr<mivo_midi::ManualTimeSource> time;
    std::shared_ptr<mivo_midi::ManualTimeSource> guiTime;
    mivo_midi::ShowData show;
    std::unique_ptr<ClickPlayer> player;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool atEnd_ = false;
    int ons_ = 0;
    int offs_ = 0;
};

// "0A 480 960" : where each click came, "A" marking the accent (note 76).
std::string Describe(const std::vector<Heard>& heard);

} // namespace click_test
