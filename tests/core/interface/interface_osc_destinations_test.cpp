// The OSC destinations a cue looks up on the player's cue thread while the
// editor replaces them on its own thread, as pressing OK in the destination
// editor does while cues fire. Run under ThreadSanitizer, a read without the
// changelog's reader lock is reported.

#include "InterfaceTestShow.h"

#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/NetworkPath.h>
#include <mivo_core/CL/Osc.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

using namespace interface_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFirstPort = 9000;
constexpr int kSecondPort = 9001;

// Looks up each cue's destination as the program's sender does.
class DestinationReader : public mivo::PlayerOscCallback {
public:
    void SetPlayer(Interface* player) { player_.store(player); }

    void ExecuteEvent(const CL::Osc& cue, unsigned int) override
    {
        Interface* player = player_.load();
        if (player == nullptr) {
            return;
        }
        try {
            const CL::NetworkPath network = player->GetNetwork(cue.osc_properties().NetworkId);
            std::lock_guard lock(mutex_);
            ports_.push_back(network.Port);
        } catch (const std::exception& e) {
            std::lock_guard lock(mutex_);
            failures_.push_back(e.what());
        }
    }
    void EnqueueEvent(const CL::Osc&, unsigned int) override { }
    void SetPort(unsigned short) override { }

    std::vector<int> Ports() const
    {
        std::lock_guard lock(mutex_);
        return ports_;
    }
    std::vector<std::string> Failures() const
    {
        std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    std::atomic<Interface*> player_ { nullptr };
    mutable std::mutex mutex_;
    std::vector<int> ports_;
    std::vector<std::string> failures_;
};

CL::NetworkPathVectorT Destinations(int port)
{
    // Several entries, so a replaced list is a new allocation the reader could
    // still be copying from.
    CL::NetworkPathVectorT networks;
    for (int i = 0; i < 8; ++i) {
        networks.emplace_back(
            "Lights " + std::to_string(i), "NET" + std::to_string(i), "127.0.0.1", port, false);
    }
    return networks;
}

TEST(OscCueDestinations, ReplacedWhileCuesFireEveryLookUpSeesOneWholeList)
{
    TempFolder temp;
    auto reader = std::make_shared<DestinationReader>();
    auto player = MakeRealTimePlayer(WriteSmallShow(temp), reader);
    reader->SetPlayer(player.get());
    CL::Editor* editor = player->GetChangeLogEditor();
    editor->UpdateNetworks(Destinations(kFirstPort));
    editor->SelectSongLogForEditing("1");
    // A cue every sixteenth note of the song, to the destinations in turn.
    int n = 0;
    for (unsigned int tick = 0; tick < kSmallSongEnd; tick += kSmallTicksPerQuarter / 4) {
        ++n;
        editor->AddEvent(CL::Osc(
            tick, "S" + std::to_string(n), CL::OscProperties("/cue/go", "NET" + std::to_string(n % 8))));
    }
    player->LoadNewChangeLog();
    player->Seek(0);
    player->SetTempoScale(2.0);
    player->Play();

    // This thread is the editor's: it replaces the destinations until enough
    // cues have looked theirs up.
    constexpr std::size_t kLookUps = 60;
    const auto until = Clock::now() + 30s;
    int replacements = 0;
    while (reader->Ports().size() + reader->Failures().size() < kLookUps && Clock::now() < until) {
        editor->UpdateNetworks(Destinations(replacements % 2 == 0 ? kSecondPort : kFirstPort));
        ++replacements;
    }
    player->Stop();
    reader->SetPlayer(nullptr);
    player->Shutdown();

    EXPECT_TRUE(reader->Failures().empty()) << reader->Failures().front();
    const std::vector<int> ports = reader->Ports();
    ASSERT_GE(ports.size(), kLookUps);
    for (int port : ports) {
        EXPECT_TRUE(port == kFirstPort || port == kSecondPort) << port;
    }
    EXPECT_GT(replacements, 0);
}

} // namespace
