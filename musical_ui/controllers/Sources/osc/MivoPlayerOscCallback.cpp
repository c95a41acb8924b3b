#include "MivoPlayerOscCallback.h"

#include <OscAddress.h>
#include <OscCueSockets.h>
#include <OscCueTimer.h>
#include <OscErrorLog.h>
#include <OscUdpClient.h>

#include <mivo_core/CL/NetworkPath.h>
#include <mivo_player_core/Interface.h>

#include <QNetworkInterface>
#include <QString>

#include <chrono>
#include <exception>
#include <set>
#include <string>

namespace mivo {

namespace {

bool IsThisMachine(const QHostAddress& host)
{
    return host.isLoopback() || QNetworkInterface::allAddresses().contains(host);
}

// A command of ours that loads a song, restarts it or goes back: sent by a cue
// to this program itself, it brings playback to before the cue again.
bool MovesPlaybackBack(const QString& message)
{
    const QString address = message.trimmed().section(u' ', 0, 0);
    if (!address.startsWith(QLatin1String("/mivo/"))) {
        return false; // not our command: this program does nothing with it
    }
    try {
        const osc::OscAddress parsed(address.toStdString());
        if (parsed.isSfx) {
            return false;
        }
        static const std::set<std::string> backwards { "play", "prevsong", "prevmarker", "prevbar",
            "playheadback" };
        return parsed.isEvent || backwards.count(parsed.command) != 0;
    } catch (const std::exception&) {
        return false; // not our command: this program does nothing with it
    }
}

} // namespace

MivoPlayerOscCallback::MivoPlayerOscCallback(unsigned short defaultPort)
    : sockets_(std::make_shared<osc::OscCueSockets>())
    , gate_(std::make_shared<Gate>())
    , defaultPort_(defaultPort)
    , timer_(std::make_unique<osc::OscCueTimer>())
{
    qRegisterMetaType<CL::Osc>("CL::Osc");
    gate_->sender = this;
}

MivoPlayerOscCallback::~MivoPlayerOscCallback()
{
    {
        std::lock_guard lock(gate_->mutex);
        gate_->sender = nullptr;
    }
    // Cues that wait their delay still leave; the timer's end waits for them.
    timer_.reset();
}

std::shared_ptr<Interface> MivoPlayerOscCallback::Player() const
{
    std::lock_guard lock(playerMutex_);
    return player_;
}

void MivoPlayerOscCallback::SetInterface(std::shared_ptr<Interface> player)
{
    std::lock_guard lock(playerMutex_);
    player_ = std::move(player);
}

void MivoPlayerOscCallback::ResetInterface()
{
    std::shared_ptr<Interface> previous;
    {
        std::lock_guard lock(playerMutex_);
        previous.swap(player_);
    }
}

void MivoPlayerOscCallback::SetPort(unsigned short port)
{
    defaultPort_.store(port);
}

void MivoPlayerOscCallback::EnqueueEvent(const CL::Osc& osc, unsigned int delayMs)
{
    emit enqueueOscCommand(osc, delayMs);
}

void MivoPlayerOscCallback::ExecuteEvent(const CL::Osc& osc, unsigned int delayMs)
{
    const unsigned short defaultPort = defaultPort_.load();
    QHostAddress host = defaultHost_;
    int port = defaultPort;

    if (const std::shared_ptr<Interface> player = Player()) {
        try {
            const CL::NetworkPath network = player->GetNetwork(osc.osc_properties().NetworkId);
            const QHostAddress address(QString::fromStdString(network.IpAddress));
            const int networkPort = network.Port;
            host = address;
            port = networkPort;
        } catch (const std::exception& e) {
            // The text names the cue's destination id, which comes from the
            // changelog: the log writes it escaped.
            osc::OscErrorLog::Standard().Report("Unable to fully configure OSC Send command",
                std::string(e.what()) + ". Using default values of localhost:" + std::to_string(defaultPort));
            host = defaultHost_;
            port = defaultPort;
        }
        if (!player->GetIsPlaying()) {
            return;
        }
    }

    const QString text = QString::fromStdString(osc.osc_properties().Message);
    if (!osc::OscUdpClient::HasAddress(text)) {
        // A changelog written elsewhere may hold one: its first word would go out as the address.
        osc::OscErrorLog::Standard().Report(
            "OSC cue \"" + osc.EventId() + "\" not sent", osc::OscUdpClient::kNoAddressError);
        return;
    }
    if (port == defaultPort && MovesPlaybackBack(text) && IsThisMachine(host)) {
        osc::OscErrorLog::Standard().Report("OSC cue \"" + osc.EventId() + "\" not sent",
            "it is addressed to this program and would load a song or move playback back, which could "
            "repeat the cue without end.");
        return;
    }
    if (host.isNull()) {
        osc::OscErrorLog::Standard().Report(
            "OSC cue \"" + osc.EventId() + "\" not sent", "its destination's address is not an IP address.");
        return;
    }
    Cue cue { osc.EventId(), osc::OscUdpClient::BuildDatagram(text), host.toString().toStdString(), port };
    if (delayMs == 0) {
        // At once, on the caller's thread: the cue leaves with its tick.
        if (Send(*sockets_, cue)) {
            emit OutgoingNotification();
        }
        return;
    }
    const std::weak_ptr<Gate> gate = gate_;
    timer_->Schedule(std::chrono::milliseconds(delayMs), [cue = std::move(cue), sockets = sockets_, gate]() {
        if (!Send(*sockets, cue)) {
            return;
        }
        if (const std::shared_ptr<Gate> open = gate.lock()) {
            std::lock_guard lock(open->mutex);
            if (open->sender != nullptr) {
                emit open->sender->OutgoingNotification();
            }
        }
    });
}

bool MivoPlayerOscCallback::Send(osc::OscCueSockets& sockets, const Cue& cue)
{
    std::string error;
    if (sockets.Send(cue.host, cue.port, cue.datagram.constData(),
            static_cast<std::size_t>(cue.datagram.size()), &error)) {
        return true;
    }
    osc::OscErrorLog::Standard().Report("OSC cue \"" + cue.eventId + "\" not sent", error + ".");
    return false;
}

} // namespace mivo
