#include "QUdpSocketWrapper.h"

#include "OscLimits.h"

#include <QPointer>
#include <QUdpSocket>

#include <iostream>

namespace mivo::osc {

QUdpSocketWrapper::QUdpSocketWrapper()
    : socket_(std::make_unique<QUdpSocket>())
{
    connect(socket_.get(), &QUdpSocket::readyRead, this, &QUdpSocketWrapper::onReadyRead);
}

QUdpSocketWrapper::~QUdpSocketWrapper() = default;

bool QUdpSocketWrapper::Bind(const QHostAddress& address, quint16 port)
{
    return socket_->bind(address, port);
}

void QUdpSocketWrapper::onReadyRead()
{
    // A receiver may destroy us while it handles a datagram (a command that restarts the server).
    const QPointer<QUdpSocketWrapper> alive(this);
    while (socket_->hasPendingDatagrams()) {
        const qint64 size = socket_->pendingDatagramSize();
        if (size < 0 || static_cast<quint64>(size) > kMaxOscDatagramSize) {
            // Reading with no room discards the datagram.
            socket_->readDatagram(nullptr, 0);
            if (size > 0) {
                std::cerr << "Dropped an OSC datagram of " << size << " bytes: larger than "
                          << kMaxOscDatagramSize << " bytes." << std::endl;
            }
            continue;
        }
        QByteArray datagram(static_cast<qsizetype>(size), Qt::Uninitialized);
        const qint64 read = socket_->readDatagram(datagram.data(), datagram.size());
        if (read < 0) {
            continue;
        }
        datagram.truncate(static_cast<qsizetype>(read));
        emit datagramReceived(datagram);
        if (alive.isNull()) {
            return;
        }
    }
}

} // namespace mivo::osc
