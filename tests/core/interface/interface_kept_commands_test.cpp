// Learned MIDI remote commands are kept in the show folder per source name and
// come back with the next player of the show; the chosen audio device reaches
// the output when playback next starts.

#include "FileSystemFaults.h"
#include "InterfaceTestShow.h"

#include <kit/Path.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_midi/MidiOutput.h>
#include <mivo_midi/midi_commands/CommandIds.h>
#include <mivo_player_core/LearnedCommandFile.h>

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace interface_test;
using Commands = LearnedCommandFile::Commands;

namespace {

std::string CommandFile(const std::string& folder)
{
    return kit::path::Join(folder, LearnedCommandFile::kFileName);
}

// Each test gets a fresh small show in its own temp folder but makes its own player, so it can
// choose which MIDI source names that player lists.
class KeptCommands : public ::testing::Test {
protected:
    void SetUp() override { folder = WriteSmallShow(temp); }
    TempFolder temp;
    std::string folder;
};

TEST_F(KeptCommands, ALearnedAndATypedCommandComeBackForASourceOfTheSameName)
{
    {
        auto player = MakePlayerWithSources(folder, { "Pedal", "Keys" });
        EXPECT_EQ(player->GetMidiSources().size(), 2u);
        // Index 1 of { "Pedal", "Keys" } is "Keys", so both commands below are stored under that
        // name.
        player->SetMidiSource(1); // "Keys"
        player->LearnMidiCommand(midi_commands::Play);
        // Learning takes the next incoming message: 0x93 with note 36 is kept as status 0x90,
        // channel 3, note 36, as checked further down.
        player->InjectMidiMessage({ 0x93, 36, 100 });
        player->SetMidiCommand(midi_commands::Stop, 0xB0, 2, 64);
        // The player is shut down inside the block, before the test checks that the command file
        // exists.
        player->Shutdown();
    }
    ASSERT_TRUE(std::filesystem::exists(CommandFile(folder)));

    // The next run lists the sources the other way round.
    auto player = MakePlayerWithSources(folder, { "Keys", "Pedal" });
    // The names are now listed the other way round, so index 1 is "Pedal". Finding nothing here
    // and both commands at index 0 shows they are kept by name, not by index.
    player->SetMidiSource(1); // "Pedal": nothing learned there
    EXPECT_TRUE(player->GetLearnedCommands().empty());
    player->SetMidiSource(0); // "Keys"
    const auto learned = player->GetLearnedCommands();
    ASSERT_EQ(learned.size(), 2u);
    EXPECT_EQ(learned.at(midi_commands::Play),
        (midi_commands::LearnedCommand { midi_commands::Play, 0x90, 3, 36 }));
    EXPECT_EQ(learned.at(midi_commands::Stop),
        (midi_commands::LearnedCommand { midi_commands::Stop, 0xB0, 2, 64 }));
    // And they work.
    player->InjectMidiMessage({ 0x93, 36, 90 });
    EXPECT_TRUE(player->GetIsPlaying());
    player->Shutdown();
}

TEST_F(KeptCommands, ReopeningASourceKeepsWhatWasChangedSinceItWasFirstOpened)
{
    // The file is seeded with command 0 on note 60 for "Pedal" before any player reads it.
    LearnedCommandFile::Write(CommandFile(folder), { { "Pedal", Commands { { 0, { 0, 0x90, 0, 60 } } } } });
    auto player = MakePlayerWithSources(folder, { "Pedal" });
    player->SetMidiSource(0);
    player->SetMidiCommand(0, 0x90, 0, 61);
    // -1 closes the source. Opening it again must show the note changed to 61, both in memory and
    // in the file.
    player->SetMidiSource(-1);
    player->SetMidiSource(0);
    EXPECT_EQ(player->GetLearnedCommands().at(0).note, 61);
    EXPECT_EQ(LearnedCommandFile::Read(CommandFile(folder)).at("Pedal").at(0).note, 61);
    player->Shutdown();
}

TEST_F(KeptCommands, AnUnreadableFileLeavesTheCommandsUnlearnedAndIsReplacedAtTheNextLearn)
{
    {
        // The status is written as a string, so the reader refuses the file. The temporary stream
        // is closed before the player opens the file.
        std::ofstream(CommandFile(folder))
            << R"({"version":1,"sources":[{"name":"Pedal","commands":[{"id":0,"status":"144","channel":0,"note":60}]}]})";
    }
    auto player = MakePlayerWithSources(folder, { "Pedal" });
    player->SetMidiSource(0);
    EXPECT_TRUE(player->GetLearnedCommands().empty());
    // The first command set after the refusal writes a new file, which now reads back with one
    // command for "Pedal".
    player->SetMidiCommand(0, 0x90, 0, 60);
    EXPECT_EQ(LearnedCommandFile::Read(CommandFile(folder)).at("Pedal").size(), 1u);
    player->Shutdown();
}

// A disk that fails to read the file (the fault library, preloaded) is no
// damage: the commands start unlearned and the user hears why, nothing learned
// in that session writes over the file, and the next start has them back.
TEST_F(KeptCommands, AFileWhoseReadFailsIsKeptForTheNextStart)
{
    // Without the preloaded fault library no read can be made to fail, so the test is skipped.
    if (!fs_faults::Loaded()) {
        GTEST_SKIP() << "the file system fault library is not preloaded (LD_PRELOAD)";
    }
    LearnedCommandFile::Write(CommandFile(folder), { { "Pedal", Commands { { 0, { 0, 0x90, 0, 60 } } } } });
    const auto bytes = [this] {
        std::ifstream in(CommandFile(folder), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The file's bytes from before the session. They are compared after shutdown to show that the
    // session wrote nothing over them.
    const std::string teams = bytes();
    std::vector<std::string> told;
    // The address of target only serves as the key to add this callback and remove it again.
    int target = 0;
    notify::callbackDispatcher.AddCallback(&target, notify::names::midiInputError,
        [&told](void* payload) { told.push_back(*static_cast<const std::string*>(payload)); });
    fs_faults::FailReadsOf(LearnedCommandFile::kFileName, 0);
    {
        auto player = MakePlayerWithSources(folder, { "Pedal" });
        player->SetMidiSource(0);
        EXPECT_TRUE(player->GetLearnedCommands().empty());
        // A command set in the session whose read failed must leave the file on disk untouched.
        player->SetMidiCommand(1, 0x90, 0, 62);
        player->Shutdown();
    }
    fs_faults::FailReadsOf("");
    notify::callbackDispatcher.RemoveCallbacksForTarget(&target);
    EXPECT_EQ(bytes(), teams);
    // Exactly one message is expected. It starts with the read-error sentence and says that
    // changes will not be saved.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("The learned MIDI command file could not be read: Input/output error. ", 0), 0u)
        << told[0];
    EXPECT_NE(told[0].find("will not be saved"), std::string::npos) << told[0];

    // Once reads work again, a new player gets the original note 60 back.
    auto player = MakePlayerWithSources(folder, { "Pedal" });
    player->SetMidiSource(0);
    EXPECT_EQ(player->GetLearnedCommands().at(0).note, 60);
    player->Shutdown();
}

TEST_F(KeptCommands, TheFileReaderRefusesEveryWrongTypeAndRangeWithASentence)
{
    // Each text breaks one rule of type or range: a non-object, a missing or string version,
    // non-array sources, a non-string name, a missing commands list, channel 16, note 128, status
    // 128, id 256, or a fractional channel. Each one must throw a runtime_error that starts with
    // the shared sentence.
    const std::vector<std::string> cases = {
        "not json",
        "[]",
        R"({"sources":[]})",
        R"({"version":"1","sources":[]})",
        R"({"version":1,"sources":{}})",
        R"({"version":1,"sources":[7]})",
        R"({"version":1,"sources":[{"name":3,"commands":[]}]})",
        R"({"version":1,"sources":[{"name":"P"}]})",
        R"({"version":1,"sources":[{"name":"P","commands":[[]]}]})",
        R"({"version":1,"sources":[{"name":"P","commands":[{"id":0,"status":144,"channel":16,"note":60}]}]})",
        R"({"version":1,"sources":[{"name":"P","commands":[{"id":0,"status":144,"channel":0,"note":128}]}]})",
        R"({"version":1,"sources":[{"name":"P","commands":[{"id":0,"status":128,"channel":0,"note":60}]}]})",
        R"({"version":1,"sources":[{"name":"P","commands":[{"id":256,"status":144,"channel":0,"note":60}]}]})",
        R"({"version":1,"sources":[{"name":"P","commands":[{"id":0,"status":144,"channel":0.5,"note":60}]}]})",
    };
    for (const std::string& text : cases) {
        {
            // The temporary stream is closed at the end of the statement, so Read sees the whole
            // text.
            std::ofstream(CommandFile(folder)) << text;
        }
        try {
            LearnedCommandFile::Read(CommandFile(folder));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("The learned MIDI command file ", 0), 0u) << e.what();
        }
    }
}

TEST_F(KeptCommands, LearningOnTheInputThreadWhileTheGuiBindsLeavesAReadableFile)
{
    // The watchdog turns a deadlock between the two threads into a failure instead of a hang.
    mivo::test::RunWithWatchdog([this] {
        auto player = MakePlayerWithSources(folder, { "Pedal" });
        player->SetMidiSource(0);
        std::atomic<bool> stop { false };
        // The input thread keeps injecting note-ons while learning is armed, so it races the calls
        // below.
        std::thread input([&] {
            for (int i = 0; !stop.load(); ++i) {
                player->InjectMidiMessage({ 0x90, static_cast<unsigned char>(i % 128), 100 });
            }
        });
        // Each of the 200 rounds arms learning, sets Stop and reads the commands from the calling
        // thread.
        for (int i = 0; i < 200; ++i) {
            player->LearnMidiCommand(midi_commands::Play);
            player->SetMidiCommand(midi_commands::Stop, 0xB0, 1, static_cast<unsigned char>(i % 128));
            (void)player->GetLearnedCommands();
        }
        stop.store(true);
        input.join();
        const Commands learned = player->GetLearnedCommands();
        player->Shutdown();
        // After shutdown, the file must hold exactly the commands held in memory at the end.
        EXPECT_EQ(LearnedCommandFile::Read(CommandFile(folder)).at("Pedal"), learned);
    });
}

TEST(OutputDevice, TheChosenDeviceReachesTheOutputWhenPlaybackNextStarts)
{
    TempFolder temp;
    const std::string folder = WriteSmallShow(temp);
    auto player = MakePlayerWithSources(folder, {});
    player->SetOutputDeviceUid("plughw:CARD=USB,DEV=0");
    EXPECT_EQ(player->GetOutputDeviceUid(), "plughw:CARD=USB,DEV=0");
    // Choosing a device leaves the running output's options unchanged. The device takes effect
    // only when Play starts the output again.
    EXPECT_EQ(player->GetMidiOutput().GetOptions().audioDevice, "") << "not before the next start";
    player->Play();
    EXPECT_EQ(player->GetMidiOutput().GetOptions().audioDevice, "plughw:CARD=USB,DEV=0");
    player->Stop();
    // nullptr clears the choice, so the next Play starts the output with an empty device.
    player->SetOutputDeviceUid(nullptr);
    player->Play();
    EXPECT_EQ(player->GetMidiOutput().GetOptions().audioDevice, "");
    player->Shutdown();
}

} // namespace
