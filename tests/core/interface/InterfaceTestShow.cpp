/*
 * Builds the shared pieces of the interface tests: a temporary folder that removes itself, show
 * folders (a copy of the demo show or a small generated one), recording Bellwyn2Interface players
 * on chosen time sources, and listeners on the notification bus. Every player factory starts from
 * RecordingOptions, which also writes back the MidiOutputOptions defaults. PlaySongToEnd rewinds,
 * clears the recorder, plays, and waits for the stopped_at_end_of_song notice that EndOfSong
 * hears. PlayerLog and InputNotices gather notices under a mutex and wake waiters through a
 * condition variable. Each listener registers in its constructor and drops all its callbacks in
 * its destructor.
 */
#include "InterfaceTestShow.h"

#include <mivo_core/mivo_midi/MidiFileWriter.h>
#include <mivo_core/mivo_midi/ShowJsonWriter.h>
#include <mivo_core/mivo_midi/StandardMidiFile.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_midi/MidiOutput.h>
#include <mivo_midi/MidiOutputOptions.h>
#include <mivo_midi/OutputKind.h>
#include <mivo_midi/RecorderSink.h>
#include <mivo_midi/SteadyTimeSource.h>

#include <kit/Path.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#ifndef MIVO_DEMO_SHOW_DIR
// An empty fallback when the build defines no folder; CopyDemoShow then returns an empty path
// unless the environment names one.
#define MIVO_DEMO_SHOW_DIR ""
#endif

