/*
 * Implements the test web service on QHttpServer. Every request goes through Handle, which prints
 * it and checks the bearer token. Handle then hands the request to the first matching
 * Misbehaviour, or routes it. Route maps the decoded path segments onto the show folders under
 * root_, answering JSON through Answer and file bytes through SendFile. The responder is wrapped
 * in a unique_ptr so it can outlive the request's handling: a misbehaviour, a delayed answer's
 * timer or stalled_ may take it. answerDelayMs_ is set by Handle just before Route and read by
 * Answer during Route, so it applies only to the request being routed.
 */
#include "TestWebService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

using Status = QHttpServerResponder::StatusCode;

// Refuses an empty name, one starting with a dot (so "." and ".."), and any with '/', '\' or NUL,
// so a name taken from a path stays a single entry inside its folder.
bool IsBareName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// Decided by suffix alone; anything not listed counts as ART.
QString KindOf(const QString& name)
{
    if (name.endsWith(QLatin1String(".logdata"))) {
        return QStringLiteral("LOG");
    }
    if (name.endsWith(QLatin1String(".mid"))) {
        return QStringLiteral("SONG");
    }
    if (name.endsWith(QLatin1String(".score"))) {
        return QStringLiteral("SCORE");
    }
    if (name.endsWith(QLatin1String(".key"))) {
        return QStringLiteral("KEY");
    }
    if (name.endsWith(QLatin1String(".json"))) {
        return QStringLiteral("SHOW");
    }
    return QStringLiteral("ART");
}

// "<any>-<major>.<minor>.logdata" -> "major.minor"
QString VersionOfLogName(const QString& name)
{
    // toUInt drops leading zeros: "lantern-01.10.logdata" gives "1.10". A name without this ending
    // gives an empty string.
    static const QRegularExpression pattern(QStringLiteral("-(\\d+)\\.(\\d+)\\.logdata$"));
    const auto match = pattern.match(name);
    if (!match.hasMatch()) {
        return {};
    }
    return QString::number(match.captured(1).toUInt()) + QLatin1Char('.')
        + QString::number(match.captured(2).toUInt());
}

// Reads the file through the hash in chunks. An unreadable file gives an empty string.
QByteArray Sha256Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

void WriteJson(QHttpServerResponder& responder, const QJsonObject& object, Status status)
{
    responder.write(QJsonDocument(object), status);
}

QJsonObject Message(const QString& message)
{
    return QJsonObject { { QStringLiteral("message"), message } };
}

void WriteMessage(QHttpServerResponder& responder, const QString& message, Status status)
{
    WriteJson(responder, Message(message), status);
}

// Missing or non-numeric parts read as 0, so "" gives (0, 0). The pairs compare major first, then
// minor.
std::pair<int, int> VersionNumbers(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    return { parts.value(0).toInt(), parts.value(1).toInt() };
}

} // namespace

TestWebService::TestWebService(
    const QString& root, std::optional<QByteArray> token, std::optional<qint64> stallAfter)
    : root_(root)
    , token_(std::move(token))
    , stallAfter_(stallAfter)
{
    // Every request this route takes goes to Handle, which does its own dispatch on the segments;
    // the URL argument is unused.
    server_.route(QStringLiteral("/<arg>"),
        [this](const QUrl&, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            Handle(request, std::move(responder));
        });
}

TestWebService::~TestWebService() = default;

void TestWebService::AddMisbehaviour(Misbehaviour misbehaviour)
{
    misbehaviours_.push_back(std::move(misbehaviour));
}

quint16 TestWebService::Listen(quint16 port)
{
    const int bound = server_.listen(QHostAddress::LocalHost, port);
    // QHttpServer::listen gives the bound port, or 0 when binding fails.
    return bound > 0 ? static_cast<quint16>(bound) : 0;
}

