/*
 * Tests the MIDI input path: messages given to MidiInput::InjectMessage reach the CommandProcessor
 * through the message callback. The processor learns a binding from the next note-on press,
 * reports it to an EventObserver and the global callback dispatcher, and calls the command handler
 * on later matching presses. A ConductBeat binding is checked to advance the rig's clock by one
 * beat. Further cases check the status name tables and behaviour with no ALSA sequencer and no
 * JACK server. Dispatcher callbacks are keyed by a local's address and removed before the test
 * returns.
 */
#include "EngineRig.h"
#include "SongFixture.h"

#include <mivo_midi/MidiInput.h>
#include <mivo_midi/midi_commands/CommandProcessor.h>
#include <mivo_midi/std_midi/StatusNames.h>

#include <Watchdog.h>

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/EventObserver.h>
#include <mivo_core/notify/Names.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace mivo_midi;
using namespace mivo_midi::test;
using namespace std::chrono_literals;

namespace {

// The mutex guards messages, which the observer callback appends to while the test body reads
// them.
struct GuiLog {
    std::mutex mutex;
    std::vector<std::pair<int, int>> messages; // (id, value)
};

TEST(MidiInputTest, ALearnedCommandIsRecognisedFromInjectedInput)
{
    GuiLog log;
    notify::EventObserver observer;
    observer.SetCallbackFunc(
        [&](int id, int value, const char*, void*) {
            std::lock_guard lock(log.mutex);
            log.messages.emplace_back(id, value);
        },
        nullptr);
    // 16 and 17 are the ids the observer reports for a learned and a cancelled command; the
    // assertions below look for exactly these ids.
    observer.RegisterLearnedMIDICommand(16);
    observer.RegisterMIDICommandCanceled(17);
    int learnedOnBus = 0;
    notify::callbackDispatcher.AddCallback(
        &learnedOnBus, notify::names::midiCommandLearned, [&](void* payload) {
            ++learnedOnBus;
            EXPECT_NE(payload, nullptr);
        });

    MidiInput input;
    midi_commands::CommandProcessor commands;
    std::vector<unsigned char> handled;
    commands.SetCommandHandler([&](unsigned char id) { handled.push_back(id); });
    input.SetMessageCallback(
        [&](const std::vector<unsigned char>& message) { commands.ProcessMessage(message); });

    commands.LearnMidiCommand(midi_commands::NextSong);
    EXPECT_TRUE(commands.IsMidiCommandLearning(midi_commands::NextSong));
    input.InjectMessage({ 0xF8 }); // timing clock: not a command
    input.InjectMessage({ 0x82, 60, 0 }); // a release teaches nothing
    // The clock byte and the zero-velocity release leave learning on; this press ends it and is
    // stored split as status 0x90 and channel 2 (0x92 = 0x90 | 2).
    input.InjectMessage({ 0x92, 60, 100 }); // note on, channel 3, note 60
    EXPECT_FALSE(commands.IsMidiCommandLearning(midi_commands::NextSong));
    const auto learned = commands.GetLearnedCommands();
    ASSERT_EQ(learned.count(midi_commands::NextSong), 1u);
    EXPECT_EQ(learned.at(midi_commands::NextSong),
        (midi_commands::LearnedCommand { midi_commands::NextSong, 0x90, 2, 60 }));
    EXPECT_EQ(learnedOnBus, 1);
    {
        std::lock_guard lock(log.mutex);
        ASSERT_EQ(log.messages.size(), 1u);
        // The value packs the command into bits 16 to 23, the status and channel into bits 8 to
        // 15, and the note into bits 0 to 7; for 0x92 and note 60 the middle byte is 0x92 and the
        // low byte 60.
        const int value = log.messages[0].second;
        EXPECT_EQ(log.messages[0].first, 16);
        EXPECT_EQ((value >> 16) & 0xFF, midi_commands::NextSong);
        EXPECT_EQ((value >> 8) & 0xF0, 0x90);
        EXPECT_EQ((value >> 8) & 0x0F, 2);
        EXPECT_EQ(value & 0xFF, 60);
    }

    // Only this press matches: the velocity-0 note-on counts as a release and 0x93 is channel 3,
    // so handled gets one entry.
    input.InjectMessage({ 0x92, 60, 100 });
    input.InjectMessage({ 0x92, 60, 0 }); // its release is no second press
    input.InjectMessage({ 0x93, 60, 100 }); // another channel
    EXPECT_EQ(handled, std::vector<unsigned char> { midi_commands::NextSong });

    // Binding the same message to another command takes it from the first.
    commands.SetMidiCommand(midi_commands::Play, 0x90, 2, 60);
    EXPECT_EQ(commands.GetLearnedCommands().count(midi_commands::NextSong), 0u);
    input.InjectMessage({ 0x92, 60, 100 });
    EXPECT_EQ(handled.back(), midi_commands::Play);
    {
        std::lock_guard lock(log.mutex);
        // The cancel message carries the command whose binding was taken over as its value.
        EXPECT_EQ(log.messages.back(), std::make_pair(17, static_cast<int>(midi_commands::NextSong)));
    }
    // The dispatcher is global and the lambda captures locals by reference, so leaving it
    // registered would leave later tests calling into a dead frame.
    notify::callbackDispatcher.RemoveCallbacksForTarget(&learnedOnBus);
}

TEST(MidiInputTest, AConductBeatFromInjectedInputMovesTheClockOneClick)
{
    mivo::test::RunWithWatchdog([] {
        std::vector<SongData> songs;
        songs.push_back(MakeBusySong("1", 2, 4));
        const ShowData show = MakeShow(std::move(songs));
        EngineRig::Config config;
        config.time = MakeManualTime();
        config.options.realTimePriority = false;
        EngineRig rig(show, "1", config);
        auto& time = static_cast<ManualTimeSource&>(*rig.time);

        int pulses = 0;
        notify::callbackDispatcher.AddCallback(&pulses, notify::names::statusPulse, [&](void*) { ++pulses; });
        midi_commands::CommandProcessor commands(rig.clock.get());
        // Status 0xB0 on channel 0 with controller 64 becomes the beat that drives the clock
        // passed to the processor.
        commands.SetMidiCommand(midi_commands::ConductBeat, 0xB0, 0, 64); // sustain pedal
        EXPECT_TRUE(commands.HasConductBeat());
        MidiInput input;
        input.SetMessageCallback([&](const std::vector<unsigned char>& m) { commands.ProcessMessage(m); });

        rig.Prime(0);
        rig.Arm(false);
        // With no beat conducted yet, a second of time yields no GUI ticks, so the clock waits for
        // beats.
        ASSERT_TRUE(time.AdvanceBySeconds(1.0));
        EXPECT_TRUE(rig.GuiTicks().empty());
        // A press and its release count as one beat, which the test expects to give one status
        // pulse and 24 GUI ticks.
        input.InjectMessage({ 0xB0, 64, 127 });
        input.InjectMessage({ 0xB0, 64, 0 });
        ASSERT_TRUE(time.AdvanceBySeconds(1.0));
        EXPECT_EQ(pulses, 1);
        EXPECT_EQ(rig.GuiTicks().size(), 24u);
        notify::callbackDispatcher.RemoveCallbacksForTarget(&pulses);
        // Playback is disarmed before the rig is destroyed at the end of the lambda.
        rig.output->DisarmPlayback();
    });
}

TEST(MidiInputTest, StatusNamesAndAllowedStatuses)
{
    EXPECT_EQ(std_midi::sb::status_names.at(0x90), "Note On");
    EXPECT_EQ(std_midi::sb::status_names.at(0xB0), "Control Change");
    EXPECT_EQ(std_midi::sb::status_names.at(0xC0), "Program Change");
    EXPECT_EQ(std_midi::sb::status_names.at(0xF8), "Timing Clock");
    // Every status the processor accepts for a binding must have a display name.
    for (int status : midi_commands::CommandProcessor::GetAllowedCommandStatuses()) {
        EXPECT_EQ(std_midi::sb::status_names.count(status), 1u) << status;
    }
    EXPECT_EQ(midi_commands::StandardCommandNames().at(midi_commands::ConductBeat), "Conduct Beat");
}

// JACK asked for a server that no one runs, for the length of a case: a JACK
// server that runs on the machine is not there for it.
class NoJackServer {
public:
    // Saves any existing server name, then sets one unique to this process so that no running
    // server matches it.
    NoJackServer()
    {
        if (const char* was = std::getenv("JACK_DEFAULT_SERVER")) {
            saved_ = was;
        }
        setenv("JACK_DEFAULT_SERVER", ("mivo-no-server-" + std::to_string(getpid())).c_str(), 1);
    }
    // Puts the saved value back, or removes the variable if it was unset before.
    ~NoJackServer()
    {
        if (saved_) {
            setenv("JACK_DEFAULT_SERVER", saved_->c_str(), 1);
        } else {
            unsetenv("JACK_DEFAULT_SERVER");
        }
    }
    // A copy would restore the environment a second time from its own destructor.
    NoJackServer(const NoJackServer&) = delete;
    NoJackServer& operator=(const NoJackServer&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST(MidiInputTest, WithoutAnyMidiSystemThereAreNoSourcesAndNothingThrows)
{
    struct stat info { };
    // An ALSA sequencer device could provide sources, so the case only holds on a machine without
    // one.
    if (stat("/dev/snd/seq", &info) == 0) {
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    }
    const NoJackServer noJack;
    // Stderr is captured so the test can check for the diagnostic printed when opening fails.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(MidiInput::GetSources().empty());
    MidiInput input;
    EXPECT_FALSE(input.Open(0));
    EXPECT_FALSE(input.IsOpen());
    // -1 means no port is open after the failed Open.
    EXPECT_EQ(input.GetOpenIndex(), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("MIDI input is not available"), std::string::npos) << said;
}

TEST(MidiInputTest, WithoutAnyMidiSystemTheMidiPortKindFallsBackToTheRecorder)
{
    struct stat info { };
    if (stat("/dev/snd/seq", &info) == 0) {
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    }
    const NoJackServer noJack;
    std::vector<SongData> songs;
    songs.push_back(MakeBusySong("1", 1, 1));
    const ShowData show = MakeShow(std::move(songs));
    EngineRig::Config config;
    config.time = MakeManualTime();
    // A MidiPort output is requested; with no MIDI system the rig is expected to fall back to the
    // Recorder kind with no ports.
    config.kind = output_kind::MidiPort;
    testing::internal::CaptureStderr();
    EngineRig rig(show, "1", config);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rig.output->GetOutputKind(), output_kind::Recorder);
    EXPECT_NE(said.find("the MIDI port is not available"), std::string::npos) << said;
    EXPECT_TRUE(rig.output->GetPorts().empty());
}

} // namespace