namespace interface_test {

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    // mkdtemp fills in the trailing XXXXXX in place, which is why the pattern is a mutable string;
    // it returns null on failure.
    std::string pattern = (fs::temp_directory_path() / "mivo-interface-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string CopyDemoShow(const TempFolder& folder)
{
    const char* fromEnvironment = std::getenv("MIVO_DEMO_SHOW_DIR");
    // A variable that is set but empty counts as unset, and the build's value is used.
    const std::string source = fromEnvironment && *fromEnvironment ? fromEnvironment : MIVO_DEMO_SHOW_DIR;
    std::error_code error;
    // A folder without show.json counts as no demo show, so callers skip instead of failing; an
    // error from exists also leads to the empty return.
    if (source.empty() || !fs::exists(fs::path(source) / "show.json", error)) {
        return {};
    }
    const std::string target = kit::path::Join(folder.Path(), "show");
    // The copy goes under the temporary folder, so changelogs the tests write never reach the
    // source show.
    fs::copy(source, target, fs::copy_options::recursive);
    return target;
}

std::string WriteSmallShow(const TempFolder& folder)
{
    const std::string target = kit::path::Join(folder.Path(), "small");
    fs::create_directories(kit::path::Join(target, "songs"));
    mivo_midi::ShowInfo show;
    show.showName = "Small Show";
    // The show and every file use the same resolution; kSmallSongEnd is 8 bars of 4 quarters,
    // 8*4*480 = 15360 ticks.
    show.ticksPerQuarterNote = kSmallTicksPerQuarter;
    std::vector<mivo_midi::SongInfo> songs;
    for (const std::string number : { "1", "2" }) {
        mivo_midi::StandardMidiFile file;
        file.ticksPerQuarter = kSmallTicksPerQuarter;
        file.tempos.push_back(TL::Tempo {});
        file.meters.push_back(TL::Meter {});
        // The conductor track holds no events, only its end tick.
        mivo_midi::StandardMidiFile::Track conductor;
        conductor.endTick = kSmallSongEnd;
        mivo_midi::StandardMidiFile::Track piano;
        piano.name = "Piano";
        piano.events.push_back(mivo_midi::MidiEvent::ProgramChange(0, 0, 0));
        // Song 1 starts at pitch 40 and song 2 at 80, rising by one each quarter; 32 quarters give
        // pitches 40..71 and 80..111, so recorded pitches show both the song and the order.
        int pitch = number == "1" ? 40 : 80;
        for (unsigned int tick = 0; tick < kSmallSongEnd; tick += kSmallTicksPerQuarter, ++pitch) {
            piano.events.push_back(mivo_midi::MidiEvent::NoteOn(tick, 0, pitch, 100));
            // Each note lasts half a quarter, 240 ticks, so it ends before the next one starts.
            piano.events.push_back(mivo_midi::MidiEvent::NoteOff(tick + kSmallTicksPerQuarter / 2, 0, pitch));
        }
        piano.endTick = kSmallSongEnd;
        file.tracks = { conductor, piano };
        // The MIDI file goes into songs/, while the SongInfo holds only the bare file name.
        mivo_midi::MidiFileWriter::WriteFile(file, kit::path::Join(target, "songs", number + ".mid"));
        mivo_midi::SongInfo info;
        info.number = number;
        info.title = "Song " + number;
        info.midiFile = number + ".mid";
        songs.push_back(info);
    }
    mivo_midi::ShowJsonWriter::WriteFile(show, songs, kit::path::Join(target, "show.json"));
    return target;
}

namespace {

// A player that records what it plays, its sending thread at normal priority.
BellwynPlayerOptions RecordingOptions()
{
    // The non-real-time setting goes back through SetDefaults, so anything that reads the defaults
    // later sees it, not only this player.
    mivo_midi::MidiOutputOptions output = mivo_midi::MidiOutputOptions::GetDefaults();
    output.realTimePriority = false;
    mivo_midi::MidiOutputOptions::SetDefaults(output);
    BellwynPlayerOptions options;
    // The recorder output kind is what makes GetRecorder non-null, which PlaySongToEnd needs.
    options.outputKind = mivo_midi::output_kind::Recorder;
    return options;
}

} // namespace

std::unique_ptr<mivo::Bellwyn2Interface> MakePlayer(
    const std::string& showFolder, std::shared_ptr<mivo_midi::ManualTimeSource> time)
{
    BellwynPlayerOptions options = RecordingOptions();
    options.timeSource = std::move(time);
    // The show folder is passed for both folder arguments, and there is no OSC callback.
    return std::make_unique<mivo::Bellwyn2Interface>(showFolder, showFolder, nullptr, std::move(options));
}

std::unique_ptr<mivo::Bellwyn2Interface> MakePlayer(const std::string& showFolder,
    std::shared_ptr<mivo::PlayerOscCallback> osc, mivo_midi::ManualTimeSource::Mode mode)
{
    BellwynPlayerOptions options = RecordingOptions();
    options.timeSource = std::make_shared<mivo_midi::ManualTimeSource>(mode);
    // Only sources 0 and 1 report that they opened, as if the machine had two.
    options.openMidiSource = [](int index) { return index == 0 || index == 1; };
    return std::make_unique<mivo::Bellwyn2Interface>(
        showFolder, showFolder, std::move(osc), std::move(options));
}

std::unique_ptr<mivo::Bellwyn2Interface> MakeRealTimePlayer(
    const std::string& showFolder, std::shared_ptr<mivo::PlayerOscCallback> osc)
{
    BellwynPlayerOptions options = RecordingOptions();
    // SteadyTimeSource runs on the real clock, unlike the ManualTimeSource of the other factories.
    options.timeSource = std::make_shared<mivo_midi::SteadyTimeSource>();
    return std::make_unique<mivo::Bellwyn2Interface>(
        showFolder, showFolder, std::move(osc), std::move(options));
}

std::unique_ptr<mivo::Bellwyn2Interface> MakePlayerOnJack(
    const std::string& showFolder, mivo_midi::detail::JackServer& jack)
{
    BellwynPlayerOptions options = RecordingOptions();
    options.timeSource
        = std::make_shared<mivo_midi::ManualTimeSource>(mivo_midi::ManualTimeSource::Mode::Manual);
    // Captures `jack` by reference, so the server must outlive the player.
    options.makeMidiInput = [&jack] { return std::make_unique<mivo_midi::MidiInput>(jack); };
    return std::make_unique<mivo::Bellwyn2Interface>(showFolder, showFolder, nullptr, std::move(options));
}

std::unique_ptr<mivo::Bellwyn2Interface> MakePlayerWithSources(
    const std::string& showFolder, std::vector<std::string> sourceNames)
{
    BellwynPlayerOptions options = RecordingOptions();
    options.timeSource
        = std::make_shared<mivo_midi::ManualTimeSource>(mivo_midi::ManualTimeSource::Mode::Manual);
    // Captures only the count: indices in [0, count) open, while negative and larger ones do not.
    options.openMidiSource = [count = sourceNames.size()](
                                 int index) { return index >= 0 && static_cast<std::size_t>(index) < count; };
    // Takes the names by copy; the listed endpoints are numbered from 0 in the given order.
    options.listMidiSources = [sourceNames] {
        std::vector<mivo_midi::MidiEndPoint> sources;
        for (std::size_t i = 0; i < sourceNames.size(); ++i) {
            sources.emplace_back(static_cast<int>(i), sourceNames[i]);
        }
        return sources;
    };
    return std::make_unique<mivo::Bellwyn2Interface>(showFolder, showFolder, nullptr, std::move(options));
}

EndOfSong::EndOfSong()
{
    // Sets the flag under the lock before notifying, so a waiter on another thread cannot miss the
    // end.
    notify::callbackDispatcher.AddCallback(this, notify::names::stopped_at_end_of_song, [this](void*) {
        std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    });
}

EndOfSong::~EndOfSong()
{
    // Removes the callbacks before the members are destroyed, so a late notice cannot reach this
    // object.
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
}

bool EndOfSong::Wait()
{
    std::unique_lock lock(mutex_);
    // False after 60 seconds without the notice; the predicate also catches an end that arrived
    // before Wait was called.
    return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return ended_; });
}

