/*
 * Tests how OscProcessor turns a parsed OSC datagram into calls on its handler, along with the
 * address splitting, decibel conversion, name cleaning and port checks it relies on. A
 * RecordingHandler writes each callback into a caller-owned vector as one text line. A
 * parameterised suite builds each table case into a datagram with Datagram, parses it with
 * OscMessage and runs Process. It then compares the recorded lines against the case's list, with
 * the OnMessage line put first. Separate tests cover a throwing handler, a null handler, the
 * default stderr error output and the processor owning its handler.
 */
#include "OscTestDatagram.h"

#include "OscLimits.h"
#include "OscMessage.h"
#include "OscProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <limits>
#include <stdexcept>

using mivo::osc::OscMessage;
using mivo::osc::OscProcessor;
using mivo::osc::OscProcInterface;
using osc_test::Arg;
using osc_test::Datagram;

namespace {

// Formats a number in fixed notation with exactly four decimals, so float and double results
// compare as text; for example DbToGain(-6) = 0.501187 becomes "0.5012".
std::string Num(double value)
{
    std::array<char, 64> text {};
    const auto result
        = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 4);
    // to_chars does not write a terminator; result.ptr marks the end of the written characters, so
    // the string is built from that range.
    return std::string(text.data(), result.ptr);
}

// Writes every call as one line, e.g. "OnPlay(abc,12)".
class RecordingHandler : public OscProcInterface {
public:
    // Keeps a reference to the caller's vector, so the vector must outlive the handler; each test
    // declares it before the processor that owns the handler.
    explicit RecordingHandler(std::vector<std::string>& calls)
        : calls_(calls)
    {
    }

    void OnStop(const std::string& show, const std::string& song) override { Add("OnStop", { show, song }); }
    void OnPlay(const std::string& show, const std::string& song) override { Add("OnPlay", { show, song }); }
    void OnFadeOut(const std::string& show, const std::string& song, float seconds) override
    {
        Add("OnFadeOut", { show, song, Num(seconds) });
    }
    void OnFadeTo(
        const std::string& show, const std::string& song, float seconds, float gain, bool next) override
    {
        // The bool is recorded as "1" or "0"; every fadeto case in the table expects "0".
        Add("OnFadeTo", { show, song, Num(seconds), Num(gain), next ? "1" : "0" });
    }
    void OnNextSong(const std::string& show, const std::string& song) override
    {
        // Throws before Add, so no OnNextSong line is recorded; HandlerExceptionGoesToOnError
        // expects the processor to catch this and report it through OnError.
        if (throwOnNextSong) {
            throw std::runtime_error("no next song");
        }
        Add("OnNextSong", { show, song });
    }
    void OnPrevSong(const std::string& show, const std::string& song) override
    {
        Add("OnPrevSong", { show, song });
    }
    void OnPrevMarker(const std::string& show, const std::string& song) override
    {
        Add("OnPrevMarker", { show, song });
    }
    void OnNextMarker(const std::string& show, const std::string& song) override
    {
        Add("OnNextMarker", { show, song });
    }
    void OnPrevBar(const std::string& show, const std::string& song) override
    {
        Add("OnPrevBar", { show, song });
    }
    void OnNextBar(const std::string& show, const std::string& song) override
    {
        Add("OnNextBar", { show, song });
    }
    void OnPlayheadForward(const std::string& show, const std::string& song, int ticks) override
    {
        Add("OnPlayheadForward", { show, song, std::to_string(ticks) });
    }
    void OnPlayheadBack(const std::string& show, const std::string& song, int ticks) override
    {
        Add("OnPlayheadBack", { show, song, std::to_string(ticks) });
    }
    // Only the gain arrives here, with no show or song, so the line looks like
    // "OnSetVolume(0.1000)" for -20 dB.
    void OnSetVolume(float gain) override { Add("OnSetVolume", { Num(gain) }); }
    void OnAdjustVolume(const std::string& show, const std::string& song, float decibels) override
    {
        Add("OnAdjustVolume", { show, song, Num(decibels) });
    }
    void OnAdvance(const std::string& show, const std::string& song) override
    {
        Add("OnAdvance", { show, song });
    }
    void OnPause(const std::string& show, const std::string& song) override
    {
        Add("OnPause", { show, song });
    }
    void OnEventGo(const std::string& show, const std::string& song, const std::string& id) override
    {
        Add("OnEventGo", { show, song, id });
    }
    void OnError(const std::string& message, const std::string& context) override
    {
        Add("OnError", { message, context });
    }
    void OnSfxPlay(const std::string& show, const std::string& id) override
    {
        Add("OnSfxPlay", { show, id });
    }
    void OnSfxStop(const std::string& show, const std::string& id) override
    {
        Add("OnSfxStop", { show, id });
    }
    void OnSfxStopAll(const std::string& show) override { Add("OnSfxStopAll", { show }); }
    // Records just the address; every dispatch case expects this line before any command callback.
    void OnMessage(const OscMessage& message) override { Add("OnMessage", { message.GetAddress() }); }
    // The gain comes in linear, not in decibels, and the time in milliseconds: the case with -6
    // and 2.0 expects "0.5012" and "2000.0000".
    void OnSfxFadeTo(const std::string& show, const std::string& id, double gain, float ms) override
    {
        Add("OnSfxFadeTo", { show, id, Num(gain), Num(ms) });
    }

