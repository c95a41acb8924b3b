/*
 * Coordinates the player's threads and the preparing thread through numbered requests under one
 * mutex. For a priming or a refill, the player raises a counter (primeAsked_ or refillAsked_). The
 * preparing thread copies that counter with TakePrime or TakeRefill and answers with the same
 * number. Look reports a request as outstanding while the asked and taken (or answered) numbers
 * differ. Waiters block on changed_ and also give up on quit_, which every wait predicate accepts.
 */
#include "OutputTransport.h"

namespace mivo_midi::detail {

void OutputTransport::Arm(TimePoint at)
{
    std::lock_guard lock(mutex_);
    armedAt_ = at;
    armed_ = true;
    // The generation counters let a later Look tell that an arm or disarm happened even when the
    // flag is back where it was, e.g. arm then disarm raises both by one.
    ++armGeneration_;
}

void OutputTransport::Disarm()
{
    std::lock_guard lock(mutex_);
    armed_ = false;
    ++disarmGeneration_;
}

bool OutputTransport::WaitUntilStopped(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    // False only when the wait ran out while still playing and not quitting.
    return changed_.wait_for(lock, wait, [this] { return !playing_ || quit_; });
}

bool OutputTransport::IsActive() const
{
    std::lock_guard lock(mutex_);
    return armed_ || playing_;
}

bool OutputTransport::IsPlaying() const
{
    std::lock_guard lock(mutex_);
    return playing_;
}

void OutputTransport::AskPrime()
{
    std::lock_guard lock(mutex_);
    primeAskedAt_ = std::chrono::steady_clock::now();
    primeInProgress_ = true;
    ++primeAsked_;
}

bool OutputTransport::PrimePending() const
{
    std::lock_guard lock(mutex_);
    return primeInProgress_;
}

bool OutputTransport::PrimeInProgress(std::chrono::milliseconds wait, bool& overdue)
{
    std::lock_guard lock(mutex_);
    overdue = false;
    if (!primeInProgress_) {
        return false;
    }
    // With a 500 ms bound and a prime asked 600 ms ago, progress is cleared, `overdue` is set and
    // waiters are woken; a second call finds nothing in progress and leaves `overdue` false.
    if (std::chrono::steady_clock::now() - primeAskedAt_ > wait) {
        primeInProgress_ = false;
        overdue = true;
        changed_.notify_all();
        return false;
    }
    return true;
}

bool OutputTransport::WaitForPriming(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, wait, [this] { return !primeInProgress_ || quit_; });
}

void OutputTransport::HoldFill(bool held)
{
    std::lock_guard lock(mutex_);
    fillHeld_ = held;
}

std::uint64_t OutputTransport::AskRefill()
{
    std::lock_guard lock(mutex_);
    // Request numbers start at 1 and only grow, so 0 never names a request.
    return playing_ && !quit_ ? ++refillAsked_ : 0;
}

bool OutputTransport::WaitForRefill(std::uint64_t request, std::chrono::milliseconds wait, bool& answered,
    std::optional<unsigned int>& resumeTick)
{
    std::unique_lock lock(mutex_);
    answered
        = changed_.wait_for(lock, wait, [&] { return refillAnswered_ >= request || !playing_ || quit_; });
    // The predicate also ends on a stop or quit, so `answered` can be true with an older answer;
    // e.g. request 3, answered 2, playing stops: false.
    if (!answered || refillAnswered_ < request) {
        return false; // not answered, or stopped meanwhile
    }
    resumeTick = refillTick_;
    // These hold the latest answer, which may be for a request newer than `request`.
    return refilled_;
}

void OutputTransport::Quit()
{
    std::lock_guard lock(mutex_);
    quit_ = true;
}

void OutputTransport::Ended()
{
    {
        std::lock_guard lock(mutex_);
        armed_ = false;
        playing_ = false;
        primeInProgress_ = false;
    }
    changed_.notify_all();
}

void OutputTransport::Restart()
{
    std::lock_guard lock(mutex_);
    quit_ = false;
}

OutputTransport::View OutputTransport::Look() const
{
    std::lock_guard lock(mutex_);
    View view;
    view.quit = quit_;
    view.armed = armed_;
    view.playing = playing_;
    view.fillHeld = fillHeld_;
    view.armGeneration = armGeneration_;
    view.disarmGeneration = disarmGeneration_;
    view.armedAt = armedAt_;
    // Two AskPrime calls before one TakePrime are taken together, as one priming.
    view.primeAsked = primeAsked_ != primeTaken_;
    view.refillAsked = refillAsked_ != refillAnswered_;
    return view;
}

bool OutputTransport::StartPlaying()
{
    {
        std::lock_guard lock(mutex_);
        if (!armed_) {
            return false; // disarmed meanwhile: the disarm has returned and found nothing playing
        }
        playing_ = true;
    }
    changed_.notify_all();
    return true;
}

void OutputTransport::StopPlaying(bool bySelf)
{
    {
        std::lock_guard lock(mutex_);
        if (bySelf) {
            armed_ = false;
        }
        playing_ = false;
    }
    changed_.notify_all();
}

std::uint64_t OutputTransport::TakePrime()
{
    std::lock_guard lock(mutex_);
    // Takes every ask so far: with primeAsked_ at 5, primeTaken_ becomes 5.
    primeTaken_ = primeAsked_;
    return primeTaken_;
}

void OutputTransport::PrimeDone(std::uint64_t request)
{
    {
        std::lock_guard lock(mutex_);
        // PrimeDone(4) while primeAsked_ is 5 keeps the priming in progress.
        if (primeAsked_ != request) {
            return; // asked again meanwhile: in progress until that one is done
        }
        primeInProgress_ = false;
    }
    changed_.notify_all();
}

std::uint64_t OutputTransport::TakeRefill() const
{
    std::lock_guard lock(mutex_);
    return refillAsked_;
}

void OutputTransport::AnswerRefill(
    std::uint64_t request, bool refilled, std::optional<unsigned int> resumeTick)
{
    {
        std::lock_guard lock(mutex_);
        refillTick_ = resumeTick;
        refilled_ = refilled;
        // WaitForRefill counts any answered number at or above its own request as its answer.
        refillAnswered_ = request;
    }
    changed_.notify_all();
}

} // namespace mivo_midi::detail
