/*
 * Runs the OSC listener. The constructor checks the port and address, binds a UDP socket through
 * QUdpSocketWrapper and connects its batches of datagrams to onDatagramsReceived. Each batch is
 * first parsed into messages, with unreadable datagrams logged and dropped; the rest go one by one
 * to the OscProcessor, which owns the handler.
 */
#include "OscServer.h"

#include "OscAddress.h"
#include "OscErrorLog.h"
#include "OscLimits.h"
#include "OscMessage.h"
#include "OscProcessor.h"
#include "QUdpSocketWrapper.h"

#include <QDebug>
#include <QPointer>
#include <QUdpSocket>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace mivo::osc {

namespace {

[[noreturn]] void FailToBind(int port, const std::string& reason)
{
    // The same text goes to the debug output and into the exception, so the constructor fails with
    // it and no server is made.
    const std::string text = "Unable to bind to OSC server port " + std::to_string(port) + ": " + reason;
    qDebug().noquote() << QString::fromStdString(text);
    throw std::runtime_error(text);
}

} // namespace

OscServer::OscServer(int port, std::unique_ptr<OscProcInterface> handler, const QHostAddress& address)
    : processor_(std::make_unique<OscProcessor>(std::move(handler)))
    , wrapper_(std::make_unique<QUdpSocketWrapper>())
{
    if (!IsValidOscPort(port)) {
        FailToBind(port, OscPortRangeError(port));
    }
    if (address.isNull()) {
        FailToBind(port, "the listen address is not an IP address.");
    }
    // The signal is connected before binding, so the connection is in place by the time the socket
    // can receive.
    connect(wrapper_.get(), &QUdpSocketWrapper::datagramsReceived, this, &OscServer::onDatagramsReceived);
    if (!wrapper_->Bind(address, static_cast<quint16>(port))) {
        FailToBind(port, wrapper_->GetSocket().errorString().toStdString());
    }
    port_ = static_cast<quint16>(port);
    std::cout << "****Opening port " << port_ << std::endl;
}

OscServer::~OscServer()
{
    // The socket is closed first; then the processor and its handler are destroyed, and the
    // wrapper last, in that explicit order.
    wrapper_->GetSocket().close();
    std::cout << "****Closing port " << port_ << std::endl;
    processor_.reset();
    wrapper_.reset();
}

OscProcInterface* OscServer::GetHandler() const
{
    return processor_->GetHandler();
}

void OscServer::onDatagramReceived(QByteArray datagram)
{
    // A single datagram goes through the batch path, so it gets the same parsing and error
    // handling.
    onDatagramsReceived({ std::move(datagram) });
}

namespace {

// "/mivo/song/<number>/play": loads a song (and plays it).
bool IsSongLoad(const OscMessage& message)
{
    try {
        const OscAddress address(message.GetAddress());
        return !address.isSfx && !address.isEvent && address.command == "play" && !address.song.empty();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void OscServer::onDatagramsReceived(QList<QByteArray> datagrams)
{
    std::vector<std::unique_ptr<OscMessage>> messages;
    messages.reserve(static_cast<std::size_t>(datagrams.size()));
    for (const QByteArray& datagram : datagrams) {
        try {
            messages.push_back(std::make_unique<OscMessage>(
                datagram.constData(), static_cast<std::size_t>(datagram.size())));
        } catch (const std::exception& e) {
            OscErrorLog::Standard().Report("Unreadable OSC datagram", e.what());
        }
    }
    // The handler may destroy us (deleteLater is the rule, but be safe with
    // what we hold): the messages are ours alone.
    const QPointer<OscServer> alive(this);
    // The loop stops as soon as the handler has destroyed the server, because processor_ would
    // then be gone.
    for (std::size_t i = 0; i < messages.size() && !alive.isNull(); ++i) {
        // Of a run of consecutive song loads only the last is processed: loads of songs 1, 2 and 3
        // in one batch load only song 3.
        if (i + 1 < messages.size() && IsSongLoad(*messages[i]) && IsSongLoad(*messages[i + 1])) {
            continue;
        }
        processor_->Process(*messages[i]);
    }
}

} // namespace mivo::osc
