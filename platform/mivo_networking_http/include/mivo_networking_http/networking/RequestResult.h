#pragma once

#include <optional>
#include <string>
#include <utility>

namespace mivo::networking {

// The outcome of one request to the web service: a result code (the constants of
// NetworkApiInterface) and a message for the user: the service's own where it
// answered with an error (empty when it said nothing), else a sentence saying
// why there is no answer (for example when it could not be reached). The
// message may quote outside text: show it as plain text.
class RequestResultBase {
public:
    RequestResultBase() = default;
    RequestResultBase(int resultCode, std::string displayMessage)
        : resultCode_(resultCode)
        , displayMessage_(std::move(displayMessage))
    {
    }

    int GetResultCode() const { return resultCode_; }
    const std::string& GetDisplayMessage() const { return displayMessage_; }
    // The HTTP status the service answered with; 0 when no answer came.
    int GetHttpStatus() const { return httpStatus_; }
    // The service took the connection and the request went out, whether or not
    // an answer came: a request that fails after that may well have been acted
    // on, and the way to the service is not to blame.
    bool ReachedService() const { return reachedService_; }
    void SetExchange(int httpStatus, bool reachedService)
    {
        httpStatus_ = httpStatus;
        reachedService_ = reachedService;
    }

private:
    int resultCode_ = 0;
    std::string displayMessage_;
    int httpStatus_ = 0;
    bool reachedService_ = false;
};

// A result that carries the answer's data when the request succeeded.
template <typename T> class RequestResult : public RequestResultBase {
public:
    RequestResult() = default;
    RequestResult(int resultCode, std::string displayMessage)
        : RequestResultBase(resultCode, std::move(displayMessage))
    {
    }
    RequestResult(int resultCode, T data)
        : RequestResultBase(resultCode, {})
        , data_(std::move(data))
    {
    }

    bool HasData() const { return data_.has_value(); }
    // Only when HasData.
    const T& GetData() const { return *data_; }

private:
    std::optional<T> data_;
};

} // namespace mivo::networking
