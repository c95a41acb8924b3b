#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

#include <memory>

class QUdpSocket;

namespace mivo::osc {

// Receives datagrams on a bound UDP socket and hands them on in arrival order,
// at most kMaxDatagramsPerTurn at a time (discarded ones count): between two
// batches the thread's event loop gets its turn, so a flood of datagrams cannot
// hold the thread. What waits
// meanwhile is bounded by the socket's receive buffer (the system drops what
// does not fit). Datagrams larger than kMaxOscDatagramSize are dropped unread.
//
// Lives on the thread that created it and is driven by its event loop.
class QUdpSocketWrapper : public QObject {
    Q_OBJECT
public:
    QUdpSocketWrapper();
    ~QUdpSocketWrapper() override;

    // QUdpSocket::bind with the platform's default bind mode.
    bool Bind(const QHostAddress& address, quint16 port);
    QUdpSocket& GetSocket() const { return *socket_; }

    static constexpr int kMaxDatagramsPerTurn = 64;

signals:
    void datagramsReceived(QList<QByteArray> datagrams);

public slots:
    void onReadyRead();

private:
    std::unique_ptr<QUdpSocket> socket_;
};

} // namespace mivo::osc
