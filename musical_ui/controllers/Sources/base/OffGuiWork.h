#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class QObject;

namespace mivo::qt {

// Work that could hold the window runs here, off the GUI thread: a file to
// read whole, a web service to wait for, a MIDI system that does not answer.
// Every feature hands such work to an OffGuiWork of its own. The pieces given
// to one run one after the other, in the order given, on threads of a pool kept
// for them; what a piece finds comes back to the thread that made the
// OffGuiWork (the GUI thread) through that thread's event loop. That thread
// never waits for a piece unless it asks to (StopAndWait, and the end of an
// OffGuiWork that waits).
//
// Stop drops the pieces not yet begun, tells the one under way to stop
// (Piece::Stopped) and drops whatever any of them still hands back: a piece
// ends within a bound of its own once it is told to.
//
// Made, used and destroyed on one thread.
class OffGuiWork {
    struct State;

public:
    // What becomes of the pieces when the OffGuiWork goes: they are stopped and
    // the one under way is waited for (its captures may then refer to the
    // owner); or they run to their end by themselves (each must then own what it
    // uses: a call into a MIDI system that may take long), and nothing of them
    // comes back.
    enum class AtEnd { StopAndWait, LeaveRunning };

    // What a running piece sees.
    class Piece {
    public:
        bool Stopped() const { return stop->load(); }
        // The same as the flag a web-service client or a file reader polls.
        const std::atomic<bool>& StopFlag() const { return *stop; }
        // Runs `call` on the OffGuiWork's thread, unless the piece has been
        // stopped, or the OffGuiWork has gone, by then.
        void Post(std::function<void()> call) const;

    private:
        friend class OffGuiWork;
        Piece(std::shared_ptr<std::atomic<bool>> stop, std::shared_ptr<State> state);

        std::shared_ptr<std::atomic<bool>> stop;
        std::shared_ptr<State> state;
    };

    explicit OffGuiWork(AtEnd atEnd = AtEnd::StopAndWait);
    ~OffGuiWork();
    OffGuiWork(const OffGuiWork&) = delete;
    OffGuiWork& operator=(const OffGuiWork&) = delete;

    // Queues `work`. A piece that throws is a fault of ours: it is said on
    // standard error, and the next piece runs.
    void Run(std::function<void(const Piece&)> work);
    // Queues `work`, then runs `done` with its result on this object's thread,
    // unless the piece was stopped first.
    template <typename Result>
    void Run(std::function<Result(const Piece&)> work, std::function<void(Result)> done);

    // A piece was given whose end has not come back, and it was not stopped.
    bool IsBusy() const { return pending > 0; }
    void Stop();
    // Stops, then returns once no piece runs any more.
    void StopAndWait();

private:
    // Queues `body`, which returns what its end runs on this object's thread.
    void Enqueue(std::function<std::function<void()>(const Piece&)> body);

    std::shared_ptr<State> state;
    std::unique_ptr<QObject> context;
    AtEnd atEnd;
    int pending = 0;
};

template <typename Result>
void OffGuiWork::Run(std::function<Result(const Piece&)> work, std::function<void(Result)> done)
{
    Enqueue([work = std::move(work), done = std::move(done)](const Piece& piece) -> std::function<void()> {
        auto result = std::make_shared<Result>(work(piece));
        return [done, result] { done(std::move(*result)); };
    });
}

} // namespace mivo::qt