    // The handler's own show is not "other", its song not "10".
    bool Addresses(const std::string& show, const std::string& song) const override
    {
        // In the table, only volume cases with show "other" or song "10" expect nothing after
        // OnMessage, not even the string-volume warning, so the processor must ask this before it
        // emits that warning.
        return show != "other" && song != "10";
    }

    // Read by OnNextSong; it must be set before the handler is moved into the processor, because
    // the test loses its pointer after that.
    bool throwOnNextSong = false;

private:
    // Joins the arguments with commas. Empty strings leave empty slots, so two empty arguments
    // give "OnAdvance(,)", while a single empty argument gives "OnSfxStopAll()", the same as no
    // arguments at all.
    void Add(const std::string& name, const std::vector<std::string>& args)
    {
        std::string call = name + "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            call += (i == 0 ? "" : ",") + args[i];
        }
        calls_.push_back(call + ")");
    }

    std::vector<std::string>& calls_;
};

// One table row. The description becomes the test name, and the args are encoded by Datagram, with
// Tag entries carrying type tags that have no payload.
struct DispatchCase {
    const char* description;
    std::string address;
    std::vector<Arg> args;
    std::vector<std::string> calls; // after the OnMessage call every message gets
};

// The context string the processor passes to OnError when dispatch fails; the string-volume
// warning uses "OSC volume" instead.
const std::string kContext = "Unable to process OSC command";

// Builds the line RecordingHandler records for a dispatch failure with the given message.
std::string Error(const std::string& message)
{
    return "OnError(" + message + "," + kContext + ")";
}

