/*
 * Turns the web service's show calls (file list, changelog list, latest changelog, changelog by
 * version and changelog upload) into RequestResults on top of HttpClient. Every call takes the
 * same path: HttpClient sends the request, and Failure maps any outcome other than a 2xx answer to
 * a result code and message. Only then is the body parsed as a JSON object and read field by
 * field, and a missing or malformed field gives API_BAD_ANSWER. Paths are built under shows/ with
 * the show id of the credentials set at the time of the call. Numbers are checked to be whole and
 * in range before they are narrowed.
 */
#include <mivo_networking_http/networking/NetworkApiInterface.h>
#include <mivo_networking_http/networking/ServiceText.h>
#include <mivo_networking_http/networking/ShowFileName.h>

#include "HttpClient.h"
#include "ListedName.h"

#include <mivo_networking_http/networking/TransferLimits.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace mivo::networking {

namespace {

constexpr const char* kUnreadableAnswer = "The web service sent an answer this program cannot read.";

// 401 and 403 both map to API_UNAUTHORIZED; every other status, 3xx and 5xx included, maps to
// API_SERVER_ERROR.
int CodeOfStatus(int status)
{
    switch (status) {
    case 400:
        return NetworkApiInterface::API_BAD_REQUEST;
    case 401:
    case 403:
        return NetworkApiInterface::API_UNAUTHORIZED;
    case 404:
        return NetworkApiInterface::API_NOT_FOUND;
    default:
        return NetworkApiInterface::API_SERVER_ERROR;
    }
}

// The failure result of a reply that did not succeed, or nothing when it did.
std::optional<RequestResultBase> Failure(const HttpClient::Reply& reply)
{
    // Every case but a 2xx answer sets failure, so the dereference below always has a value.
    std::optional<RequestResultBase> failure;
    switch (reply.outcome) {
    case HttpClient::Outcome::NoService:
        failure = RequestResultBase(NetworkApiInterface::API_NO_SERVICE, reply.error.toStdString());
        break;
    case HttpClient::Outcome::Cancelled:
        failure = RequestResultBase(NetworkApiInterface::API_CANCELLED, {});
        break;
    case HttpClient::Outcome::Refused:
        failure = RequestResultBase(NetworkApiInterface::API_BAD_ANSWER, reply.error.toStdString());
        break;
    case HttpClient::Outcome::NetworkError:
    case HttpClient::Outcome::TimedOut:
        // The service said nothing: the message says what happened instead.
        failure = RequestResultBase(NetworkApiInterface::API_NETWORK_ERROR, reply.error.toStdString());
        break;
    case HttpClient::Outcome::Answered:
        if (reply.status >= 200 && reply.status < 300) {
            return std::nullopt;
        }
        failure = RequestResultBase(CodeOfStatus(reply.status), ServiceMessage(reply.body));
        break;
    }
    // The HTTP status is kept only for Answered; for the other outcomes it is 0, even for a 2xx
    // body refused as too large.
    failure->SetExchange(reply.outcome == HttpClient::Outcome::Answered ? reply.status : 0, reply.reached);
    return failure;
}

template <typename T> RequestResult<T> FromFailure(const RequestResultBase& failure)
{
    RequestResult<T> result(failure.GetResultCode(), failure.GetDisplayMessage());
    result.SetExchange(failure.GetHttpStatus(), failure.ReachedService());
    return result;
}

// An answer that came but cannot be taken: the service was reached, and what
// it did is not known.
template <typename T>
RequestResult<T> Unreadable(const HttpClient::Reply& reply, std::string message = kUnreadableAnswer)
{
    RequestResult<T> result(NetworkApiInterface::API_BAD_ANSWER, std::move(message));
    // reached is set to true whatever reply.reached says, since an answer did come.
    result.SetExchange(reply.status, true);
    return result;
}

std::optional<QJsonObject> ObjectOf(const QByteArray& body)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return std::nullopt;
    }
    return doc.object();
}

// A whole number in [0, max] or nothing.
std::optional<std::uint64_t> Count(const QJsonValue& value, std::uint64_t max)
{
    // Any JSON number passes this test; a string of digits is refused.
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double d = value.toDouble();
    // 2^53: beyond it a JSON number is no longer an exact count.
    if (d < 0 || d > 9007199254740992.0 || d != static_cast<double>(static_cast<std::uint64_t>(d))) {
        return std::nullopt;
    }
    const auto n = static_cast<std::uint64_t>(d);
    if (n > max) {
        return std::nullopt;
    }
    return n;
}

