#pragma once

#include <mivo_core/CL/Osc.h>
#include <mivo_player_core/PlayerOscCallback.h>

#include <QByteArray>
#include <QHostAddress>
#include <QMetaType>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class Interface;

namespace mivo::osc {
class OscCueSockets;
class OscCueTimer;
} // namespace mivo::osc

namespace mivo {

// Sends the changelog's OSC cues, each as one UDP datagram to its destination:
// a cue without a delay at once, on the thread that executes it (the output's
// cue thread when its tick sounds), a cue with a delay when it is due, from one
// timer queue ordered by due time (osc::OscCueTimer), so any number of cues may
// wait and none waits for another's delay. Every destination keeps one socket,
// shared by all threads (osc::OscCueSockets). A cue whose message does not begin
// with an OSC address is not sent, and the OSC error log says so.
// Cues the player wants queued are handed to the main window controller through
// enqueueOscCommand. A cue addressed to this program itself (its own OSC port on
// this machine, where cues without a destination go) is not sent when it would
// load a song or move playback back: it could bring playback before itself
// again, and so on without end.
//
// ExecuteEvent and EnqueueEvent may be called from any thread (the player's
// threads and the GUI thread); the player is swapped under a lock, so a cue may
// arrive while SetInterface or ResetInterface runs. A waiting cue keeps copies
// of what it sends and still leaves at its due time when the sender is being
// destroyed; it then sends without a notification. The destructor waits for the
// waiting cues, so it must not run on the timer's thread (cues never own the
// sender).
class MivoPlayerOscCallback : public QObject, public PlayerOscCallback {
    Q_OBJECT
public:
    explicit MivoPlayerOscCallback(unsigned short defaultPort);
    ~MivoPlayerOscCallback() override;

    void ExecuteEvent(const CL::Osc& osc, unsigned int delayMs) override;
    void EnqueueEvent(const CL::Osc& osc, unsigned int delayMs) override;
    void SetPort(unsigned short port) override;

    virtual void SetInterface(std::shared_ptr<Interface> player);
    virtual void ResetInterface();

    unsigned short GetPort() const { return defaultPort_.load(); }

signals:
    void enqueueOscCommand(CL::Osc osc, uint32_t delay);
    // Once for every datagram handed to the socket, on the thread that sent it
    // (the caller of ExecuteEvent, or the timer's thread after a delay).
    void OutgoingNotification();

private:
    // What a task reaches of its sender: cleared when the sender goes, so a task
    // that outlives it notifies no one.
    struct Gate {
        std::mutex mutex;
        MivoPlayerOscCallback* sender = nullptr;
    };

    // A cue ready to leave: its datagram and where it goes.
    struct Cue {
        std::string eventId;
        QByteArray datagram;
        std::string host;
        int port = 0;
    };

    std::shared_ptr<Interface> Player() const;
    // False when the cue did not leave; the OSC error log says why.
    static bool Send(osc::OscCueSockets& sockets, const Cue& cue);

    mutable std::mutex playerMutex_;
    std::shared_ptr<Interface> player_;
    // Shared with the cues that wait a delay.
    std::shared_ptr<osc::OscCueSockets> sockets_;
    std::shared_ptr<Gate> gate_;
    const QHostAddress defaultHost_ { QHostAddress::LocalHost };
    std::atomic<unsigned short> defaultPort_;
    std::unique_ptr<osc::OscCueTimer> timer_;
};

} // namespace mivo

Q_DECLARE_METATYPE(CL::Osc)
