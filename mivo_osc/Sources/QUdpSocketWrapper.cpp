#include "QUdpSocketWrapper.h"

#include "OscLimits.h"

#include "OscErrorLog.h"

#include <QTimer>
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
    QList<QByteArray> batch;
    while (socket_->hasPendingDatagrams() && batch.size() < kMaxDatagramsPerTurn) {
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
    if (socket_->hasPendingDatagrams()) {
        // The rest after the event loop's turn.
        QTimer::singleShot(0, this, &QUdpSocketWrapper::onReadyRead);
    }
    if (!batch.isEmpty()) {
        // A receiver may destroy us while it handles the batch (a command that
        // restarts the server): nothing of ours is touched after this.
        emit datagramsReceived(batch);
    }
}

} // namespace mivo::osc
