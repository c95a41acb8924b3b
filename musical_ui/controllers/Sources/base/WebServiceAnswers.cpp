/*
 * Turns results of web-service requests into sentences for the windows, and checks the links the
 * service gives for files. FailureText first handles the codes where no answer came or none could
 * be read. For every other code it builds "The web service answered with", then a kind from
 * AnswerKind, the HTTP status when it is nonzero, and the service's own message made one line and
 * closed as a sentence. LinkProblem resolves a link against the service address and returns why it
 * is refused, or an empty string.
 */
#include "WebServiceAnswers.h"

#include <mivo_networking_http/networking/NetworkApiInterface.h>
#include <mivo_networking_http/networking/ServiceText.h>

#include <QString>
#include <QStringList>
#include <QUrl>

namespace mivo::qt {

namespace {

using mivo::networking::NetworkApiInterface;

QString OneLine(const std::string& text)
{
    return QString::fromStdString(mivo::networking::PlainLine(text));
}

std::string AnswerKind(int code)
{
    switch (code) {
    case NetworkApiInterface::API_BAD_REQUEST:
        return "a refusal of the request";
    case NetworkApiInterface::API_UNAUTHORIZED:
        return "a refusal of the show's credentials";
    case NetworkApiInterface::API_NOT_FOUND:
        return "\"not found\"";
    default:
        return "a server error";
    }
}

// Closes text as a sentence: "Timeout" becomes "Timeout.", while "Done!" and "Wait…" stay as they
// are, and empty text stays empty.
std::string Sentence(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('.')) || trimmed.endsWith(QLatin1Char('?'))
        || trimmed.endsWith(QLatin1Char('!')) || trimmed.endsWith(QChar(u'…'))) {
        return trimmed.toStdString();
    }
    return (trimmed + QLatin1Char('.')).toStdString();
}

} // namespace

std::string WebServiceAnswers::FailureText(const mivo::networking::RequestResultBase& result)
{
    const QString message = OneLine(result.GetDisplayMessage());
    switch (result.GetResultCode()) {
    case NetworkApiInterface::API_NO_SERVICE:
        return message.isEmpty() ? "No web-service address is set for this show." : Sentence(message);
    case NetworkApiInterface::API_CANCELLED:
        return "The request to the web service was stopped.";
    case NetworkApiInterface::API_BAD_ANSWER:
        return message.isEmpty() ? "The web service sent an answer this program cannot read."
                                 : Sentence(message);
    case NetworkApiInterface::API_NETWORK_ERROR:
        // Refused, unreachable or silent: without the client's words, what is
        // known is only that nothing came.
        return message.isEmpty() ? "No answer came from the web service." : Sentence(message);
    default:
        break;
    }
    // Example: API_UNAUTHORIZED with status 401 and message "bad key" gives "The web service
    // answered with a refusal of the show's credentials (HTTP 401): bad key."; a status of 0
    // leaves the HTTP part out.
    std::string kind = AnswerKind(result.GetResultCode());
    if (result.GetHttpStatus() != 0) {
        kind += " (HTTP " + std::to_string(result.GetHttpStatus()) + ")";
    }
    if (message.isEmpty()) {
        return "The web service answered with " + kind + ".";
    }
    return "The web service answered with " + kind + ": " + Sentence(message);
}

bool WebServiceAnswers::Unreached(const mivo::networking::RequestResultBase& result)
{
    // True only for a network error that never reached the service, so a service that took the
    // request and then went silent does not count.
    return result.GetResultCode() == NetworkApiInterface::API_NETWORK_ERROR && !result.ReachedService();
}

bool WebServiceAnswers::Answered(const mivo::networking::RequestResultBase& result)
{
    return result.GetHttpStatus() != 0;
}

std::string WebServiceAnswers::KeptVersion(const cmn::MIVOVersion& version, const std::string& localFile)
{
    return "this computer's version " + version.GetAsString() + " (\"" + OneLine(localFile).toStdString()
        + "\") holds other edits and is kept";
}

std::string WebServiceAnswers::LinkProblem(const std::string& base, const std::string& link)
{
    // The base path gets a trailing slash, so "/api" becomes "/api/". Resolving then keeps the
    // last segment ("files/a" gives "/api/files/a", not "/files/a"), and the prefix test below
    // cannot let "/apiother" pass.
    QUrl service(QString::fromStdString(base), QUrl::StrictMode);
    if (!service.path().endsWith(QLatin1Char('/'))) {
        service.setPath(service.path() + QLatin1Char('/'));
    }
    const QUrl given(QString::fromStdString(link), QUrl::StrictMode);
    if (link.empty() || !given.isValid() || !service.isValid()) {
        return "is not a valid link";
    }
    const QUrl target = service.resolved(given);
    if (target.scheme() != service.scheme() || target.host() != service.host()
        || target.port() != service.port() || !target.userInfo().isEmpty()) {
        return "leads to another host";
    }
    // Decoded, so "%2e%2e" climbs as ".." does; a backslash separates as a
    // slash does on some servers.
    QString path = given.path(QUrl::FullyDecoded);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // This check runs on the given link, not on the target: resolving removes dot segments, so
    // "../" would no longer show in the target.
    for (const QString& segment : path.split(QLatin1Char('/'))) {
        if (segment == QLatin1String("..")) {
            return "holds \"../\"";
        }
    }
    // Example: base "/api/" and link "files/a.mivo" give "/api/files/a.mivo", which passes; an
    // absolute "/other/x" fails here.
    if (!target.path().startsWith(service.path())) {
        return "leads outside the web service's address";
    }
    return {};
}

} // namespace mivo::qt