// Float NaN and infinity for arguments sent as 'f'. NaN is expected to be refused, while the
// infinities are clamped to the range ends.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Expected handler lines for each address and argument list, without the leading OnMessage line.
// The worked numbers follow from DbToGain: -6 dB gives 0.5012 and -20 dB gives 0.1000. The cap
// 15.8489 equals DbToGain(24). Fadeto truncates its decibels, so -6.9 still gives 0.5012, whereas
// volume keeps -6.9 and gives 0.4519. When the argument count or type does not fit, the defaults
// the cases expect are taken instead: 0.25 s for fades and 1920 ticks for the playhead.
const std::vector<DispatchCase> kCases = {
    // Addresses
    { "go", "/mivo/go", {}, { "OnAdvance(,)" } },
    { "advance", "/mivo/advance", {}, { "OnAdvance(,)" } },
    { "keys in any order", "/mivo/song/12/show/abc/play", {}, { "OnPlay(abc,12)" } },
    { "later key wins", "/mivo/show/a/show/b/stop", {}, { "OnStop(b,)", "OnSfxStopAll()" } },
    { "trailing slash", "/mivo/song/3/go/", {}, { "OnAdvance(,3)" } },
    // An address that names no command we know is reported like an unknown key.
    { "value without command", "/mivo/song/12", {}, { Error("Unknown OSC command part: ") } },
    { "key alone is the command", "/mivo/show", {}, { Error("Unknown OSC command part: show") } },
    { "prefix alone", "/mivo/", {}, { Error("Unknown OSC command part: ") } },
    { "unknown key", "/mivo/cue/3/go", {}, { Error("Unknown OSC command part: cue") } },
    { "empty key", "/mivo//go", {}, { Error("Unknown OSC command part: ") } },
    { "upper case prefix", "/MIVO/go", {},
        { Error("OSC commands to MIVO software must start with /mivo/") } },
    { "too short", "/mivo", {}, { Error("OSC command is too short for processing.") } },
    { "unlisted command", "/mivo/rewind", {}, { Error("Unknown OSC command part: rewind") } },
    { "unlisted command with arguments", "/mivo/foo", { 1 }, { Error("Unknown OSC command part: foo") } },
    { "command case counts", "/mivo/Play", {}, { Error("Unknown OSC command part: Play") } },
    // Events
    { "event go", "/mivo/event/7/go", {}, { "OnEventGo(,,7)" } },
    { "event advance with keys", "/mivo/show/s/song/2/event/7/advance", {}, { "OnEventGo(s,2,7)" } },
    { "event stop", "/mivo/event/7/stop", {}, { Error("Unknown command for OSC event command.") } },
    // Sound effects
    { "sfx stop all", "/mivo/sfx/*/stop", {}, { "OnSfxStopAll()" } },
    { "sfx stop one", "/mivo/show/s/sfx/4/stop", {}, { "OnSfxStop(s,4)" } },
    { "sfx play", "/mivo/sfx/4/play", {}, { "OnSfxPlay(,4)" } },
    { "sfx pause", "/mivo/sfx/4/pause", {}, { Error("Unknown OSC command part: pause") } },
    { "sfx pause with argument", "/mivo/sfx/4/pause", { 1 }, { Error("Unknown OSC command part: pause") } },
    { "sfx play with argument", "/mivo/sfx/4/play", { 1 }, {} },
    { "sfx fadeto without arguments", "/mivo/sfx/4/fadeto", {}, {} },
    { "sfx fadeto", "/mivo/sfx/4/fadeto", { -6, 2.0F }, { "OnSfxFadeTo(,4,0.5012,2000.0000)" } },
    { "sfx fadeto one argument", "/mivo/sfx/4/fadeto", { -6 }, { "OnSfxFadeTo(,4,0.5000,250.0000)" } },
    { "sfx fadeto string", "/mivo/sfx/4/fadeto", { std::string("x"), 1 },
        { Error("Parameter does not convert to float32.") } },
    { "sfx wins over event", "/mivo/event/1/sfx/4/play", {}, { "OnSfxPlay(,4)" } },
    // Transport
    { "stop", "/mivo/stop", {}, { "OnStop(,)", "OnSfxStopAll()" } },
    { "play", "/mivo/play", {}, { "OnPlay(,)" } },
    { "pause", "/mivo/show/s/pause", {}, { "OnPause(s,)" } },
    { "nextsong", "/mivo/song/1/nextsong", {}, { "OnNextSong(,1)" } },
    { "prevsong", "/mivo/prevsong", {}, { "OnPrevSong(,)" } },
    { "nextmarker", "/mivo/nextmarker", {}, { "OnNextMarker(,)" } },
    { "prevmarker", "/mivo/prevmarker", {}, { "OnPrevMarker(,)" } },
    { "nextbar", "/mivo/nextbar", {}, { "OnNextBar(,)" } },
    { "prevbar", "/mivo/prevbar", {}, { "OnPrevBar(,)" } },
    { "extra arguments ignored", "/mivo/play", { 1, std::string("x") }, { "OnPlay(,)" } },
    // Type tags peers send besides i, f and s
    { "play with true", "/mivo/play", { osc_test::Tag { 'T' } }, { "OnPlay(,)" } },
    { "stop with false", "/mivo/stop", { osc_test::Tag { 'F' } }, { "OnStop(,)", "OnSfxStopAll()" } },
    { "go with nil and impulse", "/mivo/go", { osc_test::Tag { 'N' }, osc_test::Tag { 'I' } },
        { "OnAdvance(,)" } },
    { "fadeout double", "/mivo/fadeout", { 2.5 }, { "OnFadeOut(,,2.5000)" } },
    { "fadeout int64", "/mivo/fadeout", { std::int64_t { 3 } }, { "OnFadeOut(,,3.0000)" } },
    { "fadeout true", "/mivo/fadeout", { osc_test::Tag { 'T' } }, { "OnFadeOut(,,0.2500)" } },
    { "fadeto doubles", "/mivo/fadeto", { -6.0, 2.0 }, { "OnFadeTo(,,2.0000,0.5012,0)" } },
    { "fadeto true", "/mivo/fadeto", { osc_test::Tag { 'T' }, 2 },
        { Error("Parameter does not convert to float32.") } },
    { "playheadfwd int64", "/mivo/playheadfwd", { std::int64_t { 480 } }, { "OnPlayheadForward(,,480)" } },
    { "playheadfwd huge int64", "/mivo/playheadfwd", { std::int64_t { 1 } << 40 },
        { "OnPlayheadForward(,,16777216)" } },
    { "playheadback minus huge int64", "/mivo/playheadback", { -(std::int64_t { 1 } << 40) },
        { "OnPlayheadBack(,,0)" } },
    { "playheadfwd double not taken", "/mivo/playheadfwd", { 480.0 }, { "OnPlayheadForward(,,1920)" } },
    { "volume double", "/mivo/volume", { -20.0 }, { "OnSetVolume(0.1000)" } },
    { "volume huge double clamped", "/mivo/volume", { 1e300 }, { "OnSetVolume(15.8489)" } },
    { "volume NaN double refused", "/mivo/volume", { std::numeric_limits<double>::quiet_NaN() },
        { Error("OSC argument is not a number.") } },
    { "volumedown int64", "/mivo/volumedown", { std::int64_t { 3 } }, { "OnAdjustVolume(,,-3.0000)" } },
    { "sfx play with true", "/mivo/sfx/4/play", { osc_test::Tag { 'T' } }, {} },
    { "sfx fadeto doubles", "/mivo/sfx/4/fadeto", { -6.0, 2.0 }, { "OnSfxFadeTo(,4,0.5012,2000.0000)" } },
    // Fades
    { "fadeout default", "/mivo/fadeout", {}, { "OnFadeOut(,,0.2500)" } },
    { "fadeout int", "/mivo/fadeout", { 3 }, { "OnFadeOut(,,3.0000)" } },
    { "fadeout float", "/mivo/fadeout", { 2.5F }, { "OnFadeOut(,,2.5000)" } },
    { "fadeout string", "/mivo/fadeout", { std::string("3") }, { "OnFadeOut(,,0.2500)" } },
    { "fadeto", "/mivo/fadeto", { -6, 2.0F }, { "OnFadeTo(,,2.0000,0.5012,0)" } },
    { "fadeto truncates decibels", "/mivo/fadeto", { -6.9F, 2.0F }, { "OnFadeTo(,,2.0000,0.5012,0)" } },
    { "fadeto one argument", "/mivo/fadeto", { -6 }, { "OnFadeTo(,,0.2500,0.5000,0)" } },
    { "fadeto three arguments", "/mivo/fadeto", { -6, 2, 3 }, { "OnFadeTo(,,0.2500,0.5000,0)" } },
    { "fadeto string", "/mivo/fadeto", { std::string("x"), 2 },
        { Error("Parameter does not convert to float32.") } },
    // Playhead
    { "playheadfwd default", "/mivo/playheadfwd", {}, { "OnPlayheadForward(,,1920)" } },
    { "playheadfwd int", "/mivo/playheadfwd", { 480 }, { "OnPlayheadForward(,,480)" } },
    { "playheadfwd float not taken", "/mivo/playheadfwd", { 480.0F }, { "OnPlayheadForward(,,1920)" } },
    { "playheadback default", "/mivo/playheadback", {}, { "OnPlayheadBack(,,1920)" } },
    { "playheadback int", "/mivo/song/2/playheadback", { 96 }, { "OnPlayheadBack(,2,96)" } },
    // Volume
    { "volume default", "/mivo/volume", {}, { "OnSetVolume(1.0000)" } },
    { "volume string is full and said", "/mivo/volume", { std::string("-6") },
        { "OnError(" + std::string(OscProcessor::kVolumeStringMessage) + ",OSC volume)",
            "OnSetVolume(1.0000)" } },
    { "volume string of another show", "/mivo/show/other/volume", { std::string("-6") }, {} },
    { "volume true is full", "/mivo/volume", { osc_test::Tag { 'T' } }, { "OnSetVolume(1.0000)" } },
    { "volume not truncated", "/mivo/volume", { -6.9F }, { "OnSetVolume(0.4519)" } },
    { "volume int", "/mivo/volume", { -20 }, { "OnSetVolume(0.1000)" } },
    { "volume of another show", "/mivo/show/other/volume", { -40.0F }, {} },
    { "volume of another song", "/mivo/song/10/volume", { -30.0F }, {} },
    { "volume of this show and song", "/mivo/show/s/song/1/volume", { -20.0F }, { "OnSetVolume(0.1000)" } },
    { "volume default of another show", "/mivo/show/other/volume", {}, {} },
    { "volumeup default", "/mivo/volumeup", {}, { "OnAdjustVolume(,,1.0000)" } },
    { "volumeup", "/mivo/volumeup", { 6 }, { "OnAdjustVolume(,,6.0000)" } },
    { "volumedown", "/mivo/volumedown", { 3 }, { "OnAdjustVolume(,,-3.0000)" } },
    { "volumedown float", "/mivo/volumedown", { 2.5F }, { "OnAdjustVolume(,,-2.5000)" } },
    { "volumedown wrong count", "/mivo/volumedown", { 3, 4 }, { "OnAdjustVolume(,,-1.0000)" } },
    { "volumedown string", "/mivo/volumedown", { std::string("3") }, { "OnAdjustVolume(,,-1.0000)" } },
    // Numbers from the wire are kept in range
    { "volume NaN refused", "/mivo/volume", { kNaN }, { Error("OSC argument is not a number.") } },
    { "volume huge clamped", "/mivo/volume", { 1000.0F }, { "OnSetVolume(15.8489)" } },
    { "volume minus infinity silent", "/mivo/volume", { -kInf }, { "OnSetVolume(0.0000)" } },
    { "fadeout infinite clamped", "/mivo/fadeout", { kInf }, { "OnFadeOut(,,3600.0000)" } },
    { "fadeout negative clamped", "/mivo/fadeout", { -5 }, { "OnFadeOut(,,0.0000)" } },
    { "fadeout NaN refused", "/mivo/fadeout", { kNaN }, { Error("OSC argument is not a number.") } },
    { "fadeto huge decibels", "/mivo/fadeto", { 1e30F, 1 }, { "OnFadeTo(,,1.0000,15.8489,0)" } },
    { "fadeto NaN decibels", "/mivo/fadeto", { kNaN, 1 }, { Error("OSC argument is not a number.") } },
    { "fadeto NaN seconds", "/mivo/fadeto", { -6, kNaN }, { Error("OSC argument is not a number.") } },
    { "playheadfwd negative", "/mivo/playheadfwd", { -480 }, { "OnPlayheadForward(,,0)" } },
    { "playheadback huge", "/mivo/playheadback", { std::numeric_limits<std::int32_t>::min() },
        { "OnPlayheadBack(,,0)" } },
    { "playheadfwd huge", "/mivo/playheadfwd", { std::numeric_limits<std::int32_t>::max() },
        { "OnPlayheadForward(,,16777216)" } },
    { "volumeup huge", "/mivo/volumeup", { 1e30F }, { "OnAdjustVolume(,,168.0000)" } },
    { "volumedown minus infinity", "/mivo/volumedown", { -kInf }, { "OnAdjustVolume(,,168.0000)" } },
    { "sfx fadeto NaN", "/mivo/sfx/4/fadeto", { -6, kNaN }, { Error("OSC argument is not a number.") } },
    { "sfx fadeto long", "/mivo/sfx/4/fadeto", { -6, 1e9F }, { "OnSfxFadeTo(,4,0.5012,3600000.0000)" } },
};

