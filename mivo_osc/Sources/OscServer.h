#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

#include <memory>

namespace mivo::osc {

class OscProcInterface;
class OscProcessor;
class QUdpSocketWrapper;

// Listens for OSC commands on one UDP port from the end of its constructor to
// its destructor; each datagram is parsed and handed to the command processor,
// which calls the handler. To change the port or stop listening, destroy the
// server (and construct a new one).
//
// Lives on the thread that created it (the GUI thread); the handler is called
// there, synchronously. Datagrams come in batches (QUdpSocketWrapper); in a
// batch, a song load followed straight by another is passed over, since the
// later one replaces it: a flood of song loads costs one load a batch. A handler that wants the server gone
// uses deleteLater(): the server must outlive the call that is handling a datagram.
class OscServer : public QObject {
    Q_OBJECT
public:
    // Binds `address` (all addresses, IPv4 and IPv6, by default) on `port`. Throws
    // std::runtime_error "Unable to bind to OSC server port <port>: <reason>" when
    // the port is outside 1-65535, the address is not an IP address or the bind
    // fails; the handler is destroyed then.
    OscServer(int port, std::unique_ptr<OscProcInterface> handler,
        const QHostAddress& address = QHostAddress(QHostAddress::Any));
    ~OscServer() override;

    // The bound port.
    quint16 GetPort() const { return port_; }
    OscProcInterface* GetHandler() const;

public slots:
    void onDatagramReceived(QByteArray datagram);
    void onDatagramsReceived(QList<QByteArray> datagrams);

private:
    std::unique_ptr<OscProcessor> processor_;
    std::unique_ptr<QUdpSocketWrapper> wrapper_;
    quint16 port_ = 0;
};

} // namespace mivo::osc
