#include <mivo_player_core/gui/GuiUpdate.h>

#include <mivo_player_core/Player.h>
#include <mivo_player_core/ShowControl.h>

#include <mivo_core/Keys/Keys.h>
#include <mivo_core/notify/GuiDispatcher.h>
#include <mivo_midi/SteadyTimeSource.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace gui {

namespace {

std::mutex installedMutex;
std::unique_ptr<GuiUpdate> installed;
// One installation at a time, so that the replaced update's timer is gone
// before the new one's starts.
std::mutex installingMutex;
std::mutex timerTimeMutex;
std::shared_ptr<mivo_midi::TimeSource> timerTime;

} // namespace

std::string FormatBarBeat(const std::string& barLabel, int beat)
{
    std::string bar = barLabel.substr(0, 4);
    bar.resize(4, ' ');
    char beatText[8];
    std::snprintf(beatText, sizeof beatText, "%2d", std::clamp(beat, 0, 99));
    return bar + beatText;
}

GuiUpdate::GuiUpdate(Player& player, TickSource tickSource)
    : player_(&player)
    , tickSource_(std::move(tickSource))
{
}

GuiUpdate::GuiUpdate()
    : player_(nullptr)
{
}

GuiUpdate::~GuiUpdate()
{
    StopTimer();
}

void GuiUpdate::ResetAndSeekToTickIndex(unsigned int tick)
{
    Place_(tick, true);
    useCurrentPosition_.store(true);
}

void GuiUpdate::Reset()
{
    {
        std::lock_guard lock(guiUpdateMutex);
        pendingTicks.clear();
    }
    std::lock_guard lock(sendMutex_);
    haveSent_ = false;
}

void GuiUpdate::Seek(unsigned int tick)
{
    ResetAndSeekToTickIndex(tick);
}

void GuiUpdate::UpdateOnce()
{
    if (!player_) {
        return;
    }
    const unsigned int tick = player_->GetShowControl().GetTickIndex();
    // The ticks queued so far were played before this position: shown after it,
    // they would take the GUI back (to the beat before a caesura's hold).
    SendPosition(tick, false, Place_(tick, true));
}

unsigned int GuiUpdate::GetTickIndex()
{
    std::lock_guard lock(guiUpdateMutex);
    return lastTick;
}

void GuiUpdate::SendGuiUpdateWithTickIndex(unsigned int tick)
{
    std::lock_guard lock(guiUpdateMutex);
    pendingTicks.push_back(tick);
}

void GuiUpdate::SendGuiUpdateWithoutCaesura(unsigned int tick)
{
    SendPosition(tick, false, Place_(tick, true));
}

std::uint64_t GuiUpdate::Place_(unsigned int tick, bool dropQueued)
{
    std::lock_guard lock(guiUpdateMutex);
    if (dropQueued) {
        pendingTicks.clear();
    }
    lastTick = tick;
    return ++placed_;
}

std::uint64_t GuiUpdate::Placed_()
{
    std::lock_guard lock(guiUpdateMutex);
    return placed_;
}

bool GuiUpdate::UseCurrentPosition()
{
    return useCurrentPosition_.load();
}

bool GuiUpdate::NextTick_(unsigned int* tick)
{
    if (tickSource_) {
        return tickSource_(tick);
    }
    std::lock_guard lock(guiUpdateMutex);
    if (pendingTicks.empty()) {
        return false;
    }
    *tick = pendingTicks.front();
    pendingTicks.pop_front();
    return true;
}

void GuiUpdate::ShowTick_(std::uint64_t placed, bool show, unsigned int tick)
{
    {
        std::lock_guard lock(guiUpdateMutex);
        // A seek placed the GUI while the tick was asked for: the seek's position
        // stands, and the next refresh shows it.
        if (placed_ != placed) {
            return;
        }
        useCurrentPosition_.store(false);
        if (!show) {
            return;
        }
        lastTick = tick;
    }
    SendPosition(tick, false, placed);
}

void GuiUpdate::Refresh()
{
    if (!player_) {
        return;
    }
    const std::uint64_t placed = Placed_();
    unsigned int tick = 0;
    const bool show = NextTick_(&tick);
    ShowTick_(placed, show, tick);
}

void GuiUpdate::RefreshToNewest_()
{
    if (!player_) {
        return;
    }
    const std::uint64_t placed = Placed_();
    unsigned int tick = 0;
    const bool show = NextTick_(&tick);
    // The output queues a tick per MIDI clock, faster than the timer refreshes:
    // taking one per refresh would leave the GUI further behind every second.
    while (show) {
        {
            std::lock_guard lock(guiUpdateMutex);
            if (pendingTicks.empty()) {
                break;
            }
        }
        unsigned int newer = 0;
        if (!NextTick_(&newer)) {
            break;
        }
        tick = newer;
    }
    ShowTick_(placed, show, tick);
}

