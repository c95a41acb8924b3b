// A 1 GiB score package (256 MiB of pages, then an entry that is no page and
// runs the unpacking to its bound) read as the window reads it, told to stop
// at moments spread over an unstopped reading, so that they fall into each
// stage (file, tag, deciphering, unpacking, pages). Goal: every stop ends the reading
// within 0.5 s. Prints the time of an unstopped reading too.
#include <mivo_security/ScorePackage.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ScoreImageReader.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGoalSeconds = 0.5;

void Put(char* block, std::size_t at, const std::string& text)
{
    std::memcpy(block + at, text.data(), text.size());
}

// A ustar header for a regular file of `size` bytes.
void AppendHeader(std::vector<unsigned char>& out, const std::string& name, std::uint64_t size)
{
    char block[512] = {};
    Put(block, 0, name);
    Put(block, 100, "0000644");
    Put(block, 108, "0000000");
    Put(block, 116, "0000000");
    char number[16];
    std::snprintf(number, sizeof number, "%011llo", static_cast<unsigned long long>(size));
    Put(block, 124, number);
    Put(block, 136, "00000000000");
    block[156] = '0';
    Put(block, 257, "ustar");
    Put(block, 263, "00");
    std::memset(block + 148, ' ', 8);
    unsigned sum = 0;
    for (const char c : block) {
        sum += static_cast<unsigned char>(c);
    }
    std::snprintf(number, sizeof number, "%06o", sum);
    Put(block, 148, number);
    block[155] = ' ';
    out.insert(out.end(), block, block + sizeof block);
}

// Bytes that do not compress, quickly.
void AppendNoise(std::vector<unsigned char>& out, std::size_t size, std::uint64_t& state)
{
    const std::size_t start = out.size();
    out.resize(start + size);
    for (std::size_t i = start; i < out.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(out.data() + i, &state, std::min<std::size_t>(8, out.size() - i));
    }
}

void WritePackage(const std::filesystem::path& show)
{
    std::vector<unsigned char> plain(16, 0);
    plain.reserve(mivo_sec::kMaxPlainBytes);
    std::uint64_t state = 88172645463325252ULL;
    constexpr std::size_t kPage = std::size_t { 8 } << 20;
    for (int page = 1; page <= 32; ++page) {
        AppendHeader(plain, std::to_string(page) + ".png", kPage);
        AppendNoise(plain, kPage, state);
    }
    const std::size_t filler = mivo_sec::kMaxPlainBytes - plain.size() - 512 - 1024;
    AppendHeader(plain, "filler.bin", filler);
    AppendNoise(plain, filler, state);
    plain.resize(plain.size() + 1024, 0);
    const std::vector<unsigned char> key = mivo_sec::GenerateKey();
    mivo_sec::WriteKeyFile((show / mivo_sec::kKeyFileName).string(), key);
    mivo_sec::WriteScorePackage((show / "big.score").string(), plain, key);
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path show = argc > 1 ? std::filesystem::path(argv[1])
                                                : std::filesystem::temp_directory_path() / "bench_score_stop";
    std::filesystem::create_directories(show);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Writing a 1 GiB package in %s ...\n", show.c_str());
    WritePackage(show);

    double whole = 0;
    {
        std::atomic<bool> stop { false };
        const auto start = Clock::now();
        const mivo::qt::ScoreImages images = mivo::qt::ScoreImageReader(show, stop).Read();
        whole = Seconds(Clock::now() - start);
        std::printf("unstopped reading: %.2f s, %zu pages, \"%s\"\n", whole, images.pages.size(),
            images.error.c_str());
    }

    // Stops spread over the whole reading, so each stage gets some.
    double worst = 0;
    for (const double share : { 0.0, 0.02, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.97 }) {
        const int delayMs = static_cast<int>(share * whole * 1000);
        std::atomic<bool> stop { false };
        std::string error;
        Clock::time_point returned;
        std::thread reading([&] {
            {
                mivo::qt::ScoreImageReader reader(show, stop);
                error = reader.Read().error;
                returned = Clock::now();
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        const auto asked = Clock::now();
        stop = true;
        reading.join();
        const auto ended = Clock::now();
        const double took = Seconds(ended - asked);
        // What is left after Read returned: the reader itself going.
        const double freeing = Seconds(ended - returned);
        worst = std::max(worst, took);
        std::printf("stop after %5d ms: ended in %.3f s, %.3f s of it after Read returned (%s)\n", delayMs,
            took, freeing, error.c_str());
    }
    std::printf("worst stop: %.3f s, goal %.1f s: %s\n", worst, kGoalSeconds,
        worst <= kGoalSeconds ? "met" : "MISSED");
    std::filesystem::remove_all(show);
    return worst <= kGoalSeconds ? 0 : 1;
}
