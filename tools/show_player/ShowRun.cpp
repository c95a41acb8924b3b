#include "ShowRun.h"

#include <mivo_player_core/Interface.h>

#include <mivo_core/CL/EditorError.h>
#include <mivo_core/CL/SongLog.h>
#include <mivo_core/CL/Vamp.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace mivo::show_player {
namespace {

// A skipped song (attacca state 2) stays skipped when attacca is forced.
constexpr UInt8 kAttacca = 1;
constexpr UInt8 kSkipped = 2;

// A song number typed by the user, fit to stand in a message.
std::string Shown(const std::string& text)
{
    std::string out;
    for (char c : text.substr(0, 64)) {
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
    return out;
}

} // namespace

std::atomic<bool> ShowRun::stopRequested_ { false };

ShowRun::ShowRun(Interface& player, const ShowPlayerOptions& options, bool offlineClock)
    : player_(player)
    , options_(options)
    , offline_(offlineClock)
{
    notify::callbackDispatcher.AddCallback(
        this, notify::names::stopped_at_end_of_song, [this](void*) { endOfSongPending_.store(true); });
}

ShowRun::~ShowRun()
{
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
}

void ShowRun::RequestStop()
{
    stopRequested_.store(true);
}

bool ShowRun::StopRequested()
{
    return stopRequested_.load();
}

void ShowRun::OnMessage(notify::GuiEventKind kind)
{
    std::optional<Event> event;
    if (kind == notify::GuiEventKind::PlaybackStopped && endOfSongPending_.exchange(false)) {
        event = Event::EndOfSong;
    } else if (kind == notify::GuiEventKind::PlaybackPaused) {
        // This run never pauses: a pause is the player's stop at a caesura.
        event = Event::CaesuraStop;
    }
    if (event) {
        std::lock_guard lock(mutex_);
        events_.push_back(*event);
        arrived_.notify_all();
    }
}

void ShowRun::Run()
{
    if (options_.forceAttacca) {
        ForceAttacca();
    }
    const std::string first = FirstSong();
    // Loaded again even when it is the song the show opened with: the song takes
    // its attacca state when it is loaded.
    player_.LoadSong(first);
    player_.Play();
    while (Step()) { }
    RefreshGui();
}

void ShowRun::ForceAttacca()
{
    try {
        for (const auto& [number, title] : player_.GetSongNamesBySongNumber()) {
            if (player_.GetAttacca(number) != kSkipped) {
                player_.SetAttacca(number, kAttacca);
            }
        }
    } catch (const CL::EditorError& e) {
        throw std::runtime_error(std::string("Attacca cannot be forced: ") + e.what());
    }
}

std::string ShowRun::FirstSong()
{
    if (!options_.wholeShow) {
        if (!player_.SongExists(options_.song)) {
            throw std::runtime_error("The show has no song \"" + Shown(options_.song) + "\".");
        }
        return player_.GetActualSongNumber(options_.song);
    }
    for (const auto& [number, title] : player_.GetSongNamesBySongNumber()) {
        if (player_.GetAttacca(number) != kSkipped) {
            return number;
        }
    }
    throw std::runtime_error("The show has no song to play.");
}

bool ShowRun::Step()
{
    std::deque<Event> events;
    {
        std::unique_lock lock(mutex_);
        // Offline the music outruns any timer: the played ticks are fetched often.
        const auto wait = offline_ ? std::chrono::milliseconds(2) : std::chrono::milliseconds(1000 / 30);
        arrived_.wait_for(lock, wait, [this] { return !events_.empty(); });
        events.swap(events_);
    }
    RefreshGui();
    if (StopRequested()) {
        player_.Stop();
        return false;
    }
    for (Event event : events) {
        switch (event) {
        case Event::EndOfSong:
            if (!OnEndOfSong()) {
                return false;
            }
            break;
        case Event::CaesuraStop:
            player_.Continue();
            break;
        }
    }
    if (player_.GetIsPlaying()) {
        LeaveEndlessVamp();
    }
    return true;
}

bool ShowRun::OnEndOfSong()
{
    RefreshGui();
    if (!options_.wholeShow) {
        return false;
    }
    // True at the end of the show.
    if (player_.NextSong()) {
        return false;
    }
    player_.Play();
    return true;
}

void ShowRun::LeaveEndlessVamp()
{
    const unsigned int tick = player_.GetTickIndex();
    const CL::Vamp* inner = nullptr;
    for (const CL::Vamp* vamp : player_.GetSongLog().GetVamps()) {
        if (vamp->AppliesToThisProduct() && vamp->start() <= tick && tick < vamp->end()
            && (!inner || vamp->end() - vamp->start() < inner->end() - inner->start())) {
            inner = vamp;
        }
    }
    if (!inner || inner->int_value() > 0) {
        leftVamp_ = nullptr;
        return;
    }
    if (inner != leftVamp_) {
        // The pass that plays is finished, then the music goes on past the vamp.
        player_.FlowControlExit();
        leftVamp_ = inner;
    }
}

void ShowRun::RefreshGui()
{
    // In real time the engine's timer shows the position, as in the program.
    if (!offline_) {
        return;
    }
    gui::GuiUpdate& gui = gui::GetGuiUpdate();
    auto pending = [&gui] {
        std::lock_guard lock(gui.guiUpdateMutex);
        return gui.pendingTicks.size();
    };
    if (pending() == 0) {
        // Nothing played since: show where the player stands (only changes print).
        if (!player_.GetIsPlaying()) {
            gui.Refresh();
        }
        return;
    }
    while (pending() > 0) {
        gui.Refresh();
    }
}

} // namespace mivo::show_player
