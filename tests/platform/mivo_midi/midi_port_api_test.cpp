/*
 * Checks how a MIDI back end is chosen and what happens when no port can be opened. TryEachMidiApi
 * is given a list of APIs and an opener that may serve, decline with or without a reason, or
 * throw; the parameterised cases fix which API ends up serving, which were tried and in what
 * order, and which reason texts are gathered into whyNot. Other tests check that an empty list
 * fails with a reason, that the dummy and unspecified APIs are not in the compiled list, and that
 * a port that does not exist makes the rig fall back to a recorder output and explain why on
 * standard error instead of throwing.
 */
#include "EngineRig.h"
#include "SongFixture.h"

#include "RtMidiApis.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <map>

using namespace mivo_midi;
using namespace mivo_midi::test;

namespace {

// How the fake opener behaves for one API: throw, decline with a reason, decline silently, or
// serve.
enum class Outcome { Throws, Fails, PassesOn, Serves };

// served is nullopt when no API should serve; tried must match exactly, in order; each mentioned
// text must occur in whyNot, and an empty mentioned means whyNot must be empty.
struct ApiCase {
    const char* name;
    std::map<RtMidi::Api, Outcome> outcomes;
    std::optional<RtMidi::Api> served;
    std::vector<std::string> mentioned; // in the failure text
    std::vector<RtMidi::Api> tried;
};

class MidiApiOrderTest : public ::testing::TestWithParam<ApiCase> { };

TEST_P(MidiApiOrderTest, EachCompiledApiIsTriedUntilOneServes)
{
    const ApiCase& c = GetParam();
    std::vector<RtMidi::Api> tried;
    std::string whyNot;
    const auto served = detail::TryEachMidiApi(
        { RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK },
        [&](RtMidi::Api api, std::string& reason) {
            tried.push_back(api);
            // at throws for an API that is missing from a case, which fails the test.
            switch (c.outcomes.at(api)) {
            case Outcome::Throws:
                // What RtMidi's ALSA side throws where there is no /dev/snd/seq.
                throw RtMidiError("MidiOutAlsa::initialize: error creating ALSA sequencer client object.",
                    RtMidiError::DRIVER_ERROR);
            case Outcome::Fails:
                reason = "JACK server not running?";
                return false;
            case Outcome::PassesOn:
                return false;
            case Outcome::Serves:
                return true;
            }
            // Reached only for an enum value outside the four outcomes.
            return false;
        },
        whyNot);
    EXPECT_EQ(served, c.served);
    // AlsaServesFirst lists only ALSA, so this shows the loop stops at the first API that serves.
    EXPECT_EQ(tried, c.tried);
    for (const std::string& text : c.mentioned) {
        EXPECT_NE(whyNot.find(text), std::string::npos) << whyNot;
    }
    if (c.mentioned.empty()) {
        EXPECT_EQ(whyNot, "");
    }
}

// ALSA's reason, prefixed with the API's name, is kept even when JACK then serves; with both
// failing, the reasons are joined by "; ".
INSTANTIATE_TEST_SUITE_P(Cases, MidiApiOrderTest,
    ::testing::Values(ApiCase { "NoAlsaButJack",
                          { { RtMidi::LINUX_ALSA, Outcome::Throws }, { RtMidi::UNIX_JACK, Outcome::Serves } },
                          RtMidi::UNIX_JACK, { "ALSA: MidiOutAlsa::initialize" },
                          { RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK } },
        ApiCase { "AlsaServesFirst",
            { { RtMidi::LINUX_ALSA, Outcome::Serves }, { RtMidi::UNIX_JACK, Outcome::Serves } },
            RtMidi::LINUX_ALSA, {}, { RtMidi::LINUX_ALSA } },
        ApiCase { "AlsaHasNothingJackServes",
            { { RtMidi::LINUX_ALSA, Outcome::PassesOn }, { RtMidi::UNIX_JACK, Outcome::Serves } },
            RtMidi::UNIX_JACK, {}, { RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK } },
        ApiCase { "NeitherRuns",
            { { RtMidi::LINUX_ALSA, Outcome::Throws }, { RtMidi::UNIX_JACK, Outcome::Fails } }, std::nullopt,
            { "ALSA: ", "; JACK: JACK server not running?" }, { RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK } }),
    [](const ::testing::TestParamInfo<ApiCase>& info) { return std::string(info.param.name); });

TEST(MidiPortApiTest, NoApisIsAFailureWithAReason)
{
    std::string whyNot;
    // An optional converts to false when it is empty, so this expects no API to serve.
    EXPECT_FALSE(detail::TryEachMidiApi(
        {}, [](RtMidi::Api, std::string&) { return true; }, whyNot));
    EXPECT_FALSE(whyNot.empty());
}

TEST(MidiPortApiTest, TheDummyApiIsNeverTried)
{
    for (RtMidi::Api api : detail::CompiledMidiApis()) {
        EXPECT_NE(api, RtMidi::RTMIDI_DUMMY);
        EXPECT_NE(api, RtMidi::UNSPECIFIED);
    }
}

// On a machine without MIDI (no ALSA sequencer, no JACK server: CI) a missing port
// is a clear failure and the output falls back; nothing throws. Where the
// machine has MIDI the port named here still does not exist.
void OpenAMissingPort()
{
    std::vector<SongData> songs;
    songs.push_back(MakeBusySong("1", 1, 1));
    const ShowData show = MakeShow(std::move(songs));
    EngineRig::Config config;
    config.time = MakeManualTime();
    config.kind = output_kind::MidiPort;
    // A name no real port is expected to have, so the open fails even on a machine with MIDI.
    config.options.midiPort = "no such port 7f3a";
    testing::internal::CaptureStderr();
    std::vector<std::string> ports;
    {
        std::unique_ptr<EngineRig> rig;
        EXPECT_NO_THROW(rig = std::make_unique<EngineRig>(show, "1", config));
        ASSERT_TRUE(rig);
        // The failed open falls back to the recorder output kind.
        EXPECT_EQ(rig->output->GetOutputKind(), output_kind::Recorder);
        EXPECT_NO_THROW(ports = rig->output->GetPorts());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the MIDI port is not available ("), std::string::npos) << said;
    // Either the whole system lacks MIDI or only the named port is missing, depending on the
    // machine.
    const bool noSystem = said.find("the system has no MIDI (") != std::string::npos;
    const bool noPort = said.find("there is no MIDI port named \"no such port 7f3a\"") != std::string::npos;
    EXPECT_TRUE(noSystem || noPort) << said;
    if (noSystem) {
        // Every system was tried and is named with its reason.
        for (RtMidi::Api api : detail::CompiledMidiApis()) {
            EXPECT_NE(said.find(detail::MidiApiName(api) + ": "), std::string::npos) << said;
        }
    }
}

TEST(MidiPortApiTest, AMissingPortIsAClearFailureNotAnException)
{
    mivo::test::RunWithWatchdog([] { OpenAMissingPort(); });
}

} // namespace
