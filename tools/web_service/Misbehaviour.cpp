/*
 * Turns a --misbehave rule of the form MODE:METHOD:PATH into a Misbehaviour, tells whether a
 * request falls under it, and answers such a request wrongly. Parse runs once per rule and Matches
 * once per incoming request. Act then takes over the responder of a matching request. Responders
 * that must outlive Act go into held.
 */
#include "Misbehaviour.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

constexpr int kDripIntervalMs = 1000;

std::optional<Misbehaviour::Mode> ModeOf(const QString& name)
{
    if (name == QLatin1String("stall")) {
        return Misbehaviour::Mode::Stall;
    }
    if (name == QLatin1String("drip")) {
        return Misbehaviour::Mode::Drip;
    }
    if (name == QLatin1String("error")) {
        return Misbehaviour::Mode::Error;
    }
    if (name == QLatin1String("close")) {
        return Misbehaviour::Mode::Close;
    }
    if (name == QLatin1String("elsewhere")) {
        return Misbehaviour::Mode::Elsewhere;
    }
    if (name == QLatin1String("climb")) {
        return Misbehaviour::Mode::Climb;
    }
    return std::nullopt;
}

} // namespace

std::optional<Misbehaviour> Misbehaviour::Parse(const QString& text)
{
    // Exactly three parts, so a path cannot hold ':'. E.g. "late=8:POST:/shows/lantern/logs/"
    // gives "late=8", "POST" and the path.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3 || !parts[2].startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    Misbehaviour rule;
    if (parts[0].startsWith(QLatin1String("late="))) {
        bool number = false;
        // Fractions are allowed: late=0.25 gives 250 ms. The cast truncates, so 0.0004 gives 0.
        const double seconds = parts[0].mid(5).toDouble(&number);
        if (!number || seconds < 0 || seconds > 3600) {
            return std::nullopt;
        }
        rule.mode = Mode::Late;
        rule.lateMs = static_cast<int>(seconds * 1000);
    } else {
        const auto mode = ModeOf(parts[0]);
        if (!mode) {
            return std::nullopt;
        }
        rule.mode = *mode;
    }
    if (parts[1] == QLatin1String("GET")) {
        rule.method = QHttpServerRequest::Method::Get;
    } else if (parts[1] == QLatin1String("POST")) {
        rule.method = QHttpServerRequest::Method::Post;
    } else {
        return std::nullopt;
    }
    rule.pathPrefix = parts[2];
    return rule;
}

bool Misbehaviour::Matches(const QHttpServerRequest& request) const
{
    // Compared with the percent-encoded path, so a prefix has to be written encoded to match names
    // with such characters.
    return request.method() == method && request.url().path(QUrl::FullyEncoded).startsWith(pathPrefix);
}

void Misbehaviour::Act(
    std::unique_ptr<QHttpServerResponder> responder, const std::function<QJsonObject()>& answer)
{
    std::printf("misbehaving\n");
    std::fflush(stdout);
    // Shared, so that held and Drip's timer both reach the responder.
    auto kept = std::shared_ptr<QHttpServerResponder>(std::move(responder));
    switch (mode) {
    // Nothing is written and the responder is held, so the connection stays open with no answer.
    // Late arrives here only with a 0 ms delay, because Handle handles longer ones itself.
    case Mode::Stall:
    case Mode::Late:
        break;
    case Mode::Error:
        kept->write(
            QJsonDocument(QJsonObject { { QStringLiteral("message"), QLatin1String(kErrorMessage) } }),
            QHttpServerResponder::StatusCode::InternalServerError);
        // Not held: the responder has nothing more to do once the 500 is written.
        return;
    case Mode::Close:
        kept->socket()->disconnectFromHost();
        break;
    case Mode::Elsewhere:
    case Mode::Climb: {
        QJsonObject record = answer();
        record.insert(QStringLiteral("link"),
            mode == Mode::Elsewhere ? QStringLiteral("http://elsewhere.invalid/logs/content")
                                    : QStringLiteral("../../logs/content"));
        kept->write(QJsonDocument(record));
        return;
    }
    case Mode::Drip: {
        const QByteArray body = QJsonDocument(answer()).toJson();
        kept->writeStatusLine(QHttpServerResponder::StatusCode::Ok);
        kept->writeHeader("Content-Type", "application/json");
        // The full length goes first, so the client keeps waiting for every byte instead of seeing
        // an end.
        kept->writeHeader("Content-Length", QByteArray::number(body.size()));
        // Goes with the connection: nothing is written once the client has gone.
        auto* timer = new QTimer(kept->socket());
        timer->setInterval(kDripIntervalMs);
        QHttpServerResponder* writer = kept.get();
        QObject::connect(
            timer, &QTimer::timeout, timer, [timer, writer, body, sent = qsizetype(0)]() mutable {
                if (sent < body.size()) {
                    writer->writeBody(body.constData() + sent, 1);
                    ++sent;
                }
                if (sent >= body.size()) {
                    timer->stop();
                }
            });
        timer->start();
        break;
    }
    }
    // Reached only by Stall, Late, Close and Drip.
    held.push_back(std::move(kept));
}
