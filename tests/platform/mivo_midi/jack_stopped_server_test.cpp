// A real JACK server (jackd with its dummy driver, started by the test under a
// name of its own) stopped with SIGSTOP while a port of ours is open, as a hung
// server is: listing, opening and closing wait no longer than the bound, and
// all works again once it is continued; one that quits while a MIDI source of
// it is open is said once, and the source opens again once it runs again; and
// a client of ours leaves the program's memory unlocked. Skipped where jackd
// is not installed (CI).

#include "JackMidiPort.h"
#include "JackServer.h"

#include <Watchdog.h>

#include <mivo_midi/MidiInput.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace mivo_midi;
using namespace std::chrono_literals;
using detail::JackMidiPort;
using detail::JackServer;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kWellPastTheBound = JackServer::kAnswerBound + 10s;

bool JackdInstalled()
{
    return std::system("command -v jackd >/dev/null 2>&1") == 0;
}

// jackd with the dummy driver under a name of this test's own, which every
// client of this process finds it by; killed when it goes.
class Jackd {
public:
    Jackd()
    {
        static int started = 0;
        name_ = "mivo-stopped-" + std::to_string(getpid()) + "-" + std::to_string(++started);
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        Start();
    }
    // Started again under the same name, once it has quit.
    void Start()
    {
        pid_ = fork();
        if (pid_ == 0) {
            // A test that crashes leaves no server running behind it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execlp("jackd", "jackd", "-n", name_.c_str(), "-d", "dummy", "-r", "48000", "-p", "256",
                static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Jackd()
    {
        Continue();
        Quit();
    }
    // True once a client of ours gets an answer (the server may take a while to start).
    bool Answers()
    {
        for (int i = 0; i < 100; ++i) {
            std::string whyNot;
            if (JackMidiPort::ListInputs(whyNot)) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // Returns once every thread of the server has stopped (a loaded machine
    // takes a moment to stop them).
    void Stop()
    {
        kill(pid_, SIGSTOP);
        for (int i = 0; i < 1000 && !Stopped(); ++i) {
            std::this_thread::sleep_for(10ms);
        }
    }
    void Continue() { kill(pid_, SIGCONT); }
    void Quit()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    bool Stopped() const
    {
        const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
        for (const auto& task : std::filesystem::directory_iterator(tasks)) {
            std::ifstream status(task.path() / "status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("State:", 0) == 0 && line.find("(stopped)") == std::string::npos) {
                    return false;
                }
            }
        }
        return true;
    }

    std::string name_;
    pid_t pid_ = -1;
};

// A port of our own for others to connect to.
JackMidiPort::Handle OwnPort()
{
    std::string name;
    std::string whyNot;
    bool portMissing = false;
    auto port = JackMidiPort::Open("", name, portMissing, whyNot);
    EXPECT_TRUE(port) << whyNot;
    return port;
}

class JackStoppedServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!JackdInstalled()) {
            GTEST_SKIP() << "jackd is not installed";
        }
    }
};

TEST_F(JackStoppedServerTest, AStoppedServerIsWaitedForNoLongerThanTheBound)
{
    mivo::test::RunWithWatchdog([] {
        Jackd jackd;
        ASSERT_TRUE(jackd.Answers());
        auto port = OwnPort();
        ASSERT_TRUE(port);
        std::string whyNot;

        jackd.Stop();
        auto start = Clock::now();
        EXPECT_FALSE(JackMidiPort::ListInputs(whyNot));
        EXPECT_TRUE(JackServer::IsNoAnswer(whyNot)) << whyNot;
        EXPECT_LT(Clock::now() - start, kWellPastTheBound);
        std::vector<std::string> said;
        MidiInput input;
        EXPECT_TRUE(input.Sources([&said](const std::string& text) { said.push_back(text); }).empty());
        start = Clock::now();
        port.reset();
        EXPECT_LT(Clock::now() - start, kWellPastTheBound);
        EXPECT_EQ(said, std::vector<std::string> { JackServer::kNoAnswer });

        jackd.Continue();
        while (!JackServer::System()->Answering()) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(JackMidiPort::ListInputs(whyNot)) << whyNot;
    });
}

