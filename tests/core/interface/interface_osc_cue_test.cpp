// The changelog's OSC cues go out when their tick sounds, with the note at that
// tick, on the real player and a real clock (where the engine fills a look-ahead
// ahead of what sounds): through a change of tempo, a pause and a resume.

#include "InterfaceTestShow.h"

#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Osc.h>
#include <mivo_midi/MidiOutput.h>
#include <mivo_midi/RecorderSink.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace interface_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// When each cue was handed over to be sent now, and which were held instead.
class CueClock : public mivo::PlayerOscCallback {
public:
    void ExecuteEvent(const CL::Osc& cue, unsigned int) override
    {
        std::lock_guard lock(mutex_);
        sent_.push_back({ cue.start(), Clock::now() });
    }
    void EnqueueEvent(const CL::Osc& cue, unsigned int) override
    {
        std::lock_guard lock(mutex_);
        held_.push_back(cue.start());
    }
    void SetPort(unsigned short) override { }

    struct Sent {
        unsigned int tick;
        Clock::time_point at;
    };
    std::vector<Sent> SentCues() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    std::vector<unsigned int> Held() const
    {
        std::lock_guard lock(mutex_);
        return held_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
    std::vector<unsigned int> held_;
};

// The small show's song 1 has one note a beat, pitch 40 on the first.
int PitchAt(unsigned int tick)
{
    return 40 + static_cast<int>(tick / kSmallTicksPerQuarter);
}

// When each pitch's note-on went out (the first time it did).
std::map<int, Clock::time_point> NoteTimes(mivo::Bellwyn2Interface& player)
{
    std::map<int, Clock::time_point> times;
    for (const mivo_midi::RecordedEvent& e : player.GetMidiOutput().GetRecorder()->GetEvents()) {
        if (e.IsNoteOn()) {
            times.emplace(e.data1, Clock::time_point(e.actual.time_since_epoch()));
        }
    }
    return times;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::unique_ptr<mivo::Bellwyn2Interface> PlayerWithCues(
    const TempFolder& temp, std::shared_ptr<CueClock> cues, std::vector<unsigned int> ticks)
{
    auto player = MakeRealTimePlayer(WriteSmallShow(temp), std::move(cues));
    CL::Editor* editor = player->GetChangeLogEditor();
    editor->SelectSongLogForEditing("1");
    int n = 0;
    for (unsigned int tick : ticks) {
        editor->AddEvent(CL::Osc(tick, "S" + std::to_string(++n), CL::OscProperties("/cue/go", "")));
    }
    player->LoadNewChangeLog();
    player->Seek(0);
    return player;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
{
    const auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A cue is told after its note went out, never before it (when it was sent as
// its buffer was filled it went a look-ahead, 150 ms, early). How soon after is
// the machine's: a loaded one may stall a thread for a scheduling period, so
// here only more than the look-ahead fails. bench/midi measures the real figure.
constexpr double kEarliestMs = -1.0;
constexpr double kLatestMs = 150.0;

void ExpectWithItsNote(double cueMinusNoteMs, unsigned int tick)
{
    EXPECT_GE(cueMinusNoteMs, kEarliestMs) << "the cue at " << tick << " went before its note";
    EXPECT_LE(cueMinusNoteMs, kLatestMs) << "the cue at " << tick << " went long after its note";
}

TEST(OscCueTiming, EachCueGoesOutWithTheNoteAtItsTickAcrossATempoChange)
{
    TempFolder temp;
    auto cues = std::make_shared<CueClock>();
    const std::vector<unsigned int> ticks { 480, 960, 1920, 2400 };
    auto player = PlayerWithCues(temp, cues, ticks);
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return cues->SentCues().size() >= 2; }));
    player->SetTempoScale(1.5); // heard from the next MIDI clock on
    ASSERT_TRUE(WaitFor([&] { return cues->SentCues().size() == ticks.size(); }));
    player->Stop();
    player->GetMidiOutput().WaitUntilIdle();

    const auto notes = NoteTimes(*player);
    const auto sent = cues->SentCues();
    ASSERT_EQ(sent.size(), ticks.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].tick, ticks[i]);
        ASSERT_TRUE(notes.count(PitchAt(sent[i].tick))) << sent[i].tick;
        ExpectWithItsNote(Ms(sent[i].at - notes.at(PitchAt(sent[i].tick))), ticks[i]);
    }
    EXPECT_TRUE(cues->Held().empty());
    player->Shutdown();
}

TEST(OscCueTiming, ACueWhoseTickAPauseCameBeforeGoesOutOnlyWhenItSoundsAfterTheResume)
{
    TempFolder temp;
    auto cues = std::make_shared<CueClock>();
    const unsigned int cueTick = 1920; // two seconds in
    auto player = PlayerWithCues(temp, cues, { cueTick });
    player->Play();
    // A quarter before the cue: well inside the look-ahead, so it is filled.
    ASSERT_TRUE(WaitFor([&] { return player->GetTickIndex() >= cueTick - 480; }));
    player->Pause();
    std::this_thread::sleep_for(300ms);
    const auto notesAtPause = NoteTimes(*player);
    if (notesAtPause.count(PitchAt(cueTick))) {
        GTEST_SKIP() << "the machine was too slow: the pause came after the cue's tick";
    }
    EXPECT_TRUE(cues->SentCues().empty()) << "sent before its tick sounded";
    EXPECT_TRUE(cues->Held().empty());

    player->Continue();
    ASSERT_TRUE(WaitFor([&] { return !cues->SentCues().empty(); }));
    std::this_thread::sleep_for(100ms);
    player->Stop();
    player->GetMidiOutput().WaitUntilIdle();
    const auto sent = cues->SentCues();
    ASSERT_EQ(sent.size(), 1u);
    const auto notes = NoteTimes(*player);
    ASSERT_TRUE(notes.count(PitchAt(cueTick)));
    ExpectWithItsNote(Ms(sent[0].at - notes.at(PitchAt(cueTick))), cueTick);
    player->Shutdown();
}

} // namespace