// Runs CallsTheHandler once per kCases row.
class ProcessorDispatch : public ::testing::TestWithParam<DispatchCase> { };

TEST_P(ProcessorDispatch, CallsTheHandler)
{
    const DispatchCase& c = GetParam();
    std::vector<std::string> calls;
    // A fresh vector and processor for each case, so no lines carry over from an earlier case.
    OscProcessor processor(std::make_unique<RecordingHandler>(calls));
    const std::string datagram = Datagram(c.address, c.args);
    // Parses the bytes of the local datagram string, which lives until the end of the test.
    const OscMessage message(datagram.data(), datagram.size());

    processor.Process(message);

    // OnMessage must come first, before any command callback or error.
    std::vector<std::string> expected = { "OnMessage(" + c.address + ")" };
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(calls, expected);
}

// Turns each description into a test name. googletest accepts only letters, digits and underscores
// there, so every other character becomes '_'; two descriptions that map to the same name would
// make the instantiation fail.
INSTANTIATE_TEST_SUITE_P(Commands, ProcessorDispatch, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.description;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
});

// A runtime_error thrown from a handler callback must reach OnError with its what() text and
// kContext, and must not escape Process.
TEST(OscProcessor, HandlerExceptionGoesToOnError)
{
    std::vector<std::string> calls;
    auto handler = std::make_unique<RecordingHandler>(calls);
    handler->throwOnNextSong = true;
    OscProcessor processor(std::move(handler));
    const std::string datagram = Datagram("/mivo/nextsong");

    processor.Process(OscMessage(datagram.data(), datagram.size()));

    EXPECT_EQ(calls, (std::vector<std::string> { "OnMessage(/mivo/nextsong)", Error("no next song") }));
}