void GuiUpdate::SendPosition(unsigned int tick, bool force, std::uint64_t placed)
{
    if (!player_) {
        return;
    }
    ShowControl& show = player_->GetShowControl();
    const mivo_midi::SongData* song = show.GetSongData();
    std::lock_guard lock(sendMutex_);
    // Sent after a newer position was placed, it would leave the GUI showing
    // the older one.
    if (placed != Placed_()) {
        return;
    }
    const bool all = force || !haveSent_;
    haveSent_ = true;
    if (all || tick != sentTick_) {
        sentTick_ = tick;
        notify::guiDispatcher.SendPlayhead(tick);
    }
    if (!song) {
        return;
    }
    const TL::BarsBeats beat = song->GetBarBeatAt(tick);
    const std::string barBeat = FormatBarBeat(beat.bar_number(), beat.beat);
    if (all || barBeat != sentBarBeat_) {
        sentBarBeat_ = barBeat;
        notify::guiDispatcher.SendBarBeat(barBeat);
    }
    const TL::Timeline& timeline = song->GetTimeline();
    const TL::Key key = timeline.KeyAt(tick);
    const std::string keyName = Keys::keyNameFromSig(key.sharpsFlats, key.minor);
    if (all || keyName != sentKey_) {
        sentKey_ = keyName;
        notify::guiDispatcher.SendKey(keyName);
    }
    const std::string tempo = std::to_string(static_cast<int>(std::lround(timeline.TempoAt(tick).bpm())));
    if (all || tempo != sentTempo_) {
        sentTempo_ = tempo;
        notify::guiDispatcher.SendTempo(tempo);
    }
    const TL::Meter& meter = timeline.MeterAt(tick);
    const std::string meterText = std::to_string(meter.numerator) + "/" + std::to_string(meter.denominator);
    if (all || meterText != sentMeter_) {
        sentMeter_ = meterText;
        notify::guiDispatcher.SendMeter(meterText);
    }
    int transposition = player_->GetUserControls().GetTransposition();
    for (const auto& region : show.GetTranspositionRegions()) {
        if (region.Contains(tick)) {
            transposition += region.value;
        }
    }
    if (all || transposition != sentTransposition_) {
        sentTransposition_ = transposition;
        notify::guiDispatcher.SendTransposition(transposition);
    }
    double scale = player_->GetUserControls().GetTempoScale();
    for (const auto& region : show.GetTempoScaleRegions()) {
        if (region.Contains(tick)) {
            scale *= region.value;
        }
    }
    // Written the C way whatever the process's locale: the window shows it in
    // the user's language, as it shows every number. To the precision the edits
    // are made in (a tempo edit's percentage to the hundredth, so 0.875 is no
    // "0.88" beside the event list's 87.5%), with the trailing zeros left off
    // down to two decimals ("1.00", "0.875").
    char scaleBuffer[32];
    const auto written
        = std::to_chars(scaleBuffer, scaleBuffer + sizeof scaleBuffer, scale, std::chars_format::fixed, 4);
    std::string scaleText(scaleBuffer, written.ec == std::errc() ? written.ptr : scaleBuffer);
    for (int extra = 0; extra < 2 && scaleText.size() > 1 && scaleText.back() == '0'; ++extra) {
        scaleText.pop_back();
    }
    if (all || scaleText != sentTempoScale_) {
        sentTempoScale_ = scaleText;
        notify::guiDispatcher.SendTempoScale(sentTempoScale_);
    }
    unsigned int marker = 0;
    const bool haveMarker = show.GetMarkerAtOrBefore(tick, &marker);
    if (haveMarker && (all || !sentMarkerValid_ || marker != sentMarker_)) {
        notify::guiDispatcher.SendMarker(marker);
    }
    sentMarkerValid_ = haveMarker;
    sentMarker_ = marker;
    int page = 0;
    for (const auto& p : song->GetScorePages()) {
        if (p.tick <= tick) {
            page = static_cast<int>(p.page);
        }
    }
    if (page > 0 && (all || page != sentPage_)) {
        notify::guiDispatcher.SendPageNum(page);
    }
    sentPage_ = page;
    if (all || song->GetTitle() != sentTitle_) {
        sentTitle_ = song->GetTitle();
        notify::guiDispatcher.SendSongTitle(sentTitle_);
    }
}

void GuiUpdate::StartTimer(std::shared_ptr<mivo_midi::TimeSource> time)
{
    std::lock_guard lock(timerMutex_);
    if (timer_.joinable()) {
        return;
    }
    if (!time) {
        std::lock_guard timeLock(timerTimeMutex);
        time = timerTime;
    }
    if (!time) {
        time = std::make_shared<mivo_midi::SteadyTimeSource>();
    }
    timerTime_ = time;
    timerQuit_.store(false);
    timer_ = std::thread([this, time] { RunTimer_(*time); });
}

void GuiUpdate::RunTimer_(mivo_midi::TimeSource& time)
{
    const auto period = mivo_midi::SecondsToDuration(1.0 / kRefreshesPerSecond);
    auto next = time.Now() + period;
    for (;;) {
        time.WaitUntil(next);
        if (timerQuit_.load()) {
            return;
        }
        const auto now = time.Now();
        if (now < next) {
            continue; // woken before the time
        }
        RefreshToNewest_();
        next += period;
        if (next <= now) {
            next = now + period; // after a stall, no burst of refreshes
        }
    }
}

void GuiUpdate::StopTimer()
{
    std::thread timer;
    std::shared_ptr<mivo_midi::TimeSource> time;
    {
        std::lock_guard lock(timerMutex_);
        timerQuit_.store(true);
        timer = std::move(timer_);
        time = std::move(timerTime_);
    }
    if (time) {
        time->Wake();
    }
    if (timer.joinable()) {
        timer.join();
    }
}

GuiUpdate& GetGuiUpdate()
{
    std::lock_guard lock(installedMutex);
    if (installed) {
        return *installed;
    }
    static GuiUpdate inert;
    return inert;
}

void SetGuiUpdate(std::unique_ptr<GuiUpdate> update)
{
    std::lock_guard installing(installingMutex);
    GuiUpdate* fresh = update.get();
    std::unique_ptr<GuiUpdate> old;
    {
        std::lock_guard lock(installedMutex);
        old = std::move(installed);
        installed = std::move(update);
    }
    // Destroyed outside the lock: its timer may be asking for the position.
    old.reset();
    if (fresh) {
        fresh->StartTimer();
    }
}

void SetTimerTimeSource(std::shared_ptr<mivo_midi::TimeSource> time)
{
    std::lock_guard lock(timerTimeMutex);
    timerTime = std::move(time);
}

} // namespace gui
