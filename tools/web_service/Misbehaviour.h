#pragma once

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A way the test web service misbehaves on the requests it is given for, so
// that tests meet a service that stalls, dribbles, fails or hangs up:
//
//   --misbehave MODE:METHOD:PATH      PATH: a prefix of the request's path
//
//   stall    accepts the request and never answers (the connection stays open)
//   drip     answers what the service would, one byte a second
//   error    answers HTTP 500 with {"message": "The service is having a bad day."}
//   close    closes the connection without an answer (the request has arrived)
//   elsewhere  answers a log's link record with a link to another host
//   climb    answers a log's link record with a link that climbs with "../"
//   late=S   does what the request asks at once (an upload is stored) and
//            answers S seconds later (S may have a fraction)
//
// e.g. "stall:GET:/shows/lantern/logs", "close:POST:/shows/lantern/logs/",
// "late=8:POST:/shows/lantern/logs/".
class Misbehaviour {
public:
    enum class Mode { Stall, Drip, Error, Close, Elsewhere, Climb, Late };

    static constexpr const char* kErrorMessage = "The service is having a bad day.";

    // Nothing when the text is not of the form above.
    static std::optional<Misbehaviour> Parse(const QString& text);

    bool Matches(const QHttpServerRequest& request) const;
    // For "late": how long the answer waits, in milliseconds; 0 for the modes
    // that answer in place of the service (Act).
    int LateMs() const { return mode == Mode::Late ? lateMs : 0; }
    // Misbehaves in answer to the request. `answer` gives the JSON the service
    // would have sent (drip and the links). A responder that must stay open is
    // kept.
    void Act(std::unique_ptr<QHttpServerResponder> responder, const std::function<QJsonObject()>& answer);

private:
    Mode mode = Mode::Stall;
    QHttpServerRequest::Method method = QHttpServerRequest::Method::Get;
    QString pathPrefix;
    int lateMs = 0;
    // Held open on purpose (stall, drip) or until the socket has gone (close).
    std::vector<std::shared_ptr<QHttpServerResponder>> held;
};