TEST_F(JackStoppedServerTest, AServerThatQuitsWhileItsSourceIsOpenIsSaidOnce)
{
    mivo::test::RunWithWatchdog([] {
        Jackd jackd;
        ASSERT_TRUE(jackd.Answers());
        // Others may connect to it: it is a source too.
        auto port = OwnPort();
        ASSERT_TRUE(port);
        MidiInput input;
        std::mutex mutex;
        std::vector<std::string> said;
        int closed = 0;
        input.SetErrorCallback([&](const std::string& text) {
            std::lock_guard lock(mutex);
            said.push_back(text);
        });
        input.SetClosedCallback([&] {
            std::lock_guard lock(mutex);
            ++closed;
        });
        const auto sources = input.Sources();
        ASSERT_EQ(sources.size(), 1u);
        ASSERT_TRUE(input.Open(0));

        jackd.Quit();
        for (int i = 0; i < 1000 && input.IsOpen(); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_FALSE(input.IsOpen());
        input.Close();
        port.reset();
        std::lock_guard lock(mutex);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(said,
            std::vector<std::string> { "The JACK server went away; the MIDI source \""
                + sources[0].GetSourceName() + "\" is closed." });
    });
}

// The server of an open source and port quits (JACK 2 frees their clients at
// the next open of any client, a listing's here), then runs again: the source
// is picked again and opens, and every close, before and after, returns (a
// close of a client freed so crashed the program).
TEST_F(JackStoppedServerTest, ASourcePickedAgainOnceItsServerRunsAgainOpens)
{
    mivo::test::RunWithWatchdog([] {
        Jackd jackd;
        ASSERT_TRUE(jackd.Answers());
        auto port = OwnPort();
        ASSERT_TRUE(port);
        // JACK alone: a machine's ALSA sequencer would be listed first.
        MidiInput input(*JackServer::System());
        ASSERT_EQ(input.Sources().size(), 1u);
        ASSERT_TRUE(input.Open(0));

        jackd.Quit();
        for (int i = 0; i < 1000 && input.IsOpen(); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_FALSE(input.IsOpen());
        EXPECT_TRUE(input.Sources().empty());

        jackd.Start();
        ASSERT_TRUE(jackd.Answers());
        auto again = OwnPort();
        ASSERT_TRUE(again);
        EXPECT_EQ(input.Sources().size(), 1u);
        EXPECT_TRUE(input.Open(0));
        EXPECT_TRUE(input.IsOpen());
        input.Close();
        port.reset();
        again.reset();
    });
}

// JACK 1 locks all of a process's memory, and all it maps later, as it starts a
// client of its real-time server; Qt's QML engine cannot give locked memory
// back, and the program ended with SIGSEGV at its quit. Memory mapped before
// the client, and after it, stays unlocked.
TEST_F(JackStoppedServerTest, AClientOfOursLeavesTheProgramsMemoryUnlocked)
{
    mivo::test::RunWithWatchdog([] {
        Jackd jackd;
        ASSERT_TRUE(jackd.Answers());
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        auto* before = static_cast<char*>(
            mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(before, MAP_FAILED);
        before[0] = 1;
        auto port = OwnPort();
        ASSERT_TRUE(port);
        // Locked memory cannot be given back so.
        EXPECT_EQ(madvise(before, page, MADV_DONTNEED), 0) << "memory mapped before the client is locked";
        void* after = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(after, MAP_FAILED);
        unsigned char resident = 0;
        ASSERT_EQ(mincore(after, page, &resident), 0);
        EXPECT_EQ(resident & 1, 0) << "memory mapped after the client is locked as it is mapped";
        munmap(after, page);
        munmap(before, page);
    });
}

} // namespace
