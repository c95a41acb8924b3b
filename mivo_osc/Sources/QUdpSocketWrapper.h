#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include <memory>

class QUdpSocket;

namespace mivo::osc {

// Receives datagrams on a bound UDP socket and hands each one on, in arrival
// order. Datagrams larger than kMaxOscDatagramSize are dropped unread.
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

signals:
    void datagramReceived(QByteArray datagram);

public slots:
    void onReadyRead();

private:
    std::unique_ptr<QUdpSocket> socket_;
};

} // namespace mivo::osc
