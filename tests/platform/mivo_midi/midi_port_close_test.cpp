// A MIDI port closed right after a burst of messages, many times over, as the
// player closes it at exit or when the output changes: whatever the port's own
// threads still read (the sink's writer thread, a JACK client's process cycle)
// must be theirs until they are done. Runs against the JACK server that
// JACK_DEFAULT_SERVER names, and only then (skipped on CI): 40 clients in quick
// succession are no load to put on a server someone plays with, and a busy jackd
// 1.9.21 has been seen to crash under them. Start one with the dummy driver:
//   jackd -n mivo-test -d dummy -p 16 &  JACK_DEFAULT_SERVER=mivo-test ctest ...

#include "PortSink.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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
    if (std::getenv("JACK_DEFAULT_SERVER") == nullptr) {
        GTEST_SKIP() << "no JACK server named in JACK_DEFAULT_SERVER";
    }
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
