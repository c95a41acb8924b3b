// MIDI remote commands and the conduct beat, and the OSC cues of the product's
// player, on a show of our own with MIDI sources stood in for.

#include "FakeJack.h"
#include "InterfaceTestShow.h"

#include <kit/Exceptions.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Osc.h>
#include <mivo_midi/midi_commands/CommandIds.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace interface_test;
using Mode = mivo_midi::ManualTimeSource::Mode;

namespace interface_test_midi {

// The flow-control label the next Play sends: "PickupBeat" when playback waits
// for the conductor, "ClearPickupBeat" when it runs on its own.
std::string PlayAndTell(mivo::Bellwyn2Interface& player, PlayerLog& log)
{
    player.Stop();
    log.Take();
    player.Play();
    const std::vector<std::string> got = log.Take();
    player.Stop();
    return got.empty() ? "" : got.back();
}

} // namespace interface_test_midi

namespace {

class MidiRemote : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = WriteSmallShow(temp);
        // The clock never moves: a play waits at its start, for the beat or not.
        player = MakePlayer(folder, nullptr, Mode::Manual);
    }
    void TearDown() override { player->Shutdown(); }

    std::string PlayAndTell() { return interface_test_midi::PlayAndTell(*player, log); }

    TempFolder temp;
    std::string folder;
    std::unique_ptr<mivo::Bellwyn2Interface> player;
    PlayerLog log;
};

TEST_F(MidiRemote, PlaybackWaitsForTheConductorOnlyWhereAConductBeatIsLearned)
{
    EXPECT_EQ(PlayAndTell(), "ClearPickupBeat") << "no source";

    player->SetMidiSource(0);
    EXPECT_EQ(PlayAndTell(), "ClearPickupBeat") << "nothing learned yet";

    // Learned from the source itself.
    player->LearnMidiCommand(midi_commands::ConductBeat);
    EXPECT_TRUE(player->IsMidiCommandLearning(midi_commands::ConductBeat));
    player->InjectMidiMessage({ 0x91, 60, 100 });
    EXPECT_FALSE(player->IsMidiCommandLearning(midi_commands::ConductBeat));
    EXPECT_EQ(player->GetLearnedCommands().at(midi_commands::ConductBeat).note, 60);
    EXPECT_EQ(PlayAndTell(), "PickupBeat");

    // Another source has its own commands.
    player->SetMidiSource(1);
    EXPECT_EQ(player->GetConnectedSourceIndex(), 1);
    EXPECT_TRUE(player->GetLearnedCommands().empty());
    EXPECT_EQ(PlayAndTell(), "ClearPickupBeat");
    player->SetMidiCommand(midi_commands::ConductBeat, 0xB0, 0, 64);
    EXPECT_EQ(PlayAndTell(), "PickupBeat");

    player->SetMidiSource(0);
    EXPECT_EQ(PlayAndTell(), "PickupBeat") << "source 0 kept its beat";
    player->SetMidiSource(-1);
    EXPECT_FALSE(player->HasMidiSource());
    EXPECT_EQ(PlayAndTell(), "ClearPickupBeat") << "nobody can give the beat";
}

TEST_F(MidiRemote, ASourceThatCannotBeOpenedLeavesNoneOpen)
{
    player->SetMidiSource(0);
    player->SetMidiCommand(midi_commands::ConductBeat, 0x90, 0, 60);
    EXPECT_THROW(player->SetMidiSource(7), kit::IoError);
    EXPECT_FALSE(player->HasMidiSource());
    EXPECT_EQ(player->GetConnectedSourceIndex(), 0xFF);
    EXPECT_EQ(PlayAndTell(), "ClearPickupBeat");
}

TEST_F(MidiRemote, BoundMessagesDriveTheTransport)
{
    player->SetMidiSource(0);
    player->SetMidiCommand(midi_commands::Play, 0x90, 0, 36);
    player->SetMidiCommand(midi_commands::Stop, 0x90, 0, 37);
    player->InjectMidiMessage({ 0x90, 36, 90 });
    EXPECT_TRUE(player->GetIsPlaying());
    player->InjectMidiMessage({ 0x90, 37, 0 }); // a release presses nothing
    EXPECT_TRUE(player->GetIsPlaying());
    player->InjectMidiMessage({ 0x90, 37, 90 });
    EXPECT_TRUE(player->IsStopped());
    EXPECT_EQ(player->GetCommandNames().size(), 9u);
    EXPECT_EQ(player->GetAllowedCommandStatuses(), (std::vector<int> { 0x90, 0xB0, 0xC0 }));
}

// Counts the cues handed over.
class CueCounter : public mivo::PlayerOscCallback {
public:
    void ExecuteEvent(const CL::Osc&, unsigned int) override { ++executed; }
    void EnqueueEvent(const CL::Osc&, unsigned int) override { ++executed; }
    void SetPort(unsigned short p) override { port = p; }
    std::atomic<int> executed { 0 };
    std::atomic<int> port { 0 };
};

TEST(OscCues, GoToTheCallbackWhileOscProcessingIsOn)
{
    TempFolder temp;
    const std::string folder = WriteSmallShow(temp);
    auto cues = std::make_shared<CueCounter>();
    auto player = MakePlayer(folder, cues);
    EXPECT_TRUE(player->GetOscProcessing());
    player->SetOscControlDefaultPort(55037);
    EXPECT_EQ(cues->port, 55037);

    CL::Editor* editor = player->GetChangeLogEditor();
    editor->SelectSongLogForEditing("1");
    editor->AddEvent(CL::Osc(960, "OSC1", CL::OscProperties("/cue/1/start", "")));
    player->LoadNewChangeLog();
    PlaySongToEnd(*player, {});
    EXPECT_EQ(cues->executed, 1);

    player->DoOscProcessing(false);
    PlaySongToEnd(*player, {});
    EXPECT_EQ(cues->executed, 1) << "none while off";
    player->DoOscProcessing(true);
    PlaySongToEnd(*player, {});
    EXPECT_EQ(cues->executed, 2);
    player->Shutdown();
}

// The JACK server of the open source goes away: said once, the source counts
// as closed, and playback no longer waits for the beat it gave.
TEST(MidiRemoteOnJack, ASourceWhoseServerGoesAwayIsSaidOnceAndCountsAsClosed)
{
    TempFolder temp;
    mivo_midi::test::FakeJack jack;
    auto player = MakePlayerOnJack(WriteSmallShow(temp), jack.Server());
    InputNotices notices;
    PlayerLog log;
    EXPECT_EQ(player->GetMidiSources(), std::vector<mivo_midi::MidiEndPoint>({ { 0, "Seq:out" } }));
    player->SetMidiSource(0);
    EXPECT_TRUE(player->HasMidiSource());
    player->SetMidiCommand(midi_commands::ConductBeat, 0x90, 0, 60);
    EXPECT_EQ(interface_test_midi::PlayAndTell(*player, log), "PickupBeat");
    jack.GoAway();
    notices.WaitUntilClosed();
    EXPECT_FALSE(player->HasMidiSource());
    EXPECT_EQ(interface_test_midi::PlayAndTell(*player, log), "ClearPickupBeat");
    EXPECT_EQ(int(player->GetConnectedSourceIndex()), 0xFF);
    player->Shutdown();
    EXPECT_EQ(notices.Closed(), 1);
    EXPECT_EQ(notices.Said(),
        std::vector<std::string> { "The JACK server went away; the MIDI source \"Seq:out\" is closed." });
}

} // namespace
