// Random, truncated and mutated datagrams through the parser and the processor:
// a malformed datagram may only ever give a std::runtime_error. Built without Qt
// so that the sanitizer builds run it (AddressSanitizer catches a read past the
// end of a datagram even where it does not crash).

#include "OscTestDatagram.h"

#include "OscMessage.h"
#include "OscProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>

using mivo::osc::OscMessage;
using osc_test::Datagram;

namespace {

const std::vector<std::string>& Seeds()
{
    static const std::vector<std::string> seeds = {
        Datagram("/mivo/go"),
        Datagram("/cue/1/start", { 5, 1.5F, std::string("hello") }),
        Datagram("/mivo/song/12/fadeto", { -6, 2.0F }),
        Datagram("/mivo/sfx/4/fadeto", { std::string(""), std::string("abcd") }),
        Datagram("/mivo/show/my_show/volume", { -6.5F }),
        Datagram("#bundle"),
        std::string("/a\0\0,ibfsx\0\0\0\0\0\x01", 16),
    };
    return seeds;
}

// Parses the bytes in a buffer of exactly their size, so that AddressSanitizer sees
// any read past the end, and hands a parsed message to a processor.
void Feed(const std::string& bytes, mivo::osc::OscProcessor& processor)
{
    const auto buffer = std::make_unique<char[]>(bytes.size() + (bytes.empty() ? 1 : 0));
    std::copy(bytes.begin(), bytes.end(), buffer.get());
    try {
        const OscMessage message(buffer.get(), bytes.size());
        ASSERT_LE(message.GetConsumed(), bytes.size());
        for (const auto& param : message.GetParams()) {
            ASSERT_NE(param, nullptr);
        }
        processor.Process(message);
    } catch (const std::runtime_error&) {
        // The only acceptable failure.
    }
}

TEST(OscParserFuzz, EveryTruncationOfTheSeeds)
{
    mivo::osc::OscProcessor processor(std::make_unique<mivo::osc::OscProcInterface>());
    ::testing::internal::CaptureStderr();
    for (const std::string& seed : Seeds()) {
        for (std::size_t length = 0; length <= seed.size(); ++length) {
            Feed(seed.substr(0, length), processor);
        }
    }
    ::testing::internal::GetCapturedStderr();
}

TEST(OscParserFuzz, RandomBytes)
{
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> size(0, 64);
    mivo::osc::OscProcessor processor(std::make_unique<mivo::osc::OscProcInterface>());
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3000; ++i) {
        std::string bytes(size(random), '\0');
        for (char& c : bytes) {
            c = static_cast<char>(byte(random));
        }
        Feed(bytes, processor);
    }
    ::testing::internal::GetCapturedStderr();
}

// Seeds with a few bytes flipped or set to the characters the format cares about.
TEST(OscParserFuzz, MutatedSeeds)
{
    std::mt19937 random(1729);
    const std::string interesting = std::string("\0,ifsb#/", 8) + "\x7F\x80\xFF";
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> mutations(1, 4);
    mivo::osc::OscProcessor processor(std::make_unique<mivo::osc::OscProcInterface>());
    ::testing::internal::CaptureStderr(); // the default handler reports every bad address
    for (int i = 0; i < 5000; ++i) {
        const std::string& seed = Seeds()[static_cast<std::size_t>(i) % Seeds().size()];
        std::string bytes = seed;
        std::uniform_int_distribution<std::size_t> position(0, bytes.size() - 1);
        for (int m = mutations(random); m > 0; --m) {
            const std::size_t at = position(random);
            bytes[at] = (byte(random) % 2 == 0)
                ? interesting[static_cast<std::size_t>(byte(random)) % interesting.size()]
                : static_cast<char>(byte(random));
        }
        std::uniform_int_distribution<std::size_t> cut(0, bytes.size());
        Feed(byte(random) % 4 == 0 ? bytes.substr(0, cut(random)) : bytes, processor);
    }
    ::testing::internal::GetCapturedStderr();
}

} // namespace
