/*
 * Runs one QNetworkReply to its end inside a local QEventLoop on the calling thread and turns what
 * happened into an HttpClient::Reply. Exchange ties the reply's signals and three timers to the
 * loop: an idle timer that every upload, download or readyRead restarts; a whole-time timer that
 * re-arms itself while the byte-grown allowance lasts; and a 20 ms poll of the cancel flag. Each
 * stop goes through Stop, which keeps the first reason, aborts the reply and quits the loop. Run
 * then drains what is left if nothing stopped it, and Result maps reason, status and Qt error to
 * an outcome and a message.
 */
#include "HttpExchange.h"

#include <mivo_networking_http/networking/TransferLimits.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace mivo::networking {

namespace {

bool IsSuccess(int status)
{
    return status >= 200 && status < 300;
}

// "30 s", "1.5 s", "0.3 s"
QString Seconds(std::chrono::milliseconds duration)
{
    // Rounds to the nearest tenth of a second: 1449 ms gives (1449 + 50) / 100 = 14 tenths, so
    // "1.4 s"; 30000 ms gives 300 tenths, a whole number, so "30 s".
    const qint64 tenths = (duration.count() + 50) / 100;
    if (tenths % 10 == 0) {
        return QString::number(tenths / 10) + QStringLiteral(" s");
    }
    return QString::number(static_cast<double>(tenths) / 10.0, 'f', 1) + QStringLiteral(" s");
}

// Why a request got no whole answer, said for the user; `answered` when the
// service had begun to answer.
QString NetworkProblem(QNetworkReply::NetworkError error, bool answered, const QString& detail)
{
    // The two closed-connection errors share one sentence worded by `answered`; any error not
    // listed gets the default, with the reply's own error text in the parentheses.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("The web service refused the connection.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("The web service's host was not found.");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
        return answered ? QStringLiteral("The web service closed the connection before its answer was whole.")
                        : QStringLiteral("The web service closed the connection without answering.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("The web service's certificate was not accepted.");
    default:
        return QStringLiteral("The web service could not be reached (%1).").arg(detail);
    }
}

// One request from its start to its end: feeds a successful body to the sink
// (or the buffer for other answers) a bounded piece at a time, and ends it when
// it is cancelled, stalls, or takes longer than its bytes allow.
class Exchange {
public:
    // Sink and progress are held by reference, so they must outlive the Exchange. A null
    // cancelFlag means no cancel is ever seen.
    Exchange(QNetworkReply* reply, const HttpClient::Sink& sink, const HttpClient::Progress& progress,
        std::optional<std::uint64_t> bodyLimit, std::chrono::milliseconds timeout,
        const std::atomic<bool>* cancelFlag)
        : reply_(reply)
        , sink_(sink)
        , progress_(progress)
        , bodyLimit_(bodyLimit)
        , timeout_(timeout)
        , cancelFlag_(cancelFlag)
    {
        // Qt stops reading from the socket while this much waits to be read, so
        // a body of any size passes through a buffer of this size.
        reply_->setReadBufferSize(static_cast<qint64>(limits::kReadBufferSize));
    }

