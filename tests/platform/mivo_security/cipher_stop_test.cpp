#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "PackageFixture.h"
#include "mivo_security/ScorePackage.h"
#include "mivo_security/TwoFishCipherStream.h"

using mivo_sec::TwoFishCipherStream;

namespace {

constexpr std::size_t kFileHeader = 16;
constexpr std::size_t kTag = 32;

// A reading told to stop while it reads and checks a package of 1 GiB ends
// invalid, says it was stopped and writes nothing: it does not go on to the
// end and find the (here wrong) tag. The package is sparse, so it takes no disk.
TEST(CipherStop, AReadingToldToStopEndsWithoutReadingOn)
{
    mivo_sec_test::TempFolder folder;
    const std::vector<unsigned char> key = mivo_sec::GenerateKey();
    const std::string path = folder.File("demo.score");
    mivo_sec::WriteKeyFile(folder.File(mivo_sec::kKeyFileName), key);
    mivo_sec::WriteScorePackage(path, {}, key);
    std::filesystem::resize_file(path, kFileHeader + mivo_sec::kMaxPlainBytes + kTag);

    for (const int delayMs : { 0, 20, 200 }) {
        std::atomic<bool> stop { false };
        std::unique_ptr<TwoFishCipherStream> cipher;
        testing::internal::CaptureStderr();
        std::thread reading([&] { cipher = std::make_unique<TwoFishCipherStream>(path, stop); });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        stop = true;
        reading.join();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << delayMs;
        EXPECT_FALSE(cipher->IsValid()) << delayMs;
        EXPECT_EQ(cipher->ErrorMessage(), "Reading the score package was stopped.") << delayMs;
        EXPECT_EQ(cipher->GetStream().get(), std::char_traits<char>::eof()) << delayMs;
    }
}

} // namespace
