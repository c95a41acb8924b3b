#pragma once

#include "JackApi.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace mivo_midi::detail {

// The thread on which the JACK calls that wait on the server are made, one at a
// time, and the bound on how long anyone waits for one. A server that stops
// answering (stopped, hung) leaves libjack blocked in a socket read for as long
// as it stays so: past the bound the caller goes on without the server, and the
// call is left to end by itself on this thread, holding only what it owns.
// While such a call has not ended, the server counts as not answering: what is
// asked of it then is refused at once, so that nobody waits on it again and no
// thread is added to those that wait.
//
// Calls that never wait on the server (a process cycle's, a read of the
// server's shared memory) go to Api() directly.
class JackServer {
public:
    // A running server answers in milliseconds, a loaded one within some hundred.
    static constexpr std::chrono::milliseconds kAnswerBound { 1500 };
    // What the program says when the bound has passed.
    static constexpr const char* kNoAnswer = "The JACK server does not answer.";
    // The same as the reason of a failure ("...: the JACK server does not answer").
    static constexpr const char* kNoAnswerReason = "the JACK server does not answer";
    static bool IsNoAnswer(const std::string& whyNot) { return whyNot == kNoAnswerReason; }

    explicit JackServer(JackApi& jack, std::chrono::milliseconds bound = kAnswerBound);
    // Runs what is still asked of it first: the server must answer by then.
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // libjack's, or null when the library was built without JACK. Never
    // destroyed: at the end of the process its thread may still be held by a
    // server that does not answer.
    static JackServer* System();

    JackApi& Api() { return jack_; }
    std::chrono::milliseconds Bound() const { return bound_; }

    // Runs `call` on the server's thread and waits for it at most the bound.
    // Nothing when the server does not answer: `call` ran over the bound (it is
    // left to end by itself, and what it returns then goes to `late` on the
    // server's thread), or an earlier call still has not ended (`call` is not
    // run). So `call` and `late` own what they use; `call` cleans up after
    // itself where it fails.
    template <class T>
    std::optional<T> Ask(std::function<T(JackApi&)> call, std::function<void(JackApi&, T&)> late = {});

    // Runs `call` on the server's thread once every call asked before it has
    // ended, however long that takes; never waits. For what must follow a call
    // that was left to end by itself (closing its client, freeing what its
    // callbacks use).
    void Later(std::function<void(JackApi&)> call);

    // True for the first caller that meets the server not answering, until the
    // server answers again: that caller says so, the others are silent.
    bool FirstToMeetSilence();
    // A caller that met the server's silence without a call of its own (a port
    // whose cycles stopped) has seen it answer again.
    void AnsweredAgain();
    // False while a call left to end by itself has not ended.
    bool Answering();

    // A client of ours heard that the server went away (its shutdown callback,
    // on a thread of libjack's). Every client opened before is then lost with
    // it, whether or not its own callback has run yet: JACK 2 takes the first
    // open of any client after a server's loss to free every client the lost
    // server had (see OwnJackClient).
    void NoteServerGone() { losses_.fetch_add(1, std::memory_order_acq_rel); }
    // Losses noted so far.
    std::uint64_t Losses() const { return losses_.load(std::memory_order_acquire); }

private:
    // False, and `job` dropped, while a call left to end by itself runs or waits.
    bool Queue(std::function<void()> job, bool evenWithoutAnswer);
    void LeftToEndByItself();
    void EndedAfterItsBound();
    void Main();

    JackApi& jack_;
    const std::chrono::milliseconds bound_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::deque<std::function<void()>> jobs_;
    // Calls their callers gave up on that have not ended yet.
    std::size_t left_ = 0;
    bool silenceSaid_ = false;
    bool quit_ = false;
    std::atomic<std::uint64_t> losses_ { 0 };
    std::thread thread_;
};

template <class T>
std::optional<T> JackServer::Ask(std::function<T(JackApi&)> call, std::function<void(JackApi&, T&)> late)
{
    struct Answer {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<T> value;
        bool givenUp = false;
    };
    auto answer = std::make_shared<Answer>();
    const bool queued = Queue(
        [this, answer, call = std::move(call), late = std::move(late)] {
            T value = call(jack_);
            std::unique_lock lock(answer->mutex);
            if (!answer->givenUp) {
                answer->value.emplace(std::move(value));
                answer->ready.notify_all();
                return;
            }
            lock.unlock();
            EndedAfterItsBound();
            if (late) {
                late(jack_, value);
            }
        },
        false);
    if (!queued) {
        return std::nullopt;
    }
    std::unique_lock lock(answer->mutex);
    if (!answer->ready.wait_for(lock, bound_, [&answer] { return answer->value.has_value(); })) {
        // Under the answer's lock: the call either has handed its value over or
        // sees that nobody takes it.
        answer->givenUp = true;
        LeftToEndByItself();
        return std::nullopt;
    }
    return std::move(answer->value);
}

} // namespace mivo_midi::detail