    HttpClient::Reply Run()
    {
        // finished only quits the loop; body bytes that came with it may still wait in the reply,
        // and the Consume after exec reads them.
        QObject::connect(reply_, &QNetworkReply::finished, &loop_, &QEventLoop::quit);
        idle_.setSingleShot(true);
        idle_.setInterval(timeout_);
        // Single-shot and restarted by every sign of movement, so it fires only after timeout_
        // passes with no upload, download or readyRead.
        QObject::connect(&idle_, &QTimer::timeout, &loop_, [this] { Stop(Why::Idle); });
        whole_.setSingleShot(true);
        // This timer checks rather than stops: the allowance grows with the bytes moved, so
        // CheckWholeTime may just re-arm it for the time still left.
        QObject::connect(&whole_, &QTimer::timeout, &loop_, [this] { CheckWholeTime(); });
        // The atomic flag emits no signal, so it is polled every 20 ms while the loop waits;
        // Consume also checks it between chunks.
        cancelPoll_.setInterval(20);
        QObject::connect(&cancelPoll_, &QTimer::timeout, &loop_, [this] {
            if (CancelRequested()) {
                Stop(Why::Cancelled);
            }
        });
        QObject::connect(reply_, &QNetworkReply::uploadProgress, &loop_, [this](qint64 sent, qint64) {
            // A negative count is clamped to 0 before the unsigned cast; the first byte sent marks
            // the service reached.
            sent_ = static_cast<std::uint64_t>(std::max<qint64>(sent, 0));
            reached_ = reached_ || sent_ > 0;
            idle_.start();
        });
        QObject::connect(reply_, &QNetworkReply::requestSent, &loop_, [this] { reached_ = true; });
        QObject::connect(reply_, &QNetworkReply::downloadProgress, &loop_, [this] { idle_.start(); });
        // Headers arrive with metaDataChanged, so an announced Content-Length over the limit is
        // refused before the body is read.
        QObject::connect(reply_, &QNetworkReply::metaDataChanged, &loop_, [this] { CheckLength(); });
        QObject::connect(reply_, &QIODevice::readyRead, &loop_, [this] {
            idle_.start();
            Consume();
        });

        clock_.start();
        // A reply that has already finished skips the loop and its timers; the checks below still
        // run on it.
        if (!reply_->isFinished()) {
            idle_.start();
            whole_.start(timeout_);
            cancelPoll_.start();
            loop_.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (why_ == Why::None) {
            CheckLength();
        }
        if (why_ == Why::None) {
            Consume();
        }
        return Result();
    }

private:
    enum class Why { None, Cancelled, Idle, WholeTime, SinkRefused, TooLarge };

    bool CancelRequested() const { return cancelFlag_ != nullptr && cancelFlag_->load(); }
    int Status() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
    // The body goes to the sink only when there is a sink and the status is 2xx; otherwise it is
    // kept in buffer_, up to kMaxAnswerSize.
    bool Streaming() const { return sink_ && IsSuccess(Status()); }

    void Stop(Why why)
    {
        // Later calls, from a timer, a poll or a signal after the abort, return here, so the
        // reason reported is the first one.
        if (why_ != Why::None) {
            return;
        }
        why_ = why;
        reply_->abort();
        loop_.quit();
    }

    // The time a request may take: the timeout, and the time its bytes take
    // at the least rate we wait for.
    std::chrono::milliseconds Allowed() const
    {
        // bytes * 1000 / rate gives milliseconds: with a 30 s timeout and, say, a rate of 100000
        // bytes per second, 5000000 bytes moved allow 30000 + 50000 = 80000 ms.
        const std::uint64_t bytes = sent_ + received_;
        return timeout_ + std::chrono::milliseconds(bytes * 1000 / limits::kMinimumBytesPerSecond);
    }

    void CheckWholeTime()
    {
        // Example: with 25 s elapsed of a 40 s allowance, the timer is re-armed for 15 s; bytes
        // moved in that time raise the allowance checked then.
        const std::chrono::milliseconds elapsed(clock_.elapsed());
        const auto allowed = Allowed();
        if (elapsed >= allowed) {
            Stop(Why::WholeTime);
            return;
        }
        whole_.start(allowed - elapsed);
    }

    // A successful body whose announced length is beyond the limit is refused
    // before any of it is read.
    void CheckLength()
    {
        if (!bodyLimit_ || !Streaming()) {
            return;
        }
        bool known = false;
        // A missing or unparsable header leaves known false, and a length of 0 or less passes; the
        // bytes themselves are still counted in Stream.
        const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > 0 && static_cast<std::uint64_t>(length) > *bodyLimit_) {
            Stop(Why::TooLarge);
        }
    }

    void Consume()
    {
        // Reads at most kReadBufferSize per pass until the reply is empty or stopped; an empty
        // read ends the loop, so it cannot spin.
        while (why_ == Why::None && reply_->bytesAvailable() > 0) {
            if (CancelRequested()) {
                Stop(Why::Cancelled);
                return;
            }
            const QByteArray chunk = reply_->read(static_cast<qint64>(limits::kReadBufferSize));
            if (chunk.isEmpty()) {
                return;
            }
            received_ += static_cast<std::uint64_t>(chunk.size());
            if (Streaming()) {
                Stream(chunk);
            } else if (buffer_.size() + chunk.size() > limits::kMaxAnswerSize) {
                Stop(Why::TooLarge);
            } else {
                buffer_ += chunk;
            }
        }
    }

