#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>

class QUdpSocket;

namespace mivo::osc {

// Sends OSC messages written as text lines ("/cue/1/start 5 1.5 hello") as one
// UDP datagram each. Made, used and destroyed on one thread; several clients may
// send at once from different threads, each with its own socket.
class OscUdpClient : public QObject {
    Q_OBJECT
public:
    OscUdpClient();
    ~OscUdpClient() override;

    // Builds the datagram of `command` and writes it to address:port. Returns true
    // only when the whole datagram was written. A blank command, a command that
    // does not begin with an address, a port outside 1-65535 or a null address
    // (the last three reported through onError) and a failed write return false.
    bool Send(const QString& command, const QHostAddress& address, int port);

    // A text line to an OSC datagram: the address up to the first space, then
    // arguments separated by spaces. Blanks and tabs before the address are
    // left out (the changelog editor takes cues written so). A token that reads
    // as a decimal int32 is sent as int32, else one that reads as a float as
    // float32, else as a string; text in double quotes is always one string.
    // Numbers are read with the C locale. An empty line gives an empty datagram;
    // building never fails.
    static QByteArray BuildDatagram(const QString& command);

    // Whether `command`, without the blanks and tabs before it, begins with an
    // OSC address ("/"). A line that does not is not sent: its first word would
    // go out as the address.
    static bool HasAddress(const QString& command);

    // "OSC command does not begin with an address (/...)."
    static const char* const kNoAddressError;

signals:
    void onError(QString errorDescription);

public slots:
    void onSocketError(QAbstractSocket::SocketError socketError);

private:
    std::unique_ptr<QUdpSocket> socket_;
};

} // namespace mivo::osc