void TestWebService::Handle(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    // On the heap, so a misbehaviour, a delayed answer or a stall can keep it after Handle
    // returns. If none takes it, it is destroyed when Handle ends.
    auto holder = std::make_unique<QHttpServerResponder>(std::move(responder));
    QStringList segments;
    // Each segment is decoded on its own, so an encoded '/' stays inside its segment, where
    // IsBareName refuses it.
    for (const QString& raw :
        request.url().path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        segments.append(QUrl::fromPercentEncoding(raw.toUtf8()));
    }
    const char* method = request.method() == QHttpServerRequest::Method::Post ? "POST" : "GET";
    std::printf("%s %s\n", method, request.url().path(QUrl::FullyEncoded).toUtf8().constData());
    std::fflush(stdout);

    // Checked before any misbehaviour, so a request without the token always gets 401.
    if (token_ && request.value("Authorization") != "Bearer " + *token_) {
        WriteMessage(*holder, QStringLiteral("The show's token was not accepted."), Status::Unauthorized);
        return;
    }
    answerDelayMs_ = 0;
    // The first matching rule, in the order added, wins. A late rule only sets the delay and then
    // lets the request be routed as usual, so an upload is stored at once and only its answer
    // waits.
    for (Misbehaviour& misbehaviour : misbehaviours_) {
        if (!misbehaviour.Matches(request)) {
            continue;
        }
        if (misbehaviour.LateMs() > 0) {
            std::printf("misbehaving\n");
            std::fflush(stdout);
            answerDelayMs_ = misbehaviour.LateMs();
            break;
        }
        // The lambda holds segments by reference, so Act has to call it before Handle returns,
        // which drip and the link modes do.
        misbehaviour.Act(std::move(holder), [this, &segments] { return JsonAnswer(segments); });
        return;
    }
    Route(request, segments, *holder, holder);
    // Cleared so the delay does not carry over to the next request.
    answerDelayMs_ = 0;
}

void TestWebService::Answer(
    std::unique_ptr<QHttpServerResponder>& keep, const QJsonObject& object, Status status)
{
    if (answerDelayMs_ <= 0) {
        WriteJson(*keep, object, status);
        return;
    }
    // The timer goes with the connection: nothing is written once the client
    // has hung up.
    std::shared_ptr<QHttpServerResponder> held(std::move(keep));
    // Parented to the socket, so if the client leaves first, the timer and its responder go with
    // the socket.
    auto* timer = new QTimer(held->socket());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, held, object, status] {
        WriteJson(*held, object, status);
        timer->deleteLater();
    });
    timer->start(answerDelayMs_);
}

void TestWebService::Route(const QHttpServerRequest& request, const QStringList& segments,
    QHttpServerResponder& responder, std::unique_ptr<QHttpServerResponder>& keep)
{
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    if (segments.size() < 3 || segments[0] != QLatin1String("shows") || !IsBareName(segments[1])) {
        Answer(keep, Message(QStringLiteral("No such resource.")), Status::NotFound);
        return;
    }
    const QDir show(root_.filePath(segments[1]));
    if (!show.exists()) {
        Answer(keep, Message(QStringLiteral("No such show.")), Status::NotFound);
        return;
    }
    const QString& what = segments[2];
    // A POST to files falls through to the final 404.
    if (what == QLatin1String("files") && !post) {
        if (segments.size() == 3) {
            Answer(keep, FileList(show), Status::Ok);
            return;
        }
        if (segments.size() == 4 && IsBareName(segments[3])) {
            SendFile(show.filePath(QStringLiteral("files/") + segments[3]), responder, keep);
            return;
        }
    }
    if (what == QLatin1String("logs")) {
        const QDir logs(show.filePath(QStringLiteral("logs")));
        if (segments.size() == 3 && !post) {
            Answer(keep, LogList(show), Status::Ok);
            return;
        }
        // Compared as number pairs, so 1.10 beats 1.9, which comparing the text would get wrong.
        // Files whose names give no version are skipped.
        if (segments.size() == 4 && !post && segments[3] == QLatin1String("latest")) {
            std::optional<QFileInfo> best;
            for (const QFileInfo& file : logs.entryInfoList({ QStringLiteral("*.logdata") }, QDir::Files)) {
                const QString version = VersionOfLogName(file.fileName());
                if (!version.isEmpty()
                    && (!best
                        || VersionNumbers(version) > VersionNumbers(VersionOfLogName(best->fileName())))) {
                    best = file;
                }
            }
            if (!best) {
                Answer(keep, Message(QStringLiteral("The show has no changelog yet.")), Status::NotFound);
                return;
            }
            Answer(keep, LogEntry(*best), Status::Ok);
            return;
        }
        if (segments.size() == 4 && post) {
            // The name arrives percent-encoded in a header, and its version must equal the path's.
            // A POST to logs/1.2 may carry "lantern-1.2.logdata" or "lantern-01.02.logdata", but
            // not "lantern-1.3.logdata".
            const QString name = QUrl::fromPercentEncoding(request.value("X-Mivo-File-Name"));
            const QString version = VersionOfLogName(name);
            if (!IsBareName(name) || version.isEmpty() || version != segments[3]) {
                Answer(keep, Message(QStringLiteral("The changelog's name or version is wrong.")),
                    Status::BadRequest);
                return;
            }
            // A version already stored under any file name is refused, so one version never has
            // two files.
            if (FindLog(show, version)) {
                Answer(keep, Message(QStringLiteral("That version is already shared.")), Status::BadRequest);
                return;
            }
            // Creates the logs folder on a show's first upload.
            logs.mkpath(QStringLiteral("."));
            // QSaveFile writes to a temporary file and renames it only on commit, so a failed
            // write leaves no partial changelog.
            QSaveFile file(logs.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(request.body()) != request.body().size()
                || !file.commit()) {
                Answer(keep, Message(QStringLiteral("The changelog could not be stored.")),
                    Status::InternalServerError);
                return;
            }
            Answer(keep, LogEntry(QFileInfo(logs.filePath(name))), Status::Created);
            return;
        }
        // "latest" was taken above; any other fourth segment is read as a version.
        if (segments.size() >= 4 && !post) {
            const auto log = FindLog(show, segments[3]);
            if (!log) {
                Answer(keep, Message(QStringLiteral("No such changelog version.")), Status::NotFound);
                return;
            }
            if (segments.size() == 5 && segments[4] == QLatin1String("content")) {
                SendFile(log->filePath(), responder, keep);
                return;
            }
            if (segments.size() == 4) {
                Answer(keep, LinkEntry(*log, segments[1], segments[3]), Status::Ok);
                return;
            }
        }
    }
    Answer(keep, Message(QStringLiteral("No such resource.")), Status::NotFound);
}