TEST(OscProcessor, WithoutHandlerIgnoresEverything)
{
    // With a null handler, Process is expected to return without doing anything.
    OscProcessor processor(nullptr);
    const std::string datagram = Datagram("/nothing");
    processor.Process(OscMessage(datagram.data(), datagram.size()));
    EXPECT_EQ(processor.GetHandler(), nullptr);
}

TEST(OscProcessor, DefaultOnErrorWritesContextAndMessage)
{
    // The base OscProcInterface is used here so that its own OnError runs, which writes "context:
    // message" and a newline to stderr.
    OscProcessor processor(std::make_unique<OscProcInterface>());
    const std::string datagram = Datagram("/mivo/cue/1/go");

    ::testing::internal::CaptureStderr();
    processor.Process(OscMessage(datagram.data(), datagram.size()));
    const std::string written = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(written, "Unable to process OSC command: Unknown OSC command part: cue\n");

    // The datagram's bytes come out escaped: no escape sequence reaches the terminal.
    const std::string hostile = Datagram("/mivo/\x1b[2J/1/go");
    ::testing::internal::CaptureStderr();
    processor.Process(OscMessage(hostile.data(), hostile.size()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
        "Unable to process OSC command: Unknown OSC command part: \\x1b[2J\n");
}

// The processor takes ownership of the handler through unique_ptr, so the handler must be
// destroyed when the processor goes out of scope, and not before.
TEST(OscProcessor, HandlerIsDestroyedWithTheProcessor)
{
    // Records its own destruction into a bool that lives outside the processor's scope.
    struct Tracked : OscProcInterface {
        explicit Tracked(bool& destroyed)
            : destroyed_(destroyed)
        {
        }
        ~Tracked() override { destroyed_ = true; }
        bool& destroyed_;
    };
    bool destroyed = false;
    {
        OscProcessor processor(std::make_unique<Tracked>(destroyed));
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

// Keys and values alternate after /mivo/. Both event and sfx set the id, and the later sfx value
// s2 replaces e1, while both flags stay set. The last segment is the command.
TEST(OscAddress, Fields)
{
    const mivo::osc::OscAddress address("/mivo/show/abc/song/12/event/e1/sfx/s2/go");
    EXPECT_EQ(address.show, "abc");
    EXPECT_EQ(address.song, "12");
    EXPECT_EQ(address.id, "s2");
    EXPECT_EQ(address.command, "go");
    EXPECT_TRUE(address.isEvent);
    EXPECT_TRUE(address.isSfx);

    // With only key and value pairs there is no command segment, so the command is empty and both
    // flags stay false.
    const mivo::osc::OscAddress empty("/mivo/song/12");
    EXPECT_EQ(empty.song, "12");
    EXPECT_EQ(empty.command, "");
    EXPECT_FALSE(empty.isEvent);
    EXPECT_FALSE(empty.isSfx);
}

// The values match gain = 10^(dB/20): 20 dB gives 10, -40 dB gives 0.01, and -6 dB gives about
// 0.501187.
TEST(DbToGain, Values)
{
    EXPECT_DOUBLE_EQ(mivo::osc::DbToGain(0), 1.0);
    EXPECT_DOUBLE_EQ(mivo::osc::DbToGain(20), 10.0);
    EXPECT_DOUBLE_EQ(mivo::osc::DbToGain(-40), 0.01);
    EXPECT_NEAR(mivo::osc::DbToGain(-6), 0.501187, 1e-6);
}

TEST(MakeOscSafeName, Table)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "My Show!", "my_show!" },
        { "#,* /?[]{}", "__________" },
        { "Caf\xC3\xA9", "caf__" },
        { "a-b.c_1~", "a-b.c_1~" },
        { "", "" },
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(mivo::osc::MakeOscSafeName(name), safe) << name;
    }
}

// A valid port is 1 through 65535 inclusive, and 0, negative values and 65536 are rejected; the
// error text names the value it was given.
TEST(OscLimits, Ports)
{
    EXPECT_FALSE(mivo::osc::IsValidOscPort(0));
    EXPECT_TRUE(mivo::osc::IsValidOscPort(1));
    EXPECT_TRUE(mivo::osc::IsValidOscPort(65535));
    EXPECT_FALSE(mivo::osc::IsValidOscPort(65536));
    EXPECT_FALSE(mivo::osc::IsValidOscPort(-1));
    EXPECT_EQ(mivo::osc::OscPortRangeError(70000),
        "OSC port 70000 is out of range: a port is a number from 1 to 65535.");
}

} // namespace
