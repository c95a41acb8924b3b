/*
 * Builds per-request clients that stop on the call's cancel flag, and ends requests under way.
 */
#include "WebServiceCall.h"

namespace mivo::qt {

std::unique_ptr<mivo::networking::NetworkApiInterface> WebServiceCall::Client(const std::string& baseAddress,
    const mivo::networking::ShowCredentials& credentials, int productId, const std::atomic<bool>& cancel)
{
    auto client = std::make_unique<mivo::networking::NetworkApiInterface>(baseAddress);
    client->SetCredentials(credentials, productId);
    // The client keeps only the flag's address, so the flag must outlive the client.
    client->SetCancelFlag(&cancel);
    return client;
}

WebServiceCall::~WebServiceCall()
{
    // Cancelling before the join lets the worker stop within its poll instead of waiting for a
    // full request.
    Cancel();
    JoinWorker();
}

void WebServiceCall::Cancel()
{
    if (cancelFlag) {
        *cancelFlag = true;
    }
    // Whatever the stopped request posts is dropped on arrival.
    ++calls;
    busy = false;
}

void WebServiceCall::JoinWorker()
{
    if (worker.joinable()) {
        worker.join();
    }
}

} // namespace mivo::qt