    void Stream(const QByteArray& chunk)
    {
        // Counted before the check, so the chunk that crosses the limit never reaches the sink.
        streamed_ += static_cast<std::uint64_t>(chunk.size());
        if (bodyLimit_ && streamed_ > *bodyLimit_) {
            Stop(Why::TooLarge);
            return;
        }
        if (!sink_(chunk)) {
            Stop(Why::SinkRefused);
            return;
        }
        // Counted here: the reply's own progress signal is choked and may not
        // come until the transfer ends.
        if (progress_) {
            const qint64 total = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            progress_(streamed_, total > 0 ? static_cast<std::uint64_t>(total) : 0);
        }
    }

    HttpClient::Reply Result() const
    {
        using Outcome = HttpClient::Outcome;
        HttpClient::Reply result;
        result.status = Status();
        result.body = buffer_;
        // Status 0 means no HTTP status arrived. The service counts as reached if the request was
        // sent, a status came, or any body byte arrived.
        const bool answered = result.status != 0;
        result.reached = reached_ || answered || received_ > 0;
        switch (why_) {
        case Why::Cancelled:
            result.outcome = Outcome::Cancelled;
            result.error = QStringLiteral("The request was cancelled.");
            return result;
        case Why::Idle:
            result.outcome = Outcome::TimedOut;
            result.error = answered || received_ > 0
                ? QStringLiteral("The web service sent nothing for %1.").arg(Seconds(timeout_))
                : QStringLiteral("The web service did not answer within %1.").arg(Seconds(timeout_));
            return result;
        case Why::WholeTime: {
            const QString elapsed = Seconds(std::chrono::milliseconds(clock_.elapsed()));
            result.outcome = Outcome::TimedOut;
            result.error = answered || received_ > 0
                ? QStringLiteral("The web service did not send its whole answer within %1.").arg(elapsed)
                : QStringLiteral("The web service did not answer within %1.").arg(elapsed);
            return result;
        }
        case Why::SinkRefused:
            result.outcome = Outcome::Refused;
            result.error = QStringLiteral("The file could not be written.");
            return result;
        case Why::TooLarge:
            result.outcome = Outcome::Refused;
            result.tooLarge = true;
            result.error = QStringLiteral("The web service's answer is too large.");
            return result;
        case Why::None:
            break;
        }
        // An HTTP error status also sets an error (100 and up); the status is
        // what counts. Below 100 the connection failed, perhaps mid-body.
        if (answered && (reply_->error() == QNetworkReply::NoError || reply_->error() >= 100)) {
            result.outcome = Outcome::Answered;
            return result;
        }
        result.outcome = Outcome::NetworkError;
        result.error = NetworkProblem(reply_->error(), answered || received_ > 0, reply_->errorString());
        return result;
    }

    QNetworkReply* reply_;
    const HttpClient::Sink& sink_;
    const HttpClient::Progress& progress_;
    std::optional<std::uint64_t> bodyLimit_;
    std::chrono::milliseconds timeout_;
    const std::atomic<bool>* cancelFlag_;

    // Each connection above has loop_ as its context, so it is dropped when loop_ is destroyed,
    // and a reply the caller keeps no longer reaches this Exchange.
    QEventLoop loop_;
    QTimer idle_;
    QTimer whole_;
    QTimer cancelPoll_;
    QElapsedTimer clock_;
    Why why_ = Why::None;
    bool reached_ = false;
    std::uint64_t sent_ = 0;
    std::uint64_t received_ = 0;
    std::uint64_t streamed_ = 0;
    QByteArray buffer_;
};

} // namespace

HttpClient::Reply RunExchange(QNetworkReply* reply, const HttpClient::Sink& sink,
    const HttpClient::Progress& progress, std::optional<std::uint64_t> bodyLimit,
    std::chrono::milliseconds timeout, const std::atomic<bool>* cancelFlag)
{
    // The temporary lives until Run returns, so the sink and progress references it holds stay
    // valid for the whole exchange.
    return Exchange(reply, sink, progress, bodyLimit, timeout, cancelFlag).Run();
}

} // namespace mivo::networking
