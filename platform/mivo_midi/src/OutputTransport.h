#pragma once

#include <mivo_midi/TimeSource.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace mivo_midi::detail {

// The transport hand-shake between the player's threads and the output's
// preparing thread: arming and disarming, priming, a refill, and the end of the
// thread. The player asks (and may wait for the answer); the preparing thread
// looks at what was asked when it wakes (Look) and answers. One mutex guards it
// all and is never held while anything else is called, so it nests inside any
// lock of the player's or the output's.
class OutputTransport {
public:
    using TimePoint = TimeSource::TimePoint;

    // What the preparing thread finds when it looks.
    struct View {
        bool quit = false;
        bool armed = false;
        bool playing = false;
        bool fillHeld = false; // between BeginRefill and EndRefill
        std::uint64_t armGeneration = 0;
        std::uint64_t disarmGeneration = 0;
        TimePoint armedAt {};
        bool primeAsked = false;
        bool refillAsked = false;
    };

    // --- The player's threads ---
    void Arm(TimePoint at);
    void Disarm();
    // Returns once the preparing thread has stopped playing (false after `wait`).
    bool WaitUntilStopped(std::chrono::milliseconds wait);
    bool IsActive() const; // armed or still playing
    bool IsPlaying() const;

    // A priming is asked for; it is in progress until answered.
    void AskPrime();
    bool PrimePending() const; // asked and not answered yet
    // Whether a priming is in progress; one asked longer than `wait` ago stops
    // counting (true in `overdue` the first time that is found).
    bool PrimeInProgress(std::chrono::milliseconds wait, bool& overdue);
    // Returns once no priming is in progress (false after `wait`).
    bool WaitForPriming(std::chrono::milliseconds wait);

    // While held, the preparing thread fills nothing (the caller moves the fill
    // position).
    void HoldFill(bool held);
    // Asks for a refill: its number, or 0 when nothing plays.
    std::uint64_t AskRefill();
    // Waits for the answer to refill `request`: false when the preparing thread
    // did not answer within `wait` (`answered` false) or had stopped playing.
    bool WaitForRefill(std::uint64_t request, std::chrono::milliseconds wait, bool& answered,
        std::optional<unsigned int>& resumeTick);

    // --- The thread's owner ---
    // The preparing thread is to end.
    void Quit();
    // It has ended (or is not started yet): nothing plays, nothing is primed.
    void Ended();
    void Restart(); // before the thread starts again

    // --- The preparing thread ---
    View Look() const;
    // Starts playing unless disarmed meanwhile (false then).
    bool StartPlaying();
    // `bySelf`: the output stopped of itself (the end of a song, a caesura) and
    // disarms too.
    void StopPlaying(bool bySelf);
    // Takes the priming asked for (the number of its request)...
    std::uint64_t TakePrime();
    // ... and answers it once filled; a newer request keeps it in progress.
    void PrimeDone(std::uint64_t request);
    // Takes the refill asked for (its number) and answers it.
    std::uint64_t TakeRefill() const;
    void AnswerRefill(std::uint64_t request, bool refilled, std::optional<unsigned int> resumeTick);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool quit_ = false;
    bool armed_ = false;
    bool playing_ = false;
    bool fillHeld_ = false;
    std::uint64_t armGeneration_ = 0;
    std::uint64_t disarmGeneration_ = 0;
    TimePoint armedAt_ {};
    std::uint64_t primeAsked_ = 0;
    std::uint64_t primeTaken_ = 0;
    bool primeInProgress_ = false;
    std::chrono::steady_clock::time_point primeAskedAt_ {};
    std::uint64_t refillAsked_ = 0;
    std::uint64_t refillAnswered_ = 0;
    bool refilled_ = false;
    std::optional<unsigned int> refillTick_;
};

} // namespace mivo_midi::detail
