/*
 * Runs fades of the master gain. StartFade_ records a numbered fade and asks ApplyMasterGain_ for
 * a ramp. OnMasterGainRampEnded reports the end by id, and a fade thread, started with the first
 * fade, finishes the current fade and calls its completion. The ids tell the current fade apart
 * from one that was replaced or cancelled since. The shared state is held under fadeMutex_, and
 * once StopFades_ has run the thread is gone and no new fade starts.
 */
#include <mivo_player_core/Player.h>

#include <mivo_core/notify/GuiDispatcher.h>

#include <algorithm>
#include <exception>

namespace {

double ValidSeconds(float seconds)
{
    // NaN and negative durations become zero.
    return seconds == seconds ? std::max(0.0, static_cast<double>(seconds)) : 0.0;
}

} // namespace

void Player::Fade(std::function<void()> done, float seconds)
{
    StartFade_(std::move(done), ValidSeconds(seconds), 0.0, true);
}

void Player::FadeTo(std::function<void()> done, float seconds, float level)
{
    // The level is a percentage of full; a level that is not a number keeps the volume.
    const double gain
        = level == level ? std::clamp(static_cast<double>(level) / 100.0, 0.0, 1.0) : masterVolume_.load();
    // A level of 50 gives a gain of 0.5; 150 is clamped to 1.0.
    StartFade_(std::move(done), ValidSeconds(seconds), gain, false);
}

void Player::StartFade_(std::function<void()> done, double seconds, double gain, bool toSilence)
{
    std::function<void()> replaced;
    {
        std::lock_guard lock(fadeMutex_);
        // After StopFades_, new fades are ignored and their completion never runs.
        if (fadesStopped_) {
            return;
        }
        if (!fadeThread_.joinable()) {
            fadeThread_ = std::thread([this] { FadeThread_(); });
        }
        // The completion of the fade being replaced is dropped without being called. It is
        // destroyed only after the lock is released.
        replaced = std::move(fadeDone_);
        const std::uint64_t id = ++lastFadeId_;
        runningFadeId_ = id;
        fadeToSilence_ = toSilence;
        fadeLevel_ = gain;
        fadeDone_ = std::move(done);
        faded_.store(false);
        // When no ramp is started, the end is reported at once. OnMasterGainRampEnded takes no
        // lock, so calling it here under fadeMutex_ does not deadlock.
        if (!ApplyMasterGain_(gain, seconds, id)) {
            OnMasterGainRampEnded(id);
        }
    }
    if (toSilence) {
        notify::guiDispatcher.SendPlaybackFading();
    }
}

void Player::CancelFade()
{
    std::function<void()> dropped;
    {
        std::lock_guard lock(fadeMutex_);
        dropped = std::move(fadeDone_);
        // Cancelling drops the completion without calling it and restores the stored master volume
        // at once.
        fadeDone_ = nullptr;
        runningFadeId_ = 0;
        faded_.store(false);
        if (!fadesStopped_) {
            ApplyMasterGain_(masterVolume_.load(), 0.0, 0);
        }
    }
}

void Player::OnMasterGainRampEnded(std::uint64_t fadeId)
{
    endedFadeId_.store(fadeId);
    // Only the latest id is kept. The thread compares it with runningFadeId_, so a stale report is
    // skipped.
    fadeWake_.release();
}

// This definition starts no ramp and returns false. StartFade_ then ends each fade right away
// through the fade thread.
bool Player::ApplyMasterGain_(double, double, std::uint64_t)
{
    return false;
}

void Player::SetErrorCallback(ErrorCallback callback)
{
    errors_.Set(std::move(callback));
}

void Player::ReportError_(const std::string& text)
{
    errors_.Report(text);
}

void Player::FadeThread_()
{
    while (true) {
        fadeWake_.acquire();
        std::function<void()> done;
        bool levelChanged = false;
        double level = 0.0;
        {
            std::lock_guard lock(fadeMutex_);
            if (fadesStopped_) {
                return;
            }
            if (runningFadeId_ == 0 || endedFadeId_.load() != runningFadeId_) {
                continue; // a report of a fade that was replaced or cancelled
            }
            runningFadeId_ = 0;
            // A fade to silence leaves masterVolume_ as it was and sets faded_, which keeps
            // SetVolume from applying the gain. A fade to a level makes that level the master
            // volume.
            if (fadeToSilence_) {
                faded_.store(true);
            } else {
                masterVolume_.store(fadeLevel_);
                levelChanged = true;
                level = fadeLevel_;
            }
            done = std::move(fadeDone_);
            fadeDone_ = nullptr;
        }
        if (levelChanged) {
            notify::guiDispatcher.SendStatusVolume(static_cast<int>(level * 1000.0 + 0.5));
        }
        // The completion runs outside the lock, so it may start or cancel fades. An exception is
        // reported instead of leaving the thread, where it would terminate the program.
        if (done) {
            try {
                done();
            } catch (const std::exception& e) {
                ReportError_(std::string("the end of a fade failed: ") + e.what());
            } catch (...) {
                ReportError_("the end of a fade failed");
            }
        }
    }
}

void Player::StopFades_()
{
    std::function<void()> dropped;
    std::thread thread;
    {
        std::lock_guard lock(fadeMutex_);
        fadesStopped_ = true;
        runningFadeId_ = 0;
        dropped = std::move(fadeDone_);
        fadeDone_ = nullptr;
        if (fadeThread_.joinable()) {
            // Joining from the fade thread itself would throw std::system_error.
            if (fadeThread_.get_id() == std::this_thread::get_id()) {
                // Called from a completion: the thread ends when it returns.
                fadeThread_.detach();
            } else {
                thread = std::move(fadeThread_);
            }
        }
    }
    // The release wakes the thread so it sees fadesStopped_ and returns. The join happens outside
    // the lock, which the thread needs.
    fadeWake_.release();
    if (thread.joinable()) {
        thread.join();
    }
}
