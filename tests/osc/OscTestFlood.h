#pragma once

// A desk that floods a port on this machine while this thread goes on
// serving its event loop (so a server on it reads as the datagrams come).

#include <OscUdpClient.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QUdpSocket>

#include <atomic>
#include <thread>

namespace osc_test {

// Sends the command line `count` times to `port`, as fast as the system takes
// them (it drops what the receiver has no room for).
inline void FloodWhileServing(quint16 port, const QString& line, int count)
{
    std::atomic<bool> done { false };
    std::thread desk([port, line, count, &done] {
        QUdpSocket socket;
        const QByteArray datagram = mivo::osc::OscUdpClient::BuildDatagram(line);
        for (int i = 0; i < count; ++i) {
            socket.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), port);
        }
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    desk.join();
}

} // namespace osc_test
