#include "OscServer.h"

#include "OscLimits.h"
#include "OscMessage.h"
#include "OscProcessor.h"
#include "QUdpSocketWrapper.h"

#include <QDebug>
#include <QUdpSocket>

#include <iostream>
#include <stdexcept>

namespace mivo::osc {

namespace {

[[noreturn]] void FailToBind(int port, const std::string& reason)
{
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
    connect(wrapper_.get(), &QUdpSocketWrapper::datagramReceived, this, &OscServer::onDatagramReceived);
    if (!wrapper_->Bind(address, static_cast<quint16>(port))) {
        FailToBind(port, wrapper_->GetSocket().errorString().toStdString());
    }
    port_ = static_cast<quint16>(port);
    std::cout << "****Opening port " << port_ << std::endl;
}

OscServer::~OscServer()
{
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
    try {
        const OscMessage message(datagram.constData(), static_cast<std::size_t>(datagram.size()));
        processor_->Process(message);
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
    }
}

} // namespace mivo::osc
