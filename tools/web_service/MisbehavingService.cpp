/*
 * Serves a small part of HTTP/1.1 over bare QTcpSockets, so that answers can be bent in ways a
 * full HTTP server would not allow. MisbehavingService accepts connections and hands each to a
 * Connection, which owns its socket and deletes itself when the socket disconnects. A Connection
 * buffers input and answers complete requests in order. While a trickled or streamed body is still
 * going out, busy_ holds back later requests. Trickle or Stream then call Read again, so requests
 * that arrived in the meantime are answered in turn.
 */
#include "MisbehavingService.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Whole periods of the pattern, so every piece of a made-up body is the same.
constexpr qint64 kPatternPeriod = 251;
// 64256 bytes, a whole number of 251-byte periods, so each piece ends where the pattern starts
// over and pieces laid end to end continue it without a seam.
constexpr qint64 kStreamPiece = kPatternPeriod * 256;
// What the socket may hold unsent before more of a made-up body is made.
constexpr qint64 kStreamBacklog = 1024 * 1024;

// Always carries a Content-Length and a blank line after the head, which Send relies on to split
// head from body.
QByteArray Answer(int status, const char* reason, const QByteArray& body, const char* type)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray NotFound()
{
    return Answer(404, "Not Found", R"({"message": "No such resource."})", "application/json");
}

// One connection: reads requests one after the other and answers each as the
// modes say.
class Connection : public QObject {
public:
    // The socket becomes this object's child, so the deleteLater on disconnect frees both.
    Connection(QTcpSocket* socket, const QDir& root, const MisbehavingService::Modes& modes)
        : socket_(socket)
        , root_(root)
        , modes_(modes)
    {
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, [this] { Read(); });
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] { Stream(); });
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(&trickle_, &QTimer::timeout, this, [this] { Trickle(); });
    }