std::optional<ChangelogInfo> ReadChangelogInfo(const QJsonObject& o)
{
    // The bounds match the target widths, so the static_casts below never truncate.
    const auto major = Count(o.value(QStringLiteral("major")), std::numeric_limits<std::uint16_t>::max());
    const auto minor = Count(o.value(QStringLiteral("minor")), std::numeric_limits<std::uint16_t>::max());
    const auto modified
        = Count(o.value(QStringLiteral("modified")), std::numeric_limits<std::uint32_t>::max());
    if (!major || !minor || !modified) {
        return std::nullopt;
    }
    return ChangelogInfo { static_cast<std::uint16_t>(*major), static_cast<std::uint16_t>(*minor),
        static_cast<std::uint32_t>(*modified) };
}

std::optional<FileInfo> ReadFileInfo(const QJsonObject& o)
{
    const QJsonValue name = o.value(QStringLiteral("name"));
    const QJsonValue kind = o.value(QStringLiteral("kind"));
    const auto size = Count(o.value(QStringLiteral("size")), std::numeric_limits<std::uint64_t>::max());
    if (!name.isString() || !kind.isString() || !size) {
        return std::nullopt;
    }
    FileInfo info;
    info.name = ListedName(name.toString());
    info.kind = kind.toString().toStdString();
    // version and sha256 are optional: a missing or non-string value gives an empty string, and an
    // empty sha256 makes the downloader skip its checksum.
    info.version = o.value(QStringLiteral("version")).toString().toStdString();
    info.size = *size;
    info.sha256 = o.value(QStringLiteral("sha256")).toString().toLower().toStdString();
    return info;
}

QString ShowPath(const std::string& showId, const char* rest)
{
    return QStringLiteral("shows/") + HttpClient::Segment(showId) + QLatin1String(rest);
}

QString VersionSegment(std::uint16_t major, std::uint16_t minor)
{
    // Example: major 2 and minor 10 give "2.10", so the path is shows/<id>/logs/2.10.
    return QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

// An answer {"<key>": [...]} of at most `most` entries, read entry by entry;
// one unreadable entry makes the whole answer unreadable rather than a
// silently shorter list.
template <typename List, typename Reader>
RequestResult<List> ListOf(const HttpClient::Reply& reply, const QString& key, std::size_t most, Reader read)
{
    if (auto failure = Failure(reply)) {
        return FromFailure<List>(*failure);
    }
    const auto object = ObjectOf(reply.body);
    // A body that is not JSON, not an object, or lacks the array gives API_BAD_ANSWER with the
    // generic message.
    if (!object || !object->value(key).isArray()) {
        return Unreadable<List>(reply);
    }
    const QJsonArray entries = object->value(key).toArray();
    // The count is checked before any entry is read, so an oversized list is refused whole with a
    // message that names the key.
    if (static_cast<std::size_t>(entries.size()) > most) {
        return Unreadable<List>(reply,
            "The web service listed more than " + std::to_string(most) + " " + key.toStdString()
                + "; this program takes no more.");
    }
    List items;
    for (const QJsonValue& entry : entries) {
        // A non-object entry becomes an empty object, which the reader refuses for its missing
        // fields.
        const auto info = read(entry.toObject());
        if (!info) {
            return Unreadable<List>(reply);
        }
        items.push_back(*info);
    }
    return RequestResult<List>(NetworkApiInterface::API_SUCCESS, std::move(items));
}

} // namespace

NetworkApiInterface::NetworkApiInterface(const std::string& baseAddress)
    : http_(std::make_unique<HttpClient>(baseAddress))
{
    http_->SetTimeout(kDefaultTimeout);
}

NetworkApiInterface::~NetworkApiInterface() = default;

void NetworkApiInterface::SetCredentials(const ShowCredentials& credentials, int productId)
{
    http_->SetCredentials(credentials, productId);
}

void NetworkApiInterface::SetTimeout(std::chrono::milliseconds timeout)
{
    http_->SetTimeout(timeout);
}

void NetworkApiInterface::SetCancelFlag(const std::atomic<bool>* cancelFlag)
{
    http_->SetCancelFlag(cancelFlag);
}

