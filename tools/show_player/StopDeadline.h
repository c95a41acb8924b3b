#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace mivo::show_player {

// Ends the process a moment after Ctrl+C or SIGTERM when the run has not come
// to its end by itself by then. The run stops by itself first (and a JACK
// server that does not answer is waited for no longer than its bound), but a
// user who stops a tool expects it to end at once, whatever a library does
// meanwhile: one that waits on a frozen server can hold any thread.
//
// One at a time, made before the signals are taken.
class StopDeadline {
public:
    // Room for a close whose server answers (the port's last note-offs reach it
    // within a few cycles), and an end within the second a user waits.
    static constexpr std::chrono::milliseconds kGrace { 700 };

    // `exitCode`: the exit status of a run ended so.
    explicit StopDeadline(int exitCode, std::chrono::milliseconds grace = kGrace);
    // The run has come to its end: the deadline is off.
    ~StopDeadline();
    StopDeadline(const StopDeadline&) = delete;
    StopDeadline& operator=(const StopDeadline&) = delete;

    // A stop was asked for. From a signal handler (async-signal-safe).
    static void Signalled();

private:
    void Main();

    const int exitCode_;
    const std::chrono::milliseconds grace_;
    std::atomic<bool> ended_ { false };
    std::thread thread_;
};

} // namespace mivo::show_player
