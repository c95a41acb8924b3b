#include "EngineRig.h"
#include "SongFixture.h"

#include <Watchdog.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace mivo_midi;
using namespace mivo_midi::test;

namespace {

struct Wav {
    int channels = 0;
    int rate = 0;
    std::vector<std::int16_t> samples;
};

Wav ReadWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wav wav;
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") {
        return wav;
    }
    auto le16 = [&](std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    auto le32 = [&](std::size_t at) { return static_cast<std::uint32_t>(le16(at) | (le16(at + 2) << 16)); };
    wav.channels = le16(22);
    wav.rate = static_cast<int>(le32(24));
    const std::uint32_t dataBytes = le32(40);
    for (std::size_t i = 44; i + 1 < bytes.size() && i < 44 + dataBytes; i += 2) {
        wav.samples.push_back(static_cast<std::int16_t>(le16(i)));
    }
    return wav;
}

double Rms(const std::vector<std::int16_t>& samples)
{
    double sum = 0.0;
    for (std::int16_t s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / samples.size()) / 32768.0;
}

class SynthRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(MidiOutputOptions::kDefaultSoundFont)) {
            GTEST_SKIP() << "no General MIDI SoundFont on this machine";
        }
        dir_ = std::filesystem::temp_directory_path() / ("mivo_midi_render_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Renders the first two seconds of the song into a WAV file and reads it back.
    Wav RenderTwoSeconds(const ShowData& show, const std::string& name)
    {
        EngineRig::Config config;
        config.time = MakeManualTime(ManualTimeSource::Mode::Manual);
        config.kind = output_kind::WavRender;
        config.options.wavPath = (dir_ / name).string();
        config.options.wavTailSeconds = 0.0;
        config.options.realTimePriority = false;
        {
            EngineRig rig(show, "1", config);
            EXPECT_EQ(rig.output->GetOutputKind(), output_kind::WavRender);
            rig.Play(0);
            EXPECT_TRUE(static_cast<ManualTimeSource&>(*rig.time).AdvanceBySeconds(2.0));
            rig.output->DisarmPlayback();
        }
        return ReadWav(config.options.wavPath);
    }

    void RenderBothSongs();

    std::filesystem::path dir_;
};

TEST_F(SynthRenderTest, TwoSecondsOfASongAreNotSilentAndASilentSongIsSilent)
{
    mivo::test::RunWithWatchdog([this] { RenderBothSongs(); });
}

void SynthRenderTest::RenderBothSongs()
{
    std::vector<SongData> songs;
    songs.push_back(MakeBusySong("1", 4, 2));
    const Wav music = RenderTwoSeconds(MakeShow(std::move(songs)), "music.wav");
    ASSERT_EQ(music.channels, 2);
    ASSERT_EQ(music.rate, 44100);
    // Two seconds of stereo frames, give or take the last clock.
    EXPECT_NEAR(static_cast<double>(music.samples.size()) / 2 / 44100, 2.0, 0.05);
    // Quieter than any audible mix of several instruments could be: -60 dBFS.
    const double floor = std::pow(10.0, -60.0 / 20.0);
    EXPECT_GT(Rms(music.samples), floor);

    std::vector<SongData> silent;
    silent.push_back(SongBuilder("1").Track(TrackBuilder(1, "Piano", 0).Program(0, 0)).EndTick(3840).Build());
    const Wav quiet = RenderTwoSeconds(MakeShow(std::move(silent)), "silent.wav");
    ASSERT_FALSE(quiet.samples.empty());
    EXPECT_EQ(Rms(quiet.samples), 0.0);
}

// Tubular bells ring for seconds after their note-off: the render must not cut
// them off at a fixed tail, and must still end once they have died away.
void RenderALongRelease(const std::filesystem::path& dir)
{
    std::vector<SongData> songs;
    songs.push_back(SongBuilder("1")
                        .Track(TrackBuilder(1, "Bells", 0).Program(0, 14).Note(0, 480, 72, 120))
                        .EndTick(960)
                        .Build());
    const ShowData show = MakeShow(std::move(songs));
    EngineRig::Config config;
    config.time = MakeManualTime(ManualTimeSource::Mode::AutoAdvance);
    config.kind = output_kind::WavRender;
    config.options.wavPath = (dir / "bells.wav").string();
    config.options.realTimePriority = false;
    const double cap = config.options.wavTailSeconds;
    {
        EngineRig rig(show, "1", config);
        rig.Play(0);
        ASSERT_TRUE(rig.WaitForStop());
    }
    const Wav wav = ReadWav(config.options.wavPath);
    ASSERT_EQ(wav.channels, 2);
    const double seconds = static_cast<double>(wav.samples.size()) / 2 / wav.rate;
    // The song lasts one second; the bells ring well beyond a second more.
    EXPECT_GT(seconds, 3.0);
    EXPECT_LT(seconds, 1.0 + cap);
    // It ends because the bells have died away, not in the middle of them.
    ASSERT_GT(wav.samples.size(), 2048u);
    const std::vector<std::int16_t> last(wav.samples.end() - 2048, wav.samples.end());
    for (std::int16_t s : last) {
        ASSERT_LE(std::abs(static_cast<int>(s)), 1) << "the render stops while the bells still sound";
    }
}

TEST_F(SynthRenderTest, TheRenderGoesOnUntilTheInstrumentsHaveRungOut)
{
    mivo::test::RunWithWatchdog([this] { RenderALongRelease(dir_); });
}

void FallBack()
{
    std::vector<SongData> songs;
    songs.push_back(MakeBusySong("1", 1, 1));
    const ShowData show = MakeShow(std::move(songs));
    EngineRig::Config config;
    config.time = MakeManualTime();
    config.kind = output_kind::Automatic;
    config.options.audioDriver = "no-such-driver"; // as on a machine without any audio device
    testing::internal::CaptureStderr();
    {
        EngineRig rig(show, "1", config);
        EXPECT_EQ(rig.output->GetOutputKind(), output_kind::Recorder);
        // A clock of its own: a manual time wakes one waiting thread, and two
        // engines on one time could take each other's wake at shutdown.
        config.time = MakeManualTime();
        EngineRig again(show, "1", config);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("in-memory recorder"), std::string::npos) << said;
    EXPECT_EQ(said.find("in-memory recorder"), said.rfind("in-memory recorder"))
        << "said more than once: " << said;
}

TEST_F(SynthRenderTest, AutomaticFallsBackToTheRecorderWithOneLineWhereThereIsNoAudioDevice)
{
    mivo::test::RunWithWatchdog([] { FallBack(); });
}

} // namespace
