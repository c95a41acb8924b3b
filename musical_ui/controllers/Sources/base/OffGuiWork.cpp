#include "OffGuiWork.h"

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <iostream>
#include <mutex>

namespace mivo::qt {

namespace {

// The pool the pieces run on: not Qt's global one, which others use for work
// that must not wait behind a piece waiting on a web service. The application
// waits for it as it ends, as for Qt's own.
constexpr int kPoolThreads = 64;

Q_GLOBAL_STATIC(QThreadPool, offGuiPool)

QThreadPool& Pool()
{
    static const bool sized = [] {
        offGuiPool()->setMaxThreadCount(kPoolThreads);
        return true;
    }();
    static_cast<void>(sized);
    return *offGuiPool();
}

} // namespace

struct OffGuiWork::State {
    struct Queued {
        std::shared_ptr<std::atomic<bool>> stop;
        std::function<void(const Piece&)> body;
    };

    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Queued> queue;
    // The stop flag of the piece under way.
    std::shared_ptr<std::atomic<bool>> current;
    // Stops so far: a delivery made before the last one is dropped on
    // arrival, also of a piece that had ended by then (no flag reaches it).
    std::atomic<std::uint64_t> stops { 0 };
    // A task of the pool runs the queue.
    bool running = false;
    // What the pieces' results are delivered to; null once the OffGuiWork has gone.
    QObject* context = nullptr;

    // Runs the queue until it is empty; on a thread of the pool.
    static void Drain(const std::shared_ptr<State>& state);
};

OffGuiWork::Piece::Piece(std::shared_ptr<std::atomic<bool>> stop, std::shared_ptr<State> state)
    : stop(std::move(stop))
    , state(std::move(state))
{
}

void OffGuiWork::Piece::Post(std::function<void()> call) const
{
    // Under the lock: the OffGuiWork cannot go (and its context with it) while
    // the call is queued to it.
    std::lock_guard lock(state->mutex);
    if (state->context == nullptr || stop->load()) {
        return;
    }
    QMetaObject::invokeMethod(
        state->context,
        [stop = stop, state = state, stops = state->stops.load(), call = std::move(call)] {
            // Stopped while it was on its way.
            if (!stop->load() && stops == state->stops.load()) {
                call();
            }
        },
        Qt::QueuedConnection);
}

void OffGuiWork::State::Drain(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    while (!state->queue.empty()) {
        Queued next = std::move(state->queue.front());
        state->queue.pop_front();
        state->current = next.stop;
        lock.unlock();
        try {
            next.body(Piece(next.stop, state));
        } catch (const std::exception& e) {
            std::cerr << "Work off the GUI thread failed: " << e.what() << '\n';
        }
        // What it captured goes before the next one runs.
        next = {};
        lock.lock();
        state->current.reset();
    }
    state->running = false;
    state->idle.notify_all();
}

OffGuiWork::OffGuiWork(AtEnd atEnd)
    : state(std::make_shared<State>())
    , context(std::make_unique<QObject>())
    , atEnd(atEnd)
{
    state->context = context.get();
}

OffGuiWork::~OffGuiWork()
{
    if (atEnd == AtEnd::StopAndWait) {
        StopAndWait();
    }
    {
        std::lock_guard lock(state->mutex);
        state->context = nullptr;
    }
    // What was delivered and has not run yet goes with it.
    context.reset();
}

void OffGuiWork::Run(std::function<void(const Piece&)> work)
{
    Enqueue([work = std::move(work)](const Piece& piece) -> std::function<void()> {
        work(piece);
        return {};
    });
}

void OffGuiWork::Enqueue(std::function<std::function<void()>(const Piece&)> body)
{
    ++pending;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // Its end comes back as its last delivery; a piece that throws ends too.
    auto piece = [this, body = std::move(body)](const Piece& running) {
        std::function<void()> end;
        try {
            end = body(running);
        } catch (const std::exception& e) {
            std::cerr << "Work off the GUI thread failed: " << e.what() << '\n';
        }
        // `this` is used on this object's thread only, where it is alive while
        // deliveries arrive.
        running.Post([this, end = std::move(end)] {
            --pending;
            if (end) {
                end();
            }
        });
    };
    std::lock_guard lock(state->mutex);
    state->queue.push_back({ std::move(stop), std::move(piece) });
    if (state->running) {
        return;
    }
    state->running = true;
    Pool().start([state = state] { State::Drain(state); });
}

void OffGuiWork::Stop()
{
    std::deque<State::Queued> dropped;
    {
        std::lock_guard lock(state->mutex);
        dropped.swap(state->queue);
        ++state->stops;
        if (state->current) {
            *state->current = true;
        }
    }
    for (const State::Queued& queued : dropped) {
        *queued.stop = true;
    }
    pending = 0;
}

void OffGuiWork::StopAndWait()
{
    Stop();
    std::unique_lock lock(state->mutex);
    state->idle.wait(lock, [this] { return !state->running; });
}

} // namespace mivo::qt
