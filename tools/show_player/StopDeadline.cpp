/*
 * A watchdog for stopping: after a signal it waits the grace period, then flushes standard output
 * if it can, writes one line to standard error and ends the process with exitCode_, unless the
 * destructor marked the run ended first. Two process-wide semaphores drive it: Signal wakes the
 * thread, and Ended cuts the grace wait short. Signalled uses only sem_post, which is
 * async-signal-safe.
 */
#include "StopDeadline.h"

#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace mivo::show_player {
namespace {

// Never destroyed: a signal may come at any moment, also while the run ends.
sem_t* NewSemaphore()
{
    auto* semaphore = new sem_t;
    sem_init(semaphore, 0, 0);
    return semaphore;
}

sem_t& Signal()
{
    static sem_t* const semaphore = NewSemaphore();
    return *semaphore;
}

sem_t& Ended()
{
    static sem_t* const semaphore = NewSemaphore();
    return *semaphore;
}

void Write(const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(STDERR_FILENO, text, size);
        if (written <= 0) {
            return;
        }
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace

StopDeadline::StopDeadline(int exitCode, std::chrono::milliseconds grace)
    : exitCode_(exitCode)
    , grace_(grace)
{
    // Creates both statics here, so a signal handler never runs their first-use initialization.
    Signal();
    Ended();
    thread_ = std::thread([this] { Main(); });
}

StopDeadline::~StopDeadline()
{
    // Set before the posts, so the thread returns whichever semaphore wakes it.
    ended_.store(true);
    sem_post(&Ended());
    sem_post(&Signal());
    thread_.join();
}

void StopDeadline::Signalled()
{
    sem_post(&Signal());
}

void StopDeadline::Main()
{
    // Retried only when a signal interrupts the wait.
    while (sem_wait(&Signal()) != 0 && errno == EINTR) { }
    if (ended_.load()) {
        return;
    }
    timespec deadline {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const auto grace = std::chrono::duration_cast<std::chrono::nanoseconds>(grace_).count();
    // With 700 ms, tv_nsec grows by 700,000,000; a sum of 1e9 or more carries one second below.
    deadline.tv_sec += static_cast<time_t>(grace / 1'000'000'000);
    deadline.tv_nsec += static_cast<long>(grace % 1'000'000'000);
    if (deadline.tv_nsec >= 1'000'000'000) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1'000'000'000;
    }
    while (!ended_.load()) {
        // The loop ends on a timeout; an interrupted wait goes round again.
        if (sem_clockwait(&Ended(), CLOCK_MONOTONIC, &deadline) != 0 && errno == ETIMEDOUT) {
            break;
        }
    }
    if (ended_.load()) {
        return;
    }
    // What the run printed is kept, unless a thread stuck while it printed.
    if (ftrylockfile(stdout) == 0) {
        fflush_unlocked(stdout);
        funlockfile(stdout);
    }
    static const char kText[]
        = "mivo_show_player: stopped without waiting any longer for the player to close\n";
    Write(kText, sizeof kText - 1);
    // _exit runs no destructors or atexit handlers, so a stuck library cannot hold up the end.
    _exit(exitCode_);
}

} // namespace mivo::show_player