QJsonObject TestWebService::FileList(const QDir& show) const
{
    const QDir files(show.filePath(QStringLiteral("files")));
    QJsonArray entries;
    QFile overrideFile(show.filePath(QStringLiteral("files.json")));
    if (overrideFile.open(QIODevice::ReadOnly)) {
        // Text that is not a JSON array gives no entries. Fields the override sets are kept even
        // when they are wrong; only missing ones are filled in from the file.
        for (const QJsonValue& value : QJsonDocument::fromJson(overrideFile.readAll()).array()) {
            QJsonObject entry = value.toObject();
            const QString name = entry.value(QStringLiteral("name")).toString();
            const QFileInfo file(files.filePath(name));
            if (!entry.contains(QStringLiteral("kind"))) {
                entry.insert(QStringLiteral("kind"), KindOf(name));
            }
            if (!entry.contains(QStringLiteral("version"))) {
                entry.insert(QStringLiteral("version"), QStringLiteral("1.0"));
            }
            if (!entry.contains(QStringLiteral("size"))) {
                // A file that is absent gets size 0 and no sum.
                entry.insert(QStringLiteral("size"), file.exists() ? static_cast<double>(file.size()) : 0.0);
            }
            // IsBareName keeps a listed name like "../x" from hashing a file outside the files
            // folder.
            if (!entry.contains(QStringLiteral("sha256")) && file.exists() && IsBareName(name)) {
                entry.insert(QStringLiteral("sha256"), QString::fromLatin1(Sha256Hex(file.filePath())));
            }
            entries.append(entry);
        }
    } else {
        // Sorted by name. A LOG whose name gives no version gets an empty version; every other
        // kind gets "1.0". Sizes are doubles, JSON's number type.
        for (const QFileInfo& file : files.entryInfoList(QDir::Files, QDir::Name)) {
            const QString kind = KindOf(file.fileName());
            const QString version
                = kind == QLatin1String("LOG") ? VersionOfLogName(file.fileName()) : QStringLiteral("1.0");
            entries.append(QJsonObject {
                { QStringLiteral("name"), file.fileName() },
                { QStringLiteral("kind"), kind },
                { QStringLiteral("version"), version },
                { QStringLiteral("size"), static_cast<double>(file.size()) },
                { QStringLiteral("sha256"), QString::fromLatin1(Sha256Hex(file.filePath())) },
            });
        }
    }
    return QJsonObject { { QStringLiteral("files"), entries } };
}

