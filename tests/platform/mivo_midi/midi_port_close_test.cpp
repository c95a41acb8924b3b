// A MIDI port closed right after a burst of messages, many times over, as the
// player closes it at exit or when the output changes: whatever the port's own
// threads still read (the sink's writer thread, a JACK client's process cycle)
// must be theirs until they are done. Needs a MIDI system with a port to play
// to: a JACK server (scripts/jack-exit-loop starts one; point JACK_DEFAULT_SERVER
// at it) or an ALSA sequencer. Skipped where there is none, as on CI.

#include "PortSink.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace mivo_midi;
using namespace std::chrono_literals;

namespace {

SinkMessage Note(bool on, std::uint8_t key)
{
    SinkMessage message;
    message.bytes[0] = on ? 0x90 : 0x80;
    message.bytes[1] = key;
    message.bytes[2] = on ? 100 : 0;
    message.size = 3;
    return message;
}

TEST(MidiPortCloseTest, APortClosedWhileItsMessagesStillGoOutDoesNoHarm)
{
    MidiOutputOptions options = MidiOutputOptions::GetDefaults();
    options.midiPort.clear();
    options.realTimePriority = false;
    std::string whyNot;
    if (!detail::PortSink::Create(options, whyNot, [](const char*, const char*) {})) {
        GTEST_SKIP() << "no MIDI port to play to: " << whyNot;
    }
    mivo::test::RunWithWatchdog(
        [&] {
            int opened = 0;
            for (int round = 0; round < 40; ++round) {
                auto sink = detail::PortSink::Create(options, whyNot, [](const char*, const char*) {});
                if (!sink) {
                    continue; // a busy JACK server turns a client away now and then
                }
                ++opened;
                std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 10)));
                // More than one cycle of the port takes: the rest is still on its
                // way when the sink goes.
                for (int i = 0; i < 400; ++i) {
                    const auto key = static_cast<std::uint8_t>(36 + i % 48);
                    sink->Send(Note(true, key));
                    sink->Send(Note(false, key));
                }
                sink.reset();
            }
            EXPECT_GT(opened, 0) << whyNot;
        },
        std::chrono::seconds(180));
}

} // namespace
