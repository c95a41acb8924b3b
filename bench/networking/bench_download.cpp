// A show download of one 2 GiB file that the test web service makes up as it
// sends it, as the start-up download runs it (PerformShowDownload on a thread
// of its own, Cancel from another). Goals: a whole download peaks under
// 300 MB of memory; Cancel ends one within 1 s at any moment, leaving no
// temporary file. Each run is a process of its own, so its peak is its own.
#include <mivo_networking_http/mivo_download/DownloadException.h>
#include <mivo_networking_http/mivo_download/PerformShowDownload.h>
#include <mivo_networking_http/networking/DownloadPlan.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MeasureInChild.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kFileSize = 2ull * 1024 * 1024 * 1024;
constexpr double kGoalMegabytes = 300;
constexpr double kGoalCancelSeconds = 1.0;

// The test web service making up every file of kFileSize bytes.
class Service {
public:
    Service()
    {
        int out[2];
        if (::pipe(out) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string size = std::to_string(kFileSize);
        const std::string root = fs::temp_directory_path().string();
        char* argv[] = { const_cast<char*>(MIVO_TEST_WEB_SERVICE), const_cast<char*>("--root"),
            const_cast<char*>(root.c_str()), const_cast<char*>("--stream-bytes"),
            const_cast<char*>(size.c_str()), nullptr };
        if (posix_spawn(&pid_, MIVO_TEST_WEB_SERVICE, &actions, nullptr, argv, environ) != 0) {
            std::perror("posix_spawn");
            std::exit(1);
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        // Kept open: the service writes each request there, and a closed pipe
        // would end it.
        output_ = out[0];
        if (line.rfind("listening ", 0) != 0) {
            std::fprintf(stderr, "the test web service did not start\n");
            std::exit(1);
        }
        base_ = "http://127.0.0.1:" + line.substr(10);
    }
    ~Service()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        ::close(output_);
    }
    const std::string& Base() const { return base_; }

private:
    pid_t pid_ = 0;
    int output_ = -1;
    std::string base_;
};

struct Run {
    double seconds = 0; // of the whole download, or from Cancel to its end
    std::string outcome;
};

// Downloads the file into `folder`, cancelled after `cancelAfter` seconds when
// that is not negative.
Run Download(const std::string& base, const fs::path& folder, double cancelAfter)
{
    int argc = 1;
    char name[] = "bench_download";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    mivo::networking::ShowAccount account;
    account.package.id = "bench";
    account.package.showFolder = folder.string();
    account.package.webServiceBase = base;
    account.credentials.showId = "bench";
    mivo::networking::FileInfo score { "Big.score", "SCORE", "1.0", kFileSize, {} };
    auto plan
        = std::make_unique<mivo::networking::DownloadPlan>(mivo::networking::GetDownloadPlan({ score }));

    std::atomic<bool> cancel { false };
    std::atomic<Clock::rep> cancelledAt { 0 };
    std::thread canceller;
    if (cancelAfter >= 0) {
        canceller = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::duration<double>(cancelAfter));
            cancelledAt = Clock::now().time_since_epoch().count();
            cancel = true;
        });
    }
    const auto start = Clock::now();
    Run run;
    try {
        mivo_download::PerformShowDownload(account, nullptr, &cancel, {}, 0, std::move(plan));
        run.outcome = "whole";
    } catch (const mivo_download::DownloadCancelled&) {
        run.outcome = "cancelled";
    } catch (const std::exception& e) {
        run.outcome = e.what();
    }
    const auto end = Clock::now();
    if (run.outcome != "whole" && run.outcome != "cancelled") {
        std::fprintf(stderr, "the download failed: %s\n", run.outcome.c_str());
    }
    if (canceller.joinable()) {
        canceller.join();
    }
    const auto from = cancelledAt != 0 ? Clock::time_point(Clock::duration(cancelledAt.load())) : start;
    run.seconds = std::chrono::duration<double>(end - from).count();
    return run;
}

// A show folder holding only its show.json.
void MakeShowFolder(const fs::path& folder)
{
    fs::create_directories(folder);
    std::FILE* file = std::fopen((folder / "show.json").c_str(), "w");
    std::fputs(R"({"formatVersion": 1, "showId": "bench", "showName": "Bench", "songs": [{"number": "1", )"
               R"("title": "Opening", "midiFile": "1.mid"}]})",
        file);
    std::fclose(file);
}

// Files left in the folder beside show.json, temporary ones included.
int FilesIn(const fs::path& folder)
{
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        count += entry.is_regular_file() && entry.path().filename() != "show.json" ? 1 : 0;
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path parent = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const fs::path folder = parent / ("mivo_bench_download_" + std::to_string(::getpid()));
    const Service service;
    bool met = true;

    MakeShowFolder(folder);
    const auto whole = mivo::bench::MeasureInChild([&] {
        const Run run = Download(service.Base(), folder, -1);
        return run.outcome == "whole" ? run.seconds : -1.0;
    });
    const bool wholeMet = whole.seconds >= 0 && whole.megabytes < kGoalMegabytes
        && fs::exists(folder / "Big.score") && fs::file_size(folder / "Big.score") == kFileSize;
    std::printf("whole 2 GiB download: %.1f s, peak %.0f MB (goal under %.0f MB): %s\n", whole.seconds,
        whole.megabytes, kGoalMegabytes, wholeMet ? "met" : "MISSED");
    met = met && wholeMet;
    fs::remove_all(folder);

    for (const double after : { 0.2, 1.0, 3.0 }) {
        MakeShowFolder(folder);
        const auto cancelled = mivo::bench::MeasureInChild([&] {
            const Run run = Download(service.Base(), folder, after);
            return run.outcome == "cancelled" ? run.seconds : -1.0;
        });
        const int left = FilesIn(folder);
        const bool cancelMet = cancelled.seconds >= 0 && cancelled.seconds <= kGoalCancelSeconds && left == 0;
        std::printf(
            "Cancel after %.1f s: ended %.3f s later (goal %.1f s), %d files left, peak %.0f MB: %s\n", after,
            cancelled.seconds, kGoalCancelSeconds, left, cancelled.megabytes, cancelMet ? "met" : "MISSED");
        met = met && cancelMet;
        fs::remove_all(folder);
    }
    return met ? 0 : 1;
}