RequestResult<FileInfoList> NetworkApiInterface::GetAllShowFiles()
{
    // Either list fails as a whole on one bad entry, so the caller gets every listed file or none.
    return ListOf<FileInfoList>(http_->Get(ShowPath(http_->GetCredentials().showId, "/files")),
        QStringLiteral("files"), limits::kMaxListedFiles, ReadFileInfo);
}

RequestResult<ChangelogInfoList> NetworkApiInterface::GetAvailableLogs()
{
    return ListOf<ChangelogInfoList>(http_->Get(ShowPath(http_->GetCredentials().showId, "/logs")),
        QStringLiteral("logs"), limits::kMaxListedLogs, ReadChangelogInfo);
}

RequestResult<ChangelogInfo> NetworkApiInterface::GetLatestLog()
{
    // The body must itself be the object that holds major, minor and modified.
    const HttpClient::Reply reply = http_->Get(ShowPath(http_->GetCredentials().showId, "/logs/latest"));
    if (auto failure = Failure(reply)) {
        return FromFailure<ChangelogInfo>(*failure);
    }
    const auto object = ObjectOf(reply.body);
    const auto info = object ? ReadChangelogInfo(*object) : std::nullopt;
    if (!info) {
        return Unreadable<ChangelogInfo>(reply);
    }
    return RequestResult<ChangelogInfo>(API_SUCCESS, *info);
}

RequestResult<ChangelogFullInfo> NetworkApiInterface::GetChangelogLinkByVersion(
    std::uint16_t major, std::uint16_t minor)
{
    const QString path = ShowPath(http_->GetCredentials().showId, "/logs/") + VersionSegment(major, minor);
    const HttpClient::Reply reply = http_->Get(path);
    if (auto failure = Failure(reply)) {
        return FromFailure<ChangelogFullInfo>(*failure);
    }
    const auto object = ObjectOf(reply.body);
    const auto info = object ? ReadChangelogInfo(*object) : std::nullopt;
    // size follows the same rules as a listed file's size; link and name must be strings, and
    // sha256 may be missing.
    const auto size = object
        ? Count(object->value(QStringLiteral("size")), std::numeric_limits<std::uint64_t>::max())
        : std::nullopt;
    if (!info || !size || !object->value(QStringLiteral("link")).isString()
        || !object->value(QStringLiteral("name")).isString()) {
        return Unreadable<ChangelogFullInfo>(reply);
    }
    ChangelogFullInfo full;
    full.major = info->major;
    full.minor = info->minor;
    full.modified = info->modified;
    full.link = object->value(QStringLiteral("link")).toString().toStdString();
    full.fileName = ListedName(object->value(QStringLiteral("name")).toString());
    full.sha256 = object->value(QStringLiteral("sha256")).toString().toLower().toStdString();
    full.size = *size;
    return RequestResult<ChangelogFullInfo>(API_SUCCESS, std::move(full));
}

RequestResult<ChangelogInfo> NetworkApiInterface::UploadChangelog(
    const std::string& showFolder, const std::string& fileName, std::uint16_t major, std::uint16_t minor)
{
    // The name is checked before any file is opened, so a refused name never touches the disk.
    if (!ShowFileName::IsAcceptable(fileName, "LOG")) {
        return RequestResult<ChangelogInfo>(API_BAD_REQUEST, "The changelog's file name is not acceptable.");
    }
    // The whole file is read into memory and sent as the request body.
    QFile file(QString::fromStdString((std::filesystem::path(showFolder) / fileName).string()));
    if (!file.open(QIODevice::ReadOnly)) {
        return RequestResult<ChangelogInfo>(API_BAD_REQUEST, "The changelog file could not be read.");
    }
    const QByteArray content = file.readAll();
    const QString path = ShowPath(http_->GetCredentials().showId, "/logs/") + VersionSegment(major, minor);
    // The version travels in the path, and the file name in a percent-encoded header.
    const HttpClient::Reply reply = http_->Post(path, content,
        { { QByteArrayLiteral("X-Mivo-File-Name"),
            QUrl::toPercentEncoding(QString::fromStdString(fileName)) } });
    if (auto failure = Failure(reply)) {
        return FromFailure<ChangelogInfo>(*failure);
    }
    const auto object = ObjectOf(reply.body);
    // Success needs an answer that gives back major, minor and modified as valid counts.
    const auto info = object ? ReadChangelogInfo(*object) : std::nullopt;
    if (!info) {
        return Unreadable<ChangelogInfo>(reply);
    }
    return RequestResult<ChangelogInfo>(API_SUCCESS, *info);
}

} // namespace mivo::networking
