#pragma once

#include <mivo_networking_http/networking/ShowCredentials.h>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace mivo::networking {

// Blocking HTTP requests to the web service's base address on the calling
// thread's own network access manager. Adds the credentials as headers (never
// to the URL), follows no redirect, keeps certificate checks on, allows plain
// HTTP only to loopback.
//
// Every request is bounded in time twice: it is aborted when no data moves for
// the timeout, and when it takes longer than the timeout plus the time its
// bytes take at limits::kMinimumBytesPerSecond. An answer is read at most
// limits::kReadBufferSize at a time.
class HttpClient {
public:
    enum class Outcome { Answered, NoService, NetworkError, TimedOut, Cancelled, Refused };

    struct Reply {
        Outcome outcome = Outcome::NetworkError;
        int status = 0; // HTTP status when answered
        QByteArray body; // the answer's body (not for a streamed success)
        // A sentence saying why, for every outcome but Answered; never holds
        // the token.
        QString error;
        // Refused because the body is larger than the caller's limit.
        bool tooLarge = false;
        // The service took the connection and the request went out (also
        // when no answer came back): a failure then is the service's, not the
        // way to it.
        bool reached = false;
    };

    // Receives the body of a successful answer piece by piece; false aborts.
    using Sink = std::function<bool(const QByteArray& chunk)>;
    using Progress = std::function<void(std::uint64_t received, std::uint64_t total)>;

    explicit HttpClient(const std::string& baseAddress);
    ~HttpClient();

    void SetCredentials(const ShowCredentials& credentials, int productId);
    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    void SetCancelFlag(const std::atomic<bool>* cancelFlag) { cancelFlag_ = cancelFlag; }
    const ShowCredentials& GetCredentials() const { return credentials_; }

    // Empty when the base address is usable; else a sentence saying why not.
    const std::string& GetBaseProblem() const { return baseProblem_; }

    // `path` is relative to the base address, its segments already
    // percent-encoded.
    Reply Get(const QString& path);
    // Sent once: a connection that closes before the answer fails the request
    // rather than sending the body again.
    Reply Post(const QString& path, const QByteArray& body,
        const std::vector<std::pair<QByteArray, QByteArray>>& headers);
    // GET of a link relative to the base address, streaming a successful body
    // into the sink. A link that leads off the service's host is refused, as is
    // a body of more than `bodyLimit` bytes (as soon as its length is known).
    Reply Fetch(const QString& link, const Sink& sink, const Progress& progress,
        std::optional<std::uint64_t> bodyLimit = std::nullopt);

    // The path segment for a text, percent-encoded.
    static QString Segment(const std::string& text);

private:
    QNetworkRequest MakeRequest(const QUrl& url) const;
    Reply Run(QNetworkReply* reply, const Sink& sink, const Progress& progress,
        std::optional<std::uint64_t> bodyLimit);

    QUrl base_;
    std::string baseProblem_;
    ShowCredentials credentials_;
    int productId_ = 0;
    std::chrono::milliseconds timeout_ { 30000 };
    const std::atomic<bool>* cancelFlag_ = nullptr;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace mivo::networking
