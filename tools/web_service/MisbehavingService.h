#pragma once

#include <QByteArray>
#include <QDir>
#include <QTcpServer>

#include <cstdint>
#include <optional>

// A web service that misbehaves the ways a real one may, for the tests of the
// client's bounds. It speaks just enough HTTP/1.1 (one request after another
// on a connection) to serve
//
//   GET shows/<id>/files          {"files": <root>/<id>/files.json as it is}
//                                 (not parsed, so it may hold any JSON text)
//   GET shows/<id>/files/<name>   <root>/<id>/files/<name>, or a made-up body
//
// and misbehaves as told (a service that never answers, or hangs up on an
// upload, is the test web service's --misbehave stall or close):
//
//   trickleMs     writes every answer's body one byte at a time, this many ms
//                 apart (its head at once)
//   streamBytes   answers each file download with this many bytes, made as
//                 the connection takes them (any size, in little memory)
//   noLength      sends file downloads without a length: the body ends when
//                 the connection closes
//
// Each request's method and path is written to standard output as it comes in.
class MisbehavingService {
public:
    struct Modes {
        std::optional<int> trickleMs;
        std::optional<std::uint64_t> streamBytes;
        bool noLength = false;
    };

    MisbehavingService(const QString& root, const Modes& modes);

    // Listens on 127.0.0.1; 0 picks a free port. Returns the port, 0 on failure.
    quint16 Listen(quint16 port);

private:
    void Accept();

    QDir root_;
    Modes modes_;
    QTcpServer server_;
};
