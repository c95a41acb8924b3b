/*
 * Turns one text command line into one OSC datagram and sends it through a UDP socket the client
 * owns. Send checks the line, the port and the address first. BuildDatagram then skips leading
 * blanks, writes the address as a padded string, splits the rest into typed arguments, writes the
 * ',' tag string with one tag for each argument, and appends the argument bytes in the same order.
 * Socket errors arrive asynchronously through onSocketError and go out on the same onError signal
 * that Send uses for refused input.
 */
#include "OscUdpClient.h"

#include "OscLimits.h"
#include "OscString.h"

#include <QUdpSocket>

#include <bit>
#include <cstdint>
#include <vector>

namespace mivo::osc {

namespace {

// Holds a tag with its already encoded bytes, so the tag string and the data section come out in
// the same order.
struct Argument {
    char tag;
    QByteArray bytes;
};

void AppendOscString(QByteArray& out, QByteArray text)
{
    // The wire format ends a string at its first NUL; what follows cannot be carried.
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0) {
        text.truncate(nul);
    }
    // Worked example: "/a" has size 2 and pads to 4, so two NULs are appended; "/abc" has size 4
    // and pads to 8, so four NULs are appended.
    const auto padded = static_cast<qsizetype>(OscString::PaddedSize(static_cast<std::size_t>(text.size())));
    out.append(text);
    out.append(padded - text.size(), '\0');
}

// Writes the word most significant byte first, the byte order OSC uses, whatever the host's order
// is.
void AppendWord(QByteArray& out, std::uint32_t word)
{
    out.append(static_cast<char>((word >> 24) & 0xFF));
    out.append(static_cast<char>((word >> 16) & 0xFF));
    out.append(static_cast<char>((word >> 8) & 0xFF));
    out.append(static_cast<char>(word & 0xFF));
}

Argument StringArgument(const QString& text)
{
    QByteArray bytes;
    AppendOscString(bytes, text.toUtf8());
    return { 's', bytes };
}

// QString's number conversions always use the C locale, whatever the user's is.
Argument TypedArgument(const QString& text)
{
    bool ok = false;
    // Worked example: "5" becomes int32 'i'. "1.5" fails toInt, but toFloat accepts it, so it
    // becomes 'f'. "99999999999" overflows int, but it reads as a float. "hello" fails both and
    // becomes 's'.
    const int integer = text.toInt(&ok, 10);
    if (ok) {
        QByteArray bytes;
        AppendWord(bytes, static_cast<std::uint32_t>(integer));
        return { 'i', bytes };
    }
    const float real = text.toFloat(&ok);
    if (ok) {
        QByteArray bytes;
        // bit_cast keeps the float's exact bit pattern, which AppendWord then writes big-endian.
        AppendWord(bytes, std::bit_cast<std::uint32_t>(real));
        return { 'f', bytes };
    }
    return StringArgument(text);
}

// Spaces separate arguments (runs of them count as one); text in double quotes
// is one string argument, spaces included.
std::vector<Argument> SplitArguments(const QString& text)
{
    std::vector<Argument> arguments;
    // separator is true while no token has started, so runs of spaces are skipped and never make
    // empty arguments.
    bool separator = true;
    bool quoted = false;
    QString current;
    for (const QChar c : text) {
        if (c == u' ' && separator) {
            continue;
        }
        // A quote in the middle of a token does not clear current: ab"c d" gives one string "abc
        // d". A closing quote pushes even an empty text, so "" gives an empty string argument.
        if (c == u'"') {
            if (quoted) {
                arguments.push_back(StringArgument(current));
                current.clear();
                separator = true;
            } else {
                separator = false;
            }
            quoted = !quoted;
            continue;
        }
        if (c == u' ' && !quoted) {
            arguments.push_back(TypedArgument(current));
            current.clear();
            separator = true;
            continue;
        }
        current.append(c);
        separator = false;
    }
    // A line that ends inside an open quote still sends its text as a string. A trailing space
    // leaves current empty, so no extra argument is added.
    if (!current.isEmpty()) {
        arguments.push_back(quoted ? StringArgument(current) : TypedArgument(current));
    }
    return arguments;
}

// What the changelog editor lets stand before a cue's address.
qsizetype AddressStart(const QString& command)
{
    qsizetype at = 0;
    while (at < command.size() && (command.at(at) == u' ' || command.at(at) == u'\t')) {
        ++at;
    }
    return at;
}

} // namespace

const char* const OscUdpClient::kNoAddressError = "OSC command does not begin with an address (/...).";

OscUdpClient::OscUdpClient()
    : socket_(std::make_unique<QUdpSocket>())
{
    qRegisterMetaType<QAbstractSocket::SocketError>();
    connect(socket_.get(), &QAbstractSocket::errorOccurred, this, &OscUdpClient::onSocketError);
}

OscUdpClient::~OscUdpClient() = default;

bool OscUdpClient::Send(const QString& command, const QHostAddress& address, int port)
{
    // A blank line is refused without a signal, unlike the three checks after it.
    if (command.trimmed().isEmpty()) {
        return false;
    }
    if (!HasAddress(command)) {
        emit onError(QString::fromLatin1(kNoAddressError));
        return false;
    }
    if (!IsValidOscPort(port)) {
        emit onError(QString::fromStdString(OscPortRangeError(port)));
        return false;
    }
    if (address.isNull()) {
        // Qt would send to 0.0.0.0, which Linux delivers to this machine.
        emit onError(QStringLiteral("OSC destination address is not an IP address."));
        return false;
    }
    const QByteArray datagram = BuildDatagram(command);
    if (datagram.isEmpty()) {
        return false;
    }
    // writeDatagram returns -1 on failure, so that case, or a short write, gives false.
    return socket_->writeDatagram(datagram, address, static_cast<quint16>(port)) == datagram.size();
}

bool OscUdpClient::HasAddress(const QString& command)
{
    const qsizetype start = AddressStart(command);
    // Only blanks and tabs are skipped, the same as in BuildDatagram, so both agree on where the
    // address starts.
    return start < command.size() && command.at(start) == u'/';
}

QByteArray OscUdpClient::BuildDatagram(const QString& command)
{
    QByteArray datagram;
    const QString line = command.mid(AddressStart(command));
    if (line.isEmpty()) {
        return datagram;
    }
    const qsizetype space = line.indexOf(u' ');
    const QString address = space < 0 ? line : line.left(space);
    AppendOscString(datagram, address.toUtf8());
    // Without a space there are no arguments, and the tag string is just "," padded to 4 bytes.
    const std::vector<Argument> arguments
        = space < 0 ? std::vector<Argument> {} : SplitArguments(line.mid(space + 1));
    // The type-tag string goes out even without arguments (","): receivers
    // built on liblo refuse a message without one.
    QByteArray tags(1, ',');
    for (const Argument& argument : arguments) {
        tags.append(argument.tag);
    }
    AppendOscString(datagram, tags);
    for (const Argument& argument : arguments) {
        datagram.append(argument.bytes);
    }
    return datagram;
}

void OscUdpClient::onSocketError(QAbstractSocket::SocketError socketError)
{
    // The message carries the numeric error code next to Qt's text for the socket's last error.
    emit onError(QStringLiteral("OSC Socket Error Occured (%1): %2")
                     .arg(static_cast<int>(socketError))
                     .arg(socket_->errorString()));
}

} // namespace mivo::osc
