/*
 * Builds the show-control test fixtures: a show whose note pitches encode their song and tick, a
 * GUI observer that logs status messages, and a rig that installs the changelog globally and
 * drives the show control buffer by buffer. It also provides a builder that adds changelog events
 * with sequential ids and a parser for expected tick lists. Tests compare the decoded strings from
 * Play or Sounding with lists built by Ticks.
 */
#include "ShowControlRig.h"

#include "SongFixture.h"

#include <mivo_core/mivo_ext/ActiveChangeLog.h>
#include <mivo_core/mivo_ext/SongOrder.h>

#include <sstream>

namespace show_control_test {

namespace {

// Ids start at 1, and each names one status kind that GuiLog registers and then switches on.
enum Id { kFlow = 1, kVampOn, kVampOff, kCaesura };

} // namespace

// Worked: song n's note at tick t has pitch kFirstPitch + 32 * (n - 1) + t / kEighth, so song 2's
// note at t = 2 * kEighth is kFirstPitch + 34.
mivo_midi::ShowData MakeShow(int songs)
{
    std::vector<mivo_midi::SongData> list;
    for (int n = 1; n <= songs; ++n) {
        mivo_midi::test::TrackBuilder track(1, "Piano", 0);
        track.Program(0, 1);
        // Each note lasts half an eighth, so it ends before the next one begins.
        for (unsigned int tick = 0; tick < kSongEnd; tick += kEighth) {
            track.Note(tick, kEighth / 2, kFirstPitch + 32 * (n - 1) + static_cast<int>(tick / kEighth));
        }
        list.push_back(mivo_midi::test::SongBuilder(std::to_string(n))
                           .Tempo(0, 120)
                           .Meter(0, 4, 4, 24)
                           .Track(track)
                           .EndTick(kSongEnd)
                           .Build());
    }
    return mivo_midi::test::MakeShow(std::move(list));
}

unsigned int TickOfPitch(int pitch)
{
    // Inverts MakeShow's pitch: the remainder mod 32 is the eighth index, so decoding holds only
    // while a song has at most 32 eighths.
    return static_cast<unsigned int>((pitch - kFirstPitch) % 32) * kEighth;
}

int SongOfPitch(int pitch)
{
    // Integer division by 32 gives the zero-based song, hence the + 1.
    return (pitch - kFirstPitch) / 32 + 1;
}

TestShowControl::TestShowControl(ActiveSongNumber& song, mivo_midi::ShowData& show, UserControls& controls,
    MidiClock& clock, std::function<bool()> attacca, std::function<bool()> caesuraStop,
    std::function<void()> hit)
    : MidiShowControl(song, show, controls, clock, std::move(attacca), std::move(caesuraStop), std::move(hit))
    , streams_(show)
    , howToPlay_(controls, clock)
{
}

GuiLog::GuiLog()
{
    // Every entry is appended under mutex_, the same lock Take and Flow hold, so they never see a
    // half-written list.
    observer_.SetCallbackFunc(
        [this](int id, int value, const char* text, void*) {
            std::lock_guard lock(mutex_);
            switch (id) {
            case kFlow:
                // A null text becomes an empty string, giving for example "flow::3" for value 3.
                entries_.push_back("flow:" + std::string(text ? text : "") + ":" + std::to_string(value));
                break;
            case kVampOn:
                entries_.push_back("vampOn");
                break;
            case kVampOff:
                entries_.push_back("vampOff");
                break;
            case kCaesura:
                entries_.push_back("caesura:" + std::to_string(value));
                break;
            default:
                break;
            }
        },
        nullptr);
    observer_.RegisterStatusFlowControl(kFlow);
    observer_.RegisterVampOn(kVampOn);
    observer_.RegisterVampOff(kVampOff);
    observer_.RegisterCaesura(kCaesura);
}

std::vector<std::string> GuiLog::Take()
{
    std::lock_guard lock(mutex_);
    // Returns the entries and clears them in one locked step, so a message that arrives in between
    // is kept for the next Take.
    return std::exchange(entries_, {});
}

std::vector<std::string> GuiLog::Flow()
{
    std::lock_guard lock(mutex_);
    // Unlike Take, this leaves the entries in place.
    return entries_;
}

ShowControlRig::ShowControlRig(
    const CL::ChangeLog& changelog, int songs, std::shared_ptr<mivo_midi::TimeSource> time)
    : show(MakeShow(songs))
    , songsInPlay(songs)
{
    // The rig works on its own copy of the changelog.
    auto active = std::make_shared<CL::ChangeLog>(changelog);
    for (const auto& number : show.GetSongNumbers()) {
        // Each song number of the show is passed to SetShowSong on the copy before the copy is
        // installed.
        active->SetShowSong(number, 0);
    }
    // The active changelog is process-wide; the destructor clears it.
    mivo_ext::SetActiveChangeLog(active);
    clock = std::make_unique<mivo_midi::StandardMidiClockImpl>(
        time ? time : std::make_shared<mivo_midi::ManualTimeSource>());
    control = std::make_unique<TestShowControl>(
        song, show, controls, *clock,
        [this] {
            // The player's attacca: the next song in the changelog's order.
            std::string next;
            try {
                mivo_ext::ActiveChangeLogShared changelog;
                // get_song_after throws EndOfShow after the last song, and the attacca then
                // reports false without changing the song.
                next = mivo_ext::get_song_after(changelog.Get(), song.Get());
            } catch (const mivo_ext::EndOfShow&) {
                return false;
            }
            song.Set(next);
            // song is set before LoadSong, in the same order as Load().
            control->LoadSong();
            return true;
        },
        [this] {
            ++caesuraStops;
            // Counts each call and answers with playerIsPlaying.
            return playerIsPlaying.load();
        },
        [this] { ++hits; });
}

ShowControlRig::~ShowControlRig()
{
    // The show control, whose attacca reads the active changelog, is destroyed before that
    // changelog is cleared.
    control.reset();
    mivo_ext::SetActiveChangeLog(nullptr);
}

void ShowControlRig::Load(const std::string& songNumber)
{
    song.Set(songNumber);
    control->LoadSong();
}

ShowControlRig::Filled ShowControlRig::Fill(bool first)
{
    // Each fill starts from an empty buffer with its flags reset, so nothing carries over from the
    // last fill; only `first` marks a first buffer.
    buffer.Clear();
    buffer.SetHasData(false);
    buffer.SetIsLastBuffer(false);
    buffer.SetIsFirstBuffer(first);
    control->FillMidiBuffer(buffer);
    Filled filled;
    filled.hasData = buffer.GetHasData();
    filled.last = buffer.GetIsLastBuffer();
    filled.tick = buffer.GetTickIndex();
    for (const auto& e : buffer.GetEvents()) {
        if (e.IsNoteOn()) {
            filled.notesOn.push_back(e.data1);
        }
        if (e.IsCue()) {
            // As the output does when the cue's tick sounds while playing.
            control->CueSounded(e.cue, true);
        }
    }
    return filled;
}

std::vector<std::string> ShowControlRig::Play(
    int limit, std::function<void(int, ShowControlRig&)> beforeFill, bool firstIsPrimed)
{
    std::vector<std::string> ticks;
    for (int i = 0; i < limit; ++i) {
        if (beforeFill) {
            beforeFill(i, *this);
        }
        // Only the first fill may be marked first, and only when firstIsPrimed is set.
        const Filled f = Fill(firstIsPrimed && i == 0);
        for (int pitch : f.notesOn) {
            const std::string tick = std::to_string(TickOfPitch(pitch));
            ticks.push_back(songsInPlay > 1 ? std::to_string(SongOfPitch(pitch)) + ":" + tick : tick);
        }
        // Ends at a buffer with no data or at the last buffer; limit caps the count when neither
        // comes.
        if (!f.hasData || f.last) {
            break;
        }
    }
    return ticks;
}

cmn::MivoEvent& ChangeLogBuilder::Add(std::unique_ptr<cmn::MivoEvent> event, const std::string& song)
{
    // Callers build the event's id from nextId_ before this increments it, so consecutive events
    // get consecutive ids; last_ is kept for SiblingOnly.
    last_ = &changelog_.GetOrAddSongLog(song).Add(std::move(event));
    ++nextId_;
    return *last_;
}

ChangeLogBuilder& ChangeLogBuilder::Cut(unsigned int start, unsigned int end, const std::string& song)
{
    Add(std::make_unique<CL::Cut>(start, end, std::to_string(nextId_), 0), song);
    return *this;
}

ChangeLogBuilder& ChangeLogBuilder::Repeat(
    unsigned int start, unsigned int end, int count, const std::string& song)
{
    Add(std::make_unique<CL::Repeat>(start, end, std::to_string(nextId_), count), song);
    return *this;
}

ChangeLogBuilder& ChangeLogBuilder::Vamp(
    unsigned int start, unsigned int end, int count, const std::string& song)
{
    Add(std::make_unique<CL::Vamp>(start, end, std::to_string(nextId_), count), song);
    return *this;
}

ChangeLogBuilder& ChangeLogBuilder::Skip(unsigned int start, unsigned int end, const std::string& song)
{
    // Skip adds a CL::Fermata spanning start to end.
    Add(std::make_unique<CL::Fermata>(start, end, std::to_string(nextId_), 0), song);
    return *this;
}

ChangeLogBuilder& ChangeLogBuilder::Caesura(unsigned int tick, const std::string& song)
{
    Add(std::make_unique<CL::Caesura>(tick, std::to_string(nextId_), 0), song);
    return *this;
}

ChangeLogBuilder& ChangeLogBuilder::Marker(unsigned int tick, const std::string& song)
{
    // The marker's name is "M" followed by its id, for example "M4" for id 4.
    Add(std::make_unique<CL::Marker>(tick, std::to_string(nextId_), "M" + std::to_string(nextId_)), song);
    return *this;
}

ChangeLogBuilder& ChangeLogBuilder::Attacca(const std::string& song, int state)
{
    // state is narrowed to UInt8.
    changelog_.SetAttacca(song, static_cast<UInt8>(state));
    return *this;
}

ChangeLogBuilder& ChangeLogBuilder::SiblingOnly()
{
    // Does nothing before any event has been added; otherwise it sets version target 2 on the most
    // recent event.
    if (last_) {
        last_->SetVersionTarget(2);
    }
    return *this;
}

// Parses comma-separated items, each an optional "song:" prefix plus either one tick or an
// inclusive range a..b stepped by kEighth. For example, "5,2:7" gives "5" and "2:7", and "0..b"
// gives 0, kEighth, 2 * kEighth and on up to the last step not above b. Empty items are skipped.
std::vector<std::string> Ticks(const std::string& ranges)
{
    std::vector<std::string> out;
    std::stringstream in(ranges);
    std::string item;
    while (std::getline(in, item, ',')) {
        std::string prefix;
        if (auto colon = item.find(':'); colon != std::string::npos) {
            prefix = item.substr(0, colon + 1);
            item = item.substr(colon + 1);
        }
        if (auto dots = item.find(".."); dots != std::string::npos) {
            const unsigned int a = std::stoul(item.substr(0, dots));
            const unsigned int b = std::stoul(item.substr(dots + 2));
            for (unsigned int t = a; t <= b; t += kEighth) {
                out.push_back(prefix + std::to_string(t));
            }
        } else if (!item.empty()) {
            // std::stoul normalises the tick, so "007" becomes "7", and a non-numeric item throws.
            out.push_back(prefix + std::to_string(std::stoul(item)));
        }
    }
    return out;
}

} // namespace show_control_test
