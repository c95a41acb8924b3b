#pragma once

#include <QByteArray>
#include <QDir>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "Misbehaviour.h"

#include <memory>
#include <optional>
#include <vector>

// Serves a folder of shows in the web service's protocol (docs/web-service.md):
//
//   <root>/<showId>/files/<name>      the show's files
//   <root>/<showId>/files.json        optional: the file list to give instead of
//                                     the folder's, entries completed from the
//                                     files (to serve wrong sizes, sums, names)
//   <root>/<showId>/logs/*.logdata    the changelog versions; uploads land here
//
// With a token set every request must carry it as a bearer token. With a stall
// set, file downloads send that many bytes of the body and then hold the
// connection open without finishing. Each request is written to standard output
// as method, path and status; headers never are.
class TestWebService {
public:
    TestWebService(const QString& root, std::optional<QByteArray> token, std::optional<qint64> stallAfter);
    ~TestWebService();

    // Listens on 127.0.0.1; 0 picks a free port. Returns the port, 0 on failure.
    quint16 Listen(quint16 port);
    // Requests it matches get that misbehaviour in place of their answer.
    void AddMisbehaviour(Misbehaviour misbehaviour);

private:
    void Handle(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void Route(const QHttpServerRequest& request, const QStringList& segments,
        QHttpServerResponder& responder, std::unique_ptr<QHttpServerResponder>& keep);
    // Writes a JSON answer, at once or, for a late request, once its delay has
    // passed (unless the client has gone by then).
    void Answer(std::unique_ptr<QHttpServerResponder>& keep, const QJsonObject& object,
        QHttpServerResponder::StatusCode status);

    QJsonObject FileList(const QDir& show) const;
    QJsonObject LogList(const QDir& show) const;
    // A changelog version with the link to its content.
    QJsonObject LinkEntry(const QFileInfo& log, const QString& showId, const QString& version) const;
    // What a GET of these segments answers when it answers JSON (a show's file
    // list, log list or a log's link); an empty object otherwise.
    QJsonObject JsonAnswer(const QStringList& segments) const;
    QJsonObject LogEntry(const QFileInfo& file) const;
    std::optional<QFileInfo> FindLog(const QDir& show, const QString& version) const;
    void SendFile(
        const QString& path, QHttpServerResponder& responder, std::unique_ptr<QHttpServerResponder>& keep);

    QDir root_;
    std::optional<QByteArray> token_;
    std::optional<qint64> stallAfter_;
    QHttpServer server_;
    // Held open on purpose while stalling.
    std::vector<std::unique_ptr<QHttpServerResponder>> stalled_;
    std::vector<Misbehaviour> misbehaviours_;
    // The delay of the request being routed ("late"); 0 to answer at once.
    int answerDelayMs_ = 0;
};
