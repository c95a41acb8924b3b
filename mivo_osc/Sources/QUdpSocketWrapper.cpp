#include "QUdpSocketWrapper.h"

#include "OscLimits.h"

#include "OscErrorLog.h"

#include <QUdpSocket>

#include <string>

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
    // Datagrams are read here only, a batch a turn: what is left keeps the
    // socket readable, so Qt calls again after the event loop's turn. Reading
    // outside readyRead (from a timer) races Qt's own read notification, which
    // can then stay off for good: the port goes deaf after a flood.
    QList<QByteArray> batch;
    for (int turn = 0; turn < kMaxDatagramsPerTurn && socket_->hasPendingDatagrams(); ++turn) {
        const qint64 size = socket_->pendingDatagramSize();
        if (size < 0 || static_cast<quint64>(size) > kMaxOscDatagramSize) {
            // Reading with no room discards the datagram.
            socket_->readDatagram(nullptr, 0);
            if (size > 0) {
                OscErrorLog::Standard().Report("Dropped an OSC datagram",
                    std::to_string(size) + " bytes: larger than " + std::to_string(kMaxOscDatagramSize)
                        + " bytes.");
            }
            continue;
        }
        QByteArray datagram(static_cast<qsizetype>(size), Qt::Uninitialized);
        const qint64 read = socket_->readDatagram(datagram.data(), datagram.size());
        if (read < 0) {
            continue;
        }
        datagram.truncate(static_cast<qsizetype>(read));
        batch.append(std::move(datagram));
    }
    if (!batch.isEmpty()) {
        // A receiver may destroy us while it handles the batch (a command that
        // restarts the server): nothing of ours is touched after this.
        emit datagramsReceived(batch);
    }
}

} // namespace mivo::osc