std::vector<int> PlaySongToEnd(mivo::Bellwyn2Interface& player, const std::set<unsigned short>& trackIds)
{
    // GetRecorder is null unless the player was made with the recorder output kind.
    mivo_midi::RecorderSink* recorder = player.GetMidiOutput().GetRecorder();
    if (!recorder) {
        ADD_FAILURE() << "the player does not record";
        return {};
    }
    // Stops, goes back to the start and drains the output before clearing, so events of an earlier
    // run are not counted.
    player.Stop();
    player.Seek(player.GetCurrentStartTickIndex());
    player.GetMidiOutput().WaitUntilIdle();
    recorder->Clear();
    // Registered before Play, so an end that comes quickly is still caught.
    EndOfSong end;
    player.Play();
    EXPECT_TRUE(end.Wait()) << "the song did not come to its end";
    // Drains again so the events queued when the end notice came are in the recorder before it is
    // read.
    player.GetMidiOutput().WaitUntilIdle();
    std::vector<int> pitches;
    for (const mivo_midi::RecordedEvent& e : recorder->GetEvents()) {
        // Only note-ons of the given tracks count, and data1 holds the pitch.
        if (e.IsNoteOn() && trackIds.count(e.trackId)) {
            pitches.push_back(e.data1);
        }
    }
    return pitches;
}

std::set<unsigned short> VoiceTrackIds(const mivo_midi::ShowData& show, const std::string& songNumber)
{
    std::set<unsigned short> ids;
    for (const auto& [id, track] : show.GetSong(songNumber).GetVoiceData()) {
        ids.insert(id);
    }
    return ids;
}

int NotesBetween(const mivo_midi::ShowData& show, const std::string& songNumber,
    const std::set<unsigned short>& trackIds, unsigned int from, unsigned int to)
{
    int count = 0;
    for (const auto& [id, track] : show.GetSong(songNumber).GetVoiceData()) {
        if (!trackIds.count(id)) {
            continue;
        }
        for (const mivo_midi::MidiEvent& e : track->GetEvents()) {
            // Half-open: a note at `from` counts, a note at `to` does not.
            count += e.IsNoteOn() && e.tick >= from && e.tick < to ? 1 : 0;
        }
    }
    return count;
}

namespace {

// The id under which the observer registers for flow-control status; the callback filters on it.
enum Id { kFlow = 1 };

} // namespace

PlayerLog::PlayerLog()
{
    observer_.SetCallbackFunc(
        [this](int id, int, const char* text, void*) {
            // A null text counts as empty and is ignored.
            const std::string label = text ? text : "";
            // Keeps only the two pickup labels and drops every other flow-control text.
            if (id == kFlow && (label == "PickupBeat" || label == "ClearPickupBeat")) {
                Add(label);
            }
        },
        nullptr);
    observer_.RegisterStatusFlowControl(kFlow);
    // The end of song goes into the same list, so the entries keep the order of pickup notices and
    // the end.
    notify::callbackDispatcher.AddCallback(
        this, notify::names::stopped_at_end_of_song, [this](void*) { Add("atEnd"); });
}

PlayerLog::~PlayerLog()
{
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
}

void PlayerLog::Add(std::string entry)
{
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    added_.notify_all();
}

std::vector<std::string> PlayerLog::Take()
{
    std::lock_guard lock(mutex_);
    // Hands over what has gathered and leaves the list empty, so each call sees only the entries
    // added since the last one.
    return std::exchange(entries_, {});
}

bool PlayerLog::WaitFor(const std::string& entry, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // True as soon as the entry is in the list, even if it arrived before the call and was not yet
    // taken; false when the limit runs out.
    return added_.wait_for(
        lock, limit, [&] { return std::find(entries_.begin(), entries_.end(), entry) != entries_.end(); });
}

InputNotices::InputNotices()
{
    notify::callbackDispatcher.AddCallback(this, notify::names::midiInputError, [this](void* text) {
        std::lock_guard lock(mutex_);
        // The notice carries a pointer to a std::string, copied here under the lock.
        said_.push_back(*static_cast<const std::string*>(text));
        changed_.notify_all();
    });
    notify::callbackDispatcher.AddCallback(this, notify::names::midiSourceClosed, [this](void*) {
        std::lock_guard lock(mutex_);
        // Counts every closing, so repeated closings stay visible through Closed.
        ++closed_;
        changed_.notify_all();
    });
}

InputNotices::~InputNotices()
{
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
}

void InputNotices::WaitUntilClosed()
{
    std::unique_lock lock(mutex_);
    // Waits with no time limit until at least one closing notice has come.
    changed_.wait(lock, [this] { return closed_ > 0; });
}

std::vector<std::string> InputNotices::Said()
{
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller reads it without holding the lock.
    return said_;
}

int InputNotices::Closed()
{
    std::lock_guard lock(mutex_);
    return closed_;
}

} // namespace interface_test
