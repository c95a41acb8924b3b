#include "HttpClient.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace mivo::networking {

namespace {

// Error answers and JSON answers are read into memory; a service that sends
// more than this is not one we talk to.
constexpr qint64 kMaxBufferedBody = 4 * 1024 * 1024;

bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::string CheckBase(const QUrl& base, const std::string& text)
{
    if (text.empty()) {
        return "No web-service address is set for this show.";
    }
    if (!base.isValid() || base.host().isEmpty()) {
        return "The web-service address is not a valid address.";
    }
    if (!base.userInfo().isEmpty() || base.hasQuery() || base.hasFragment()) {
        return "The web-service address must not carry a user, a query or a fragment.";
    }
    const QString scheme = base.scheme().toLower();
    if (scheme == QStringLiteral("https")) {
        return {};
    }
    if (scheme == QStringLiteral("http") && IsLoopbackHost(base.host())) {
        return {};
    }
    return "The web-service address must use https.";
}

bool IsSuccess(int status)
{
    return status >= 200 && status < 300;
}

} // namespace

HttpClient::HttpClient(const std::string& baseAddress)
    : base_(QUrl(QString::fromStdString(baseAddress), QUrl::StrictMode))
    , baseProblem_(CheckBase(base_, baseAddress))
    , manager_(std::make_unique<QNetworkAccessManager>())
{
    if (baseProblem_.empty()) {
        QString path = base_.path();
        if (!path.endsWith(QLatin1Char('/'))) {
            base_.setPath(path + QLatin1Char('/'));
        }
    }
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient() = default;

void HttpClient::SetCredentials(const ShowCredentials& credentials, int productId)
{
    credentials_ = credentials;
    productId_ = productId;
}

QString HttpClient::Segment(const std::string& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(text)));
}

QNetworkRequest HttpClient::MakeRequest(const QUrl& url) const
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    if (productId_ != 0) {
        request.setRawHeader("X-Mivo-Product", QByteArray::number(productId_));
    }
    if (!credentials_.token.empty()) {
        request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(credentials_.token));
    }
    return request;
}

HttpClient::Reply HttpClient::Get(const QString& path)
{
    if (!baseProblem_.empty()) {
        return { Outcome::NoService, 0, {}, QString::fromStdString(baseProblem_) };
    }
    const QUrl url = base_.resolved(QUrl(path, QUrl::StrictMode));
    return Run(manager_->get(MakeRequest(url)), {}, {});
}

HttpClient::Reply HttpClient::Post(const QString& path, const QByteArray& body,
    const std::vector<std::pair<QByteArray, QByteArray>>& headers)
{
    if (!baseProblem_.empty()) {
        return { Outcome::NoService, 0, {}, QString::fromStdString(baseProblem_) };
    }
    QNetworkRequest request = MakeRequest(base_.resolved(QUrl(path, QUrl::StrictMode)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    return Run(manager_->post(request, body), {}, {});
}

HttpClient::Reply HttpClient::Fetch(const QString& link, const Sink& sink, const Progress& progress)
{
    if (!baseProblem_.empty()) {
        return { Outcome::NoService, 0, {}, QString::fromStdString(baseProblem_) };
    }
    const QUrl relative(link, QUrl::StrictMode);
    const QUrl url = base_.resolved(relative);
    if (!relative.isValid() || url.scheme() != base_.scheme() || url.host() != base_.host()
        || url.port() != base_.port() || !url.userInfo().isEmpty()) {
        return { Outcome::Refused, 0, {}, QStringLiteral("The link does not lead to the web service.") };
    }
    return Run(manager_->get(MakeRequest(url)), sink, progress);
}

HttpClient::Reply HttpClient::Run(QNetworkReply* reply, const Sink& sink, const Progress& progress)
{
    std::unique_ptr<QNetworkReply> owner(reply);
    Reply result;
    bool timedOut = false;
    bool cancelled = false;
    bool sinkRefused = false;
    bool tooLarge = false;

    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(timeout_);
    QTimer cancelPoll;
    cancelPoll.setInterval(20);

    std::uint64_t streamed = 0;
    auto abortWith = [&](bool& why) {
        why = true;
        reply->abort();
        loop.quit();
    };
    auto cancelRequested = [&] { return cancelFlag_ != nullptr && cancelFlag_->load(); };

    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] { abortWith(timedOut); });
    QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
        if (cancelRequested()) {
            abortWith(cancelled);
        }
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64, qint64) { idle.start(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64, qint64) { idle.start(); });
    // Feeds what has arrived to the sink (a successful body) or the buffer.
    auto consume = [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray chunk = reply->readAll();
        if (sink && IsSuccess(status)) {
            if (!sink(chunk)) {
                abortWith(sinkRefused);
                return;
            }
            // Counted here: the reply's own progress signal is choked and may
            // not come until the transfer ends.
            streamed += static_cast<std::uint64_t>(chunk.size());
            if (progress && !chunk.isEmpty()) {
                const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                progress(streamed, total > 0 ? static_cast<std::uint64_t>(total) : 0);
            }
            return;
        }
        if (result.body.size() + chunk.size() > kMaxBufferedBody) {
            abortWith(tooLarge);
            return;
        }
        result.body += chunk;
    };
    QObject::connect(reply, &QIODevice::readyRead, &loop, [&] {
        idle.start();
        if (cancelRequested()) {
            abortWith(cancelled);
            return;
        }
        consume();
    });

    if (!reply->isFinished()) {
        idle.start();
        cancelPoll.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!timedOut && !cancelled && !sinkRefused && !tooLarge && reply->bytesAvailable() > 0) {
        consume();
    }

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (cancelled) {
        result.outcome = Outcome::Cancelled;
        result.error = QStringLiteral("The request was cancelled.");
    } else if (timedOut) {
        result.outcome = Outcome::TimedOut;
        result.error = QStringLiteral("The web service did not answer in time.");
    } else if (sinkRefused) {
        result.outcome = Outcome::Refused;
        result.error = QStringLiteral("The file could not be written.");
    } else if (tooLarge) {
        result.outcome = Outcome::Refused;
        result.error = QStringLiteral("The web service's answer is too large.");
    } else if (result.status != 0 && (reply->error() == QNetworkReply::NoError || reply->error() >= 100)) {
        // An HTTP error status also sets an error (100 and up); the status is
        // what counts. Below 100 the connection failed, perhaps mid-body.
        result.outcome = Outcome::Answered;
    } else {
        result.outcome = Outcome::NetworkError;
        result.error = reply->errorString();
    }
    return result;
}

} // namespace mivo::networking
