#include "JackServer.h"

#include <csignal>
#include <ctime>

namespace mivo_midi::detail {

JackServer::JackServer(JackApi& jack, std::chrono::milliseconds bound)
    : jack_(jack)
    , bound_(bound)
{
}

JackServer::~JackServer()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    work_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

JackServer* JackServer::System()
{
    JackApi* jack = JackApi::System();
    if (jack == nullptr) {
        return nullptr;
    }
    static JackServer* const server = new JackServer(*jack);
    return server;
}

void JackServer::Later(std::function<void(JackApi&)> call)
{
    Queue([this, call = std::move(call)] { call(jack_); }, true);
}

bool JackServer::Queue(std::function<void()> job, bool evenWithoutAnswer)
{
    {
        std::lock_guard lock(mutex_);
        if (left_ > 0 && !evenWithoutAnswer) {
            return false;
        }
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Main(); });
        }
    }
    work_.notify_one();
    return true;
}

void JackServer::LeftToEndByItself()
{
    std::lock_guard lock(mutex_);
    ++left_;
}

void JackServer::EndedAfterItsBound()
{
    std::lock_guard lock(mutex_);
    if (--left_ == 0) {
        silenceSaid_ = false;
    }
}

void JackServer::AnsweredAgain()
{
    std::lock_guard lock(mutex_);
    if (left_ == 0) {
        silenceSaid_ = false;
    }
}

bool JackServer::FirstToMeetSilence()
{
    std::lock_guard lock(mutex_);
    if (silenceSaid_) {
        return false;
    }
    silenceSaid_ = true;
    return true;
}

bool JackServer::Answering()
{
    std::lock_guard lock(mutex_);
    return left_ == 0;
}

void JackServer::Main()
{
    // A server that went away leaves libjack (JACK 1) writing to its closed
    // socket before it hears of it: the write fails rather than ending the
    // program with SIGPIPE. The threads libjack starts from the calls made here
    // (a client's own) take the same mask.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    const timespec atOnce {};
    std::unique_lock lock(mutex_);
    while (true) {
        work_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr; // what it owned goes on this thread, before the next
        // One a failed write left pending on this thread is of no use to anyone.
        while (sigtimedwait(&brokenPipe, nullptr, &atOnce) == SIGPIPE) { }
        lock.lock();
    }
}

} // namespace mivo_midi::detail
