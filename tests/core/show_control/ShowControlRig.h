#pragma once

#include <mivo_midi_app_core/MidiShowControl.h>

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/notify/EventObserver.h>
#include <mivo_midi/HowToPlayWithMidiClock.h>
#include <mivo_midi/ManualTimeSource.h>
#include <mivo_midi/MidiStreamCollection.h>
#include <mivo_midi/StandardMidiClockImpl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace show_control_test {

// Songs of 16 beats (480 ticks per quarter, so 20 ticks per MIDI clock) with
// one note every eighth: the note's pitch names its tick, so the notes that
// sound tell which tick ranges played, in order.
constexpr unsigned int kEighth = 240;
constexpr unsigned int kSongEnd = 16 * 480;
constexpr int kFirstPitch = 30;
// Song n's notes start at pitch kFirstPitch + 32 * (n - 1).
mivo_midi::ShowData MakeShow(int songs = 1);
unsigned int TickOfPitch(int pitch);
int SongOfPitch(int pitch);

// The concrete show control a product would supply: the show's streams and a
// how-to-play object over the clock.
class TestShowControl : public MidiShowControl {
public:
    TestShowControl(ActiveSongNumber& song, mivo_midi::ShowData& show, UserControls& controls,
        MidiClock& clock, std::function<bool()> attacca, std::function<bool()> caesuraStop,
        std::function<void()> hit);

    using MidiShowControl::AdvanceClock;
    using MidiShowControl::controlEventScan;
    using MidiShowControl::DoExpireFermata;
    using MidiShowControl::FindNextControlEventOnAdvance;
    using MidiShowControl::ProcessCaesura;
    using MidiShowControl::ProcessLoopEventsAtCurrentTickIndex;

protected:
    MidiStreamCollection& GetMidiStreamCollection() override { return streams_; }
    HowToPlayWithMidiClock& GetHowToPlayWithMidiClock() override { return howToPlay_; }

private:
    MidiStreamCollection streams_;
    HowToPlayWithMidiClock howToPlay_;
};

// What the GUI is told, as text: "flow:VAMP:2", "flow::0", "vampOn", "vampOff",
// "caesura:960".
class GuiLog {
public:
    GuiLog();
    std::vector<std::string> Take();
    std::vector<std::string> Flow(); // the flow-control messages only (kept)

private:
    notify::EventObserver observer_;
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

// A show, its active changelog and a show control with the player's callbacks
// played by the rig: attacca loads the next song as the player would, the
// caesura stop reports "not playing" unless told otherwise.
class ShowControlRig {
public:
    explicit ShowControlRig(
        const CL::ChangeLog& changelog, int songs = 1, std::shared_ptr<mivo_midi::TimeSource> time = nullptr);
    ~ShowControlRig();

    void Load(const std::string& songNumber);

    // One buffer as the output would ask for it.
    struct Filled {
        bool hasData = false;
        bool last = false;
        unsigned int tick = 0;
        std::vector<int> notesOn; // pitches
    };
    Filled Fill(bool first = false);

    // Fills until the song ends (or `limit` buffers), calling `beforeFill` with
    // the number of buffers filled so far; returns the sounding note ticks, as
    // "song:tick" when several songs are involved, else "tick".
    std::vector<std::string> Play(int limit = 2000, std::function<void(int, ShowControlRig&)> beforeFill = {},
        bool firstIsPrimed = true);

    mivo_midi::ShowData show;
    ActiveSongNumber song;
    UserControls controls;
    std::unique_ptr<mivo_midi::StandardMidiClockImpl> clock;
    std::unique_ptr<TestShowControl> control;
    std::atomic<int> caesuraStops { 0 }; // seekToCaesuraStop calls
    std::atomic<int> hits { 0 }; // hitCaesura calls (any thread)
    std::atomic<bool> playerIsPlaying { false };
    mivo_midi::MidiBuffer buffer;
    int songsInPlay = 1;
};

// Builds a changelog for song "1" (and more songs by number).
class ChangeLogBuilder {
public:
    ChangeLogBuilder& Cut(unsigned int start, unsigned int end, const std::string& song = "1");
    ChangeLogBuilder& Repeat(unsigned int start, unsigned int end, int count, const std::string& song = "1");
    ChangeLogBuilder& Vamp(unsigned int start, unsigned int end, int count, const std::string& song = "1");
    ChangeLogBuilder& Skip(unsigned int start, unsigned int end, const std::string& song = "1");
    ChangeLogBuilder& Caesura(unsigned int tick, const std::string& song = "1");
    ChangeLogBuilder& Marker(unsigned int tick, const std::string& song = "1");
    ChangeLogBuilder& Attacca(const std::string& song, int state);
    // The last event added acts only in the sibling product.
    ChangeLogBuilder& SiblingOnly();
    CL::ChangeLog Build() const { return changelog_; }

private:
    cmn::MivoEvent& Add(std::unique_ptr<cmn::MivoEvent> event, const std::string& song);
    CL::ChangeLog changelog_;
    cmn::MivoEvent* last_ = nullptr;
    int nextId_ = 1;
};

// "0,240,480" -> ticks; "a..b" expands to every eighth from a to b inclusive.
std::vector<std::string> Ticks(const std::string& ranges);

} // namespace show_control_test
