#pragma once

#include <mivo_bellwyn2/Bellwyn2Interface.h>

#include <mivo_core/notify/EventObserver.h>
#include <mivo_midi/ManualTimeSource.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace mivo_midi::detail {
class JackServer;
}

namespace interface_test {

// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Waits for the bus's end of song (at most a minute: a loaded machine plays slowly).
class EndOfSong {
public:
    EndOfSong();
    ~EndOfSong();
    EndOfSong(const EndOfSong&) = delete;
    EndOfSong& operator=(const EndOfSong&) = delete;
    bool Wait();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;
};

// The demo show the build writes (the environment's MIVO_DEMO_SHOW_DIR, else the
// build's own), copied into `folder/show`; empty when this build has none (the
// sanitizer builds make no demo show). Tests write changelogs, so never the
// original.
std::string CopyDemoShow(const TempFolder& folder);

// A show of our own in `folder/small`: songs "1" and "2", 4/4 at 120 beats a
// minute, 8 bars each of one quarter note per beat on track 1 ("Piano", channel
// 1), no score package, no changelog. Needs nothing but the core libraries.
constexpr std::uint16_t kSmallTicksPerQuarter = 480;
constexpr unsigned int kSmallSongEnd = 8 * 4 * kSmallTicksPerQuarter;
std::string WriteSmallShow(const TempFolder& folder);

// A player that records what it plays on a clock that runs as fast as the
// machine does (AutoAdvance); MIDI sources 0 and 1 open as if the machine had
// them.
std::unique_ptr<mivo::Bellwyn2Interface> MakePlayer(const std::string& showFolder,
    std::shared_ptr<mivo::PlayerOscCallback> osc = nullptr,
    mivo_midi::ManualTimeSource::Mode mode = mivo_midi::ManualTimeSource::Mode::AutoAdvance);

// A recording player on a clock that moves only when `time` is moved.
std::unique_ptr<mivo::Bellwyn2Interface> MakePlayer(
    const std::string& showFolder, std::shared_ptr<mivo_midi::ManualTimeSource> time);

// A recording player on the machine's real clock: only then does the engine send
// from a thread of its own.
std::unique_ptr<mivo::Bellwyn2Interface> MakeRealTimePlayer(
    const std::string& showFolder, std::shared_ptr<mivo::PlayerOscCallback> osc = nullptr);

// A recording player on a clock that moves only by hand, on a machine whose MIDI
// sources are the ones named, in that order (each opens).
std::unique_ptr<mivo::Bellwyn2Interface> MakePlayerWithSources(
    const std::string& showFolder, std::vector<std::string> sourceNames);

// A recording player on a clock that moves only by hand, whose MIDI sources
// are the MIDI outputs of `jack` (a fake server's, see FakeJack).
std::unique_ptr<mivo::Bellwyn2Interface> MakePlayerOnJack(
    const std::string& showFolder, mivo_midi::detail::JackServer& jack);

// Plays the loaded song from its start to its end and returns the note-ons that
// sounded on `trackIds` (pitch per note, in the order played).
std::vector<int> PlaySongToEnd(mivo::Bellwyn2Interface& player, const std::set<unsigned short>& trackIds);

// The voice tracks of a song of the show (the click is no voice).
std::set<unsigned short> VoiceTrackIds(const mivo_midi::ShowData& show, const std::string& songNumber);
// Note-ons of those tracks whose tick lies in [from, to).
int NotesBetween(const mivo_midi::ShowData& show, const std::string& songNumber,
    const std::set<unsigned short>& trackIds, unsigned int from, unsigned int to);

// The flow-control labels the GUI is sent ("PickupBeat", "ClearPickupBeat") and
// the bus's end of song, in order.
class PlayerLog {
public:
    PlayerLog();
    ~PlayerLog();
    std::vector<std::string> Take();
    bool WaitFor(const std::string& entry, std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    void Add(std::string entry);
    notify::EventObserver observer_;
    std::mutex mutex_;
    std::condition_variable added_;
    std::vector<std::string> entries_;
};

// What the player says about its MIDI input (midiInputError), and its notices
// that the open source closed by itself (midiSourceClosed), from any thread.
class InputNotices {
public:
    InputNotices();
    ~InputNotices();
    InputNotices(const InputNotices&) = delete;
    InputNotices& operator=(const InputNotices&) = delete;
    void WaitUntilClosed();
    std::vector<std::string> Said();
    int Closed();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> said_;
    int closed_ = 0;
};

} // namespace interface_test
