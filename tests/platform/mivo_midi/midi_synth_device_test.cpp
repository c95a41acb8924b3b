// Which audio device the built-in synthesizer tries, in which order. Needs no
// audio hardware: only the plan is checked, never a device opened.

#include "SynthSink.h"

#include <gtest/gtest.h>

using mivo_midi::MidiOutputOptions;
using mivo_midi::detail::SynthSink;
using Target = SynthSink::AudioTarget;

namespace {

TEST(SynthDevice, AChosenDeviceIsTriedFirstOnAlsaAndOnlyThere)
{
    MidiOutputOptions options;
    options.audioDevice = "plughw:CARD=USB,DEV=0";
    const std::vector<Target> targets = SynthSink::Targets(options);
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets.front(), (Target { "alsa", "plughw:CARD=USB,DEV=0" }));
    // What follows is the machine's defaults, so a device that has gone falls back.
    for (std::size_t i = 1; i < targets.size(); ++i) {
        EXPECT_TRUE(targets[i].device.empty()) << targets[i].driver;
    }
}

TEST(SynthDevice, WithoutAChoiceOnlyDefaultDevicesAreTried)
{
    for (const Target& target : SynthSink::Targets(MidiOutputOptions {})) {
        EXPECT_TRUE(target.device.empty()) << target.driver;
    }
}

TEST(SynthDevice, ANamedDriverIsTheOnlyOneTried)
{
    MidiOutputOptions options;
    options.audioDriver = "jack";
    options.audioDevice = "system";
    EXPECT_EQ(SynthSink::Targets(options), (std::vector<Target> { { "jack", "system" } }));
}

} // namespace