private:
    void Read()
    {
        input_ += socket_->readAll();
        // A request counts only once its head and its whole body are in input_. While busy_ is
        // set, later requests wait in input_ until Trickle or Stream call Read again.
        while (!busy_) {
            const qsizetype headEnd = input_.indexOf("\r\n\r\n");
            if (headEnd < 0) {
                return;
            }
            const QByteArray head = input_.left(headEnd);
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            const QByteArray method = requestLine.value(0);
            const QByteArray path = requestLine.value(1);
            std::printf("%s %s\n", method.constData(), path.constData());
            std::fflush(stdout);
            qint64 bodyLength = 0;
            for (const QByteArray& line : head.split('\n')) {
                const QByteArray trimmed = line.trimmed();
                if (trimmed.toLower().startsWith("content-length:")) {
                    // "content-length:" is 15 characters: "Content-Length: 12" leaves " 12",
                    // trimmed to 12. A missing or unreadable value gives 0.
                    bodyLength = trimmed.mid(15).trimmed().toLongLong();
                }
            }
            // E.g. a head ending at index 40 with a 12-byte body needs 56 bytes in input_; with
            // fewer, the next readyRead brings more.
            if (input_.size() < headEnd + 4 + bodyLength) {
                return;
            }
            // Removed before Respond, so a Read started again later begins at the next request.
            input_.remove(0, headEnd + 4 + bodyLength);
            Respond(method, path);
        }
    }

    void Respond(const QByteArray& method, const QByteArray& path)
    {
        QStringList segments;
        for (const QByteArray& raw : path.split('/')) {
            if (!raw.isEmpty()) {
                segments.append(QUrl::fromPercentEncoding(raw));
            }
        }
        // A decoded segment may hold a '/' from %2F; refusing that and a leading dot keeps the
        // path inside root_.
        const bool files = method == "GET" && segments.size() >= 3 && segments[0] == QLatin1String("shows")
            && segments[2] == QLatin1String("files") && !segments[1].contains(QLatin1Char('/'))
            && !segments[1].startsWith(QLatin1Char('.'));
        if (files && segments.size() == 3) {
            QFile list(root_.filePath(segments[1] + QStringLiteral("/files.json")));
            const QByteArray entries = list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray("[]");
            Send(Answer(200, "OK", "{\"files\": " + entries + "}", "application/json"));
            return;
        }
        // With streamBytes, every file download gets the made-up body, whatever the name and
        // whether the file exists.
        if (files && segments.size() == 4 && modes_.streamBytes) {
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
            // Without a length, the client finds the end only by the close.
            head += modes_.noLength ? QByteArray("Connection: close\r\n")
                                    : "Content-Length: " + QByteArray::number(*modes_.streamBytes) + "\r\n";
            streamLeft_ = *modes_.streamBytes;
            busy_ = true;
            socket_->write(head + "\r\n");
            Stream();
            return;
        }
        if (files && segments.size() == 4 && !segments[3].contains(QLatin1Char('/'))
            && !segments[3].startsWith(QLatin1Char('.'))) {
            QFile file(root_.filePath(segments[1] + QStringLiteral("/files/") + segments[3]));
            if (file.open(QIODevice::ReadOnly)) {
                Send(Answer(200, "OK", file.readAll(), "application/octet-stream"));
                return;
            }
        }
        Send(NotFound());
    }

    void Send(const QByteArray& answer)
    {
        if (!modes_.trickleMs) {
            socket_->write(answer);
            return;
        }
        // The head at once: only a body that trickles keeps a client waiting
        // that counts idle time alone.
        const qsizetype headEnd = answer.indexOf("\r\n\r\n") + 4;
        socket_->write(answer.left(headEnd));
        busy_ = true;
        pending_ = answer.mid(headEnd);
        trickle_.start(*modes_.trickleMs);
    }

    void Trickle()
    {
        // Runs once more after the last byte: that tick ends the trickle and answers any requests
        // that queued up.
        if (pending_.isEmpty()) {
            trickle_.stop();
            busy_ = false;
            Read();
            return;
        }
        socket_->write(pending_.left(1));
        pending_.remove(0, 1);
    }

    // More of a made-up body, as far as the connection takes it.
    void Stream()
    {
        // bytesWritten fires after every answer; returning here keeps it from calling Read when no
        // stream is going.
        if (streamLeft_ == 0) {
            return;
        }
        // Writes until 1 MiB waits unsent, so memory stays small for any size; the next
        // bytesWritten comes back for more. E.g. 100000 bytes go out as 64256, then 35744.
        while (streamLeft_ > 0 && socket_->bytesToWrite() < kStreamBacklog) {
            static const QByteArray piece = [] {
                QByteArray bytes(kStreamPiece, Qt::Uninitialized);
                for (qint64 i = 0; i < kStreamPiece; ++i) {
                    bytes[i] = static_cast<char>((i * 31 + 7) % kPatternPeriod);
                }
                return bytes;
            }();
            const qint64 size = static_cast<qint64>(std::min<std::uint64_t>(streamLeft_, kStreamPiece));
            socket_->write(piece.constData(), size);
            streamLeft_ -= static_cast<std::uint64_t>(size);
        }
        if (streamLeft_ == 0) {
            if (modes_.noLength) {
                // disconnectFromHost lets pending bytes go out before closing, and the close marks
                // the body's end.
                socket_->disconnectFromHost();
                return;
            }
            busy_ = false;
            Read();
        }
    }

    QTcpSocket* socket_;
    QDir root_;
    MisbehavingService::Modes modes_;
    QByteArray input_;
    bool busy_ = false;
    QByteArray pending_;
    QTimer trickle_;
    std::uint64_t streamLeft_ = 0;
};

} // namespace

MisbehavingService::MisbehavingService(const QString& root, const Modes& modes)
    : root_(root)
    , modes_(modes)
{
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
}

quint16 MisbehavingService::Listen(quint16 port)
{
    // serverPort gives the port actually bound, which is how a request for port 0 learns the free
    // port it got.
    return server_.listen(QHostAddress::LocalHost, port) ? server_.serverPort() : 0;
}

void MisbehavingService::Accept()
{
    // One newConnection signal may stand for several pending sockets, so all of them are taken.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        new Connection(socket, root_, modes_);
    }
}