QJsonObject TestWebService::LogList(const QDir& show) const
{
    const QDir logs(show.filePath(QStringLiteral("logs")));
    QJsonArray list;
    for (const QFileInfo& file : logs.entryInfoList({ QStringLiteral("*.logdata") }, QDir::Files)) {
        if (!VersionOfLogName(file.fileName()).isEmpty()) {
            list.append(LogEntry(file));
        }
    }
    return QJsonObject { { QStringLiteral("logs"), list } };
}

QJsonObject TestWebService::LinkEntry(
    const QFileInfo& log, const QString& showId, const QString& version) const
{
    QJsonObject entry = LogEntry(log);
    entry.insert(QStringLiteral("name"), log.fileName());
    // The link is relative. The show id is percent-encoded, while the version goes in as it came
    // from the path.
    entry.insert(QStringLiteral("link"),
        QStringLiteral("shows/%1/logs/%2/content")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(showId)), version));
    entry.insert(QStringLiteral("size"), static_cast<double>(log.size()));
    entry.insert(QStringLiteral("sha256"), QString::fromLatin1(Sha256Hex(log.filePath())));
    return entry;
}

QJsonObject TestWebService::JsonAnswer(const QStringList& segments) const
{
    // Mirrors Route's JSON answers for the misbehaviours that need them, without checking that the
    // show exists. E.g. logs/latest looks for a log versioned "latest", finds none, and gives an
    // empty object.
    if (segments.size() < 3 || segments[0] != QLatin1String("shows") || !IsBareName(segments[1])) {
        return {};
    }
    const QDir show(root_.filePath(segments[1]));
    if (segments.size() == 3 && segments[2] == QLatin1String("files")) {
        return FileList(show);
    }
    if (segments.size() == 3 && segments[2] == QLatin1String("logs")) {
        return LogList(show);
    }
    if (segments.size() == 4 && segments[2] == QLatin1String("logs")) {
        if (const auto log = FindLog(show, segments[3])) {
            return LinkEntry(*log, segments[1], segments[3]);
        }
    }
    return {};
}

QJsonObject TestWebService::LogEntry(const QFileInfo& file) const
{
    // A name without a version gives major and minor 0.
    const auto [major, minor] = VersionNumbers(VersionOfLogName(file.fileName()));
    return QJsonObject {
        { QStringLiteral("major"), major },
        { QStringLiteral("minor"), minor },
        { QStringLiteral("modified"), static_cast<double>(file.lastModified().toSecsSinceEpoch()) },
    };
}

std::optional<QFileInfo> TestWebService::FindLog(const QDir& show, const QString& version) const
{
    const QDir logs(show.filePath(QStringLiteral("logs")));
    for (const QFileInfo& file : logs.entryInfoList({ QStringLiteral("*.logdata") }, QDir::Files)) {
        // The first file in the listing whose parsed version matches is returned, so "1.2" also
        // finds "x-01.02.logdata".
        if (VersionOfLogName(file.fileName()) == version) {
            return file;
        }
    }
    return std::nullopt;
}

void TestWebService::SendFile(
    const QString& path, QHttpServerResponder& responder, std::unique_ptr<QHttpServerResponder>& keep)
{
    QFile file(path);
    // Written directly rather than through Answer, so a late delay holds back neither file
    // downloads nor this 404.
    if (!file.open(QIODevice::ReadOnly)) {
        WriteMessage(responder, QStringLiteral("No such file."), Status::NotFound);
        return;
    }
    const QByteArray content = file.readAll();
    if (!stallAfter_) {
        responder.write(content, "application/octet-stream", Status::Ok);
        return;
    }
    responder.writeStatusLine(Status::Ok);
    responder.writeHeader("Content-Type", "application/octet-stream");
    // The full length is announced though only part of the body follows, so the client waits for
    // bytes that never come.
    responder.writeHeader("Content-Length", QByteArray::number(content.size()));
    // stalled_ now owns the responder that responder refers to, keeping it and its connection
    // open.
    stalled_.push_back(std::move(keep));
    // Written from the event loop rather than from inside the request's
    // handling, where the socket does not get to send the last piece.
    QHttpServerResponder* held = stalled_.back().get();
    // A stall at least as large as the file sends all of it, and the answer is then complete.
    const QByteArray part = content.left(*stallAfter_);
    QTimer::singleShot(10, [held, part] { held->writeBody(part); });
}
