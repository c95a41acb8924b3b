/*
 * Implements HttpClient. The constructor judges the base address once and stores the reason it is
 * unusable, so every request then answers NoService with that sentence and never touches the
 * network. Get, Post and Fetch resolve their path against the base and build the request through
 * MakeRequest. Each then hands the reply to Run, which owns it while RunExchange drives the
 * transfer with the current timeout and cancel flag.
 */
#include "HttpClient.h"

#include "HttpExchange.h"
#include "OneShotBody.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace mivo::networking {

namespace {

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
    // The rules are checked in this order, so the first one that fails chooses the sentence; an
    // empty text is reported as unset, not as invalid.
    if (text.empty()) {
        return "No web-service address is set for this show.";
    }
    if (!base.isValid() || base.host().isEmpty()) {
        return "The web-service address is not a valid address.";
    }
    // A user part would put credentials into the URL. Resolving relative paths against the base
    // would also drop a query or fragment.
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

} // namespace

// base_ is declared before baseProblem_, so it is parsed first and CheckBase can judge it.
// StrictMode makes a malformed address invalid rather than repaired.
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
    // Redirects are left manual here and again on each request, so a 3xx status comes back as the
    // answer and is never followed.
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
    // toPercentEncoding also encodes '/' and '.', so "a/b" stays one segment ("a%2Fb").
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(text)));
}

QNetworkRequest HttpClient::MakeRequest(const QUrl& url) const
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    // A product id of 0 adds no product header, and an empty token adds no Authorization, so the
    // request goes out unauthenticated.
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
    return Run(manager_->get(MakeRequest(url)), {}, {}, std::nullopt);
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
    // The body is handed over as it is read, never rewound: with its length
    // known Qt keeps no copy it could send again.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    // oneShot lives on this stack frame. Run deletes the reply before it returns, so the reply
    // never outlives the body it reads.
    OneShotBody oneShot(body);
    // Sent once means a connection of its own: a kept-alive one that the
    // service has closed meanwhile would fail it where a new one would not.
    manager_->clearConnectionCache();
    return Run(manager_->post(request, &oneShot), {}, {}, std::nullopt);
}

HttpClient::Reply HttpClient::Fetch(
    const QString& link, const Sink& sink, const Progress& progress, std::optional<std::uint64_t> bodyLimit)
{
    if (!baseProblem_.empty()) {
        return { Outcome::NoService, 0, {}, QString::fromStdString(baseProblem_) };
    }
    const QUrl relative(link, QUrl::StrictMode);
    const QUrl url = base_.resolved(relative);
    // A link may be absolute or start with "//", so the resolved URL is compared with the base.
    // For example, "//other.host/f" resolves to another host and is refused before any request is
    // made.
    if (!relative.isValid() || url.scheme() != base_.scheme() || url.host() != base_.host()
        || url.port() != base_.port() || !url.userInfo().isEmpty()) {
        return { Outcome::Refused, 0, {}, QStringLiteral("The link does not lead to the web service.") };
    }
    return Run(manager_->get(MakeRequest(url)), sink, progress, bodyLimit);
}

HttpClient::Reply HttpClient::Run(
    QNetworkReply* reply, const Sink& sink, const Progress& progress, std::optional<std::uint64_t> bodyLimit)
{
    // The reply is deleted when Run leaves, by return or by exception, so each request's reply is
    // freed here.
    const std::unique_ptr<QNetworkReply> owner(reply);
    return RunExchange(reply, sink, progress, bodyLimit, timeout_, cancelFlag_);
}

} // namespace mivo::networking
