#pragma once

#include <mivo_networking_http/networking/NetworkApiInterface.h>
#include <mivo_networking_http/networking/ShowCredentials.h>

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace mivo::qt {

// One request to the web service at a time, run on a thread of its own so that
// the window never waits on the service. The request makes its own client there
// (a client belongs to the thread that made it, with its own network access
// manager) and its result comes back to this object's thread through the event
// loop.
//
// Made, used and destroyed on the GUI thread. Cancel and the destructor stop
// the request under way: its client sees the cancel flag within its poll (tens
// of milliseconds), and whatever the request still returns is dropped. The
// destructor waits for the thread, so a request must capture nothing of its
// owner's that goes before this object.
class WebServiceCall : public QObject {
public:
    WebServiceCall() = default;
    ~WebServiceCall() override;
    WebServiceCall(const WebServiceCall&) = delete;
    WebServiceCall& operator=(const WebServiceCall&) = delete;

    // Runs `request` with the call's cancel flag on a new thread, then `answer`
    // with its result on this object's thread. `request` must not throw. False,
    // and nothing started, while a request is under way.
    template <typename Result>
    bool Start(
        std::function<Result(const std::atomic<bool>& cancel)> request, std::function<void(Result)> answer);

    // A client of the show's web service for a request, made on the request's
    // thread and stopped by the call's cancel flag.
    static std::unique_ptr<mivo::networking::NetworkApiInterface> Client(const std::string& baseAddress,
        const mivo::networking::ShowCredentials& credentials, int productId, const std::atomic<bool>& cancel);

    // A request has started and its answer has not yet come.
    bool IsBusy() const { return busy; }
    // Stops the request under way; its answer never comes.
    void Cancel();

private:
    // Waits for the thread of an earlier request, which has answered or been
    // cancelled.
    void JoinWorker();

    std::thread worker;
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    // Counts the requests started; an answer counts only while its request is
    // the latest. Read and written on this object's thread only.
    std::uint64_t calls = 0;
    bool busy = false;
};

template <typename Result>
bool WebServiceCall::Start(
    std::function<Result(const std::atomic<bool>& cancel)> request, std::function<void(Result)> answer)
{
    if (busy) {
        return false;
    }
    JoinWorker();
    cancelFlag = std::make_shared<std::atomic<bool>>(false);
    busy = true;
    const std::uint64_t call = ++calls;
    worker = std::thread(
        [this, call, flag = cancelFlag, request = std::move(request), answer = std::move(answer)]() mutable {
            std::shared_ptr<Result> result;
            try {
                result = std::make_shared<Result>(request(*flag));
            } catch (const std::exception& e) {
                // A request that throws is a fault of ours: the call is free again.
                std::cerr << "A request to the web service failed: " << e.what() << '\n';
            }
            // Queued to this object's thread, and dropped there (or with this
            // object) when the call no longer waits for it.
            QMetaObject::invokeMethod(
                this,
                [this, call, result, answer = std::move(answer)] {
                    if (call != calls) {
                        return;
                    }
                    busy = false;
                    if (result) {
                        answer(std::move(*result));
                    }
                },
                Qt::QueuedConnection);
        });
    return true;
}

} // namespace mivo::qt
