/*
 * Tests the OSC UDP transport end to end over loopback. Each test starts an OscServer whose
 * handler, osc_test::MessageLog, appends one line per accepted message to a QStringList, sends
 * datagrams through OscUdpClient or a raw QUdpSocket, and then waits on that list. An accepted
 * message is logged as its address, its type tag string and its values, so "/mivo/fadeto -6 2.5
 * \"a b\"" comes back as "/mivo/fadeto ,ifs -6 2.500000 a b". The remaining tests check
 * construction failures (a taken port, an out-of-range port, a null listen address), where a
 * std::runtime_error is thrown and, where checked, the handler is still destroyed.
 */
#include "OscTestFlood.h"
#include "OscTestHandler.h"

#include "OscServer.h"
#include "OscUdpClient.h"

#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

using mivo::osc::OscServer;
using mivo::osc::OscUdpClient;

namespace {

// Upper bound for each QTRY wait; the bound only keeps a lost datagram from hanging the run.
constexpr int kWaitMs = 10000;

// A server on a free loopback port; another program may take the port between the
// probe and the bind, so a few ports are tried.
std::unique_ptr<OscServer> StartServer(QStringList& lines)
{
    // Attempts 0 through 4, five in all; the fifth failure rethrows, so the test fails with the
    // bind message.
    for (int attempt = 0;; ++attempt) {
        try {
            return std::make_unique<OscServer>(osc_test::FreeUdpPort(),
                std::make_unique<osc_test::MessageLog>(lines), QHostAddress(QHostAddress::LocalHost));
        } catch (const std::runtime_error&) {
            if (attempt == 4) {
                throw;
            }
        }
    }
}

// Writes the bytes unchanged, past OscUdpClient's building and checks, so malformed datagrams can
// reach the server.
void SendRaw(const QByteArray& datagram, quint16 port)
{
    QUdpSocket socket;
    // QCOMPARE returns only from this helper, so a short write records a failure while the caller
    // carries on.
    QCOMPARE(socket.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), port), datagram.size());
}

} // namespace

class TestOscTransport : public QObject {
    Q_OBJECT

private slots:
    void datagramsArriveInOrder()
    {
        QStringList lines;
        const auto server = StartServer(lines);
        OscUdpClient client;
        QVERIFY(client.Send(
            QStringLiteral("/mivo/song/1/play"), QHostAddress(QHostAddress::LocalHost), server->GetPort()));
        // The quotes keep "a b" one string argument; -6 and 2.5 arrive as int and float, giving
        // the ",ifs" tag.
        QVERIFY(client.Send(QStringLiteral("/mivo/fadeto -6 2.5 \"a b\""),
            QHostAddress(QHostAddress::LocalHost), server->GetPort()));
        QTRY_COMPARE_WITH_TIMEOUT(lines.size(), 2, kWaitMs);
        QCOMPARE(lines,
            QStringList({ QStringLiteral("/mivo/song/1/play"),
                QStringLiteral("/mivo/fadeto ,ifs -6 2.500000 a b") }));
    }

    void malformedDatagramDoesNotStopTheServer()
    {
        QStringList lines;
        const auto server = StartServer(lines);
        // In turn: an address with no null padding, a 16-byte "#bundle" header followed only by
        // zeros, and an empty datagram.
        SendRaw(QByteArray("/no/terminator"), server->GetPort());
        SendRaw(QByteArray("#bundle\0\0\0\0\0\0\0\0\0\0", 16), server->GetPort());
        SendRaw(QByteArray(), server->GetPort());
        SendRaw(OscUdpClient::BuildDatagram(QStringLiteral("/mivo/go")), server->GetPort());
        // The whole list must equal the single /mivo/go line, so a line logged for any earlier
        // datagram also fails the test.
        QTRY_COMPARE_WITH_TIMEOUT(lines, QStringList({ QStringLiteral("/mivo/go") }), kWaitMs);
    }

    void oversizedDatagramIsDropped()
    {
        QStringList lines;
        const auto server = StartServer(lines);
        // The address plus 9000 'x' characters gives a datagram of more than 9000 bytes.
        const QString big = QStringLiteral("/mivo/big ") + QString(9000, u'x');
        SendRaw(OscUdpClient::BuildDatagram(big), server->GetPort());
        SendRaw(OscUdpClient::BuildDatagram(QStringLiteral("/mivo/nextbar 1")), server->GetPort());
        // Only the later message appears, so the oversized one was dropped without stopping the
        // server.
        QTRY_COMPARE_WITH_TIMEOUT(lines, QStringList({ QStringLiteral("/mivo/nextbar ,i 1") }), kWaitMs);
    }

    // A flood of song loads must not hold the GUI thread for as long as it lasts:
    // a load straight followed by another is passed over, and the rest comes
    // in batches between which the event loop runs.
    void aFloodOfSongLoadsCostsOneLoadABatch()
    {
        QStringList lines;
        const auto server = StartServer(lines);
        QUdpSocket socket;
        constexpr int kLoads = 100;
        for (int i = 1; i <= kLoads; ++i) {
            const QByteArray datagram
                = OscUdpClient::BuildDatagram(QStringLiteral("/mivo/song/%1/play").arg(i));
            QCOMPARE(socket.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), server->GetPort()),
                datagram.size());
        }
        const QByteArray end = OscUdpClient::BuildDatagram(QStringLiteral("/mivo/stop"));
        socket.writeDatagram(end, QHostAddress(QHostAddress::LocalHost), server->GetPort());
        // /mivo/stop is written last, so its line marks the point where the flood has been
        // handled.
        QTRY_VERIFY_WITH_TIMEOUT(lines.contains(QStringLiteral("/mivo/stop")), kWaitMs);
        // At most four lines of the 101 sent; the joined lines become the failure text.
        QVERIFY2(lines.size() <= 4, qPrintable(lines.join(u'|')));
        // The line before /mivo/stop must be the final load, song 100, so it is always the earlier
        // loads that are passed over.
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("/mivo/song/%1/play").arg(kLoads));
    }

    // A desk that floods the port while the server reads it: once the flood is
    // over, the server still hears the next command.
    void aFloodWhileReadingLeavesTheServerListening()
    {
        QStringList lines;
        const auto server = StartServer(lines);
        const quint16 port = server->GetPort();
        // Handed the port, the /mivo/nextbar address and a count of 20000.
        osc_test::FloodWhileServing(port, QStringLiteral("/mivo/nextbar"), 20000);
        // Lets the flood settle first; only the arrival of /mivo/stop is checked afterwards, not
        // how many nextbar lines were logged.
        QTest::qWait(200);
        SendRaw(OscUdpClient::BuildDatagram(QStringLiteral("/mivo/stop")), port);
        QTRY_VERIFY_WITH_TIMEOUT(lines.contains(QStringLiteral("/mivo/stop")), kWaitMs);
    }

    void bindingATakenPortThrows()
    {
        QUdpSocket holder;
        // Port 0 takes a free port from the system, held exclusively, so the server's bind on it
        // must fail.
        QVERIFY(holder.bind(QHostAddress(QHostAddress::LocalHost), 0, QUdpSocket::DontShareAddress));
        const int port = holder.localPort();
        QStringList lines;
        bool destroyed = false;
        try {
            OscServer server(port, std::make_unique<osc_test::MessageLog>(lines, &destroyed),
                QHostAddress(QHostAddress::LocalHost));
            QFAIL("the bind succeeded");
        } catch (const std::runtime_error& e) {
            const QString text = QString::fromUtf8(e.what());
            // The message starts with the port and then carries a non-empty reason after the
            // colon.
            QVERIFY2(text.startsWith(QStringLiteral("Unable to bind to OSC server port %1: ").arg(port)),
                e.what());
            QVERIFY2(text.size() > QStringLiteral("Unable to bind to OSC server port %1: ").arg(port).size(),
                e.what());
        }
        // The MessageLog was freed even though the OscServer constructor threw.
        QVERIFY(destroyed);
    }

    void portsOutsideTheRangeAreRefused_data()
    {
        QTest::addColumn<int>("port");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -1;
        // 73536 fits in an int but not in 16 bits.
        QTest::newRow("above 16 bits") << 65536 + 8000;
    }

    void portsOutsideTheRangeAreRefused()
    {
        QFETCH(int, port);
        QStringList lines;
        bool destroyed = false;
        try {
            OscServer server(port, std::make_unique<osc_test::MessageLog>(lines, &destroyed));
            QFAIL("a server was made");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                QStringLiteral(
                    "Unable to bind to OSC server port %1: OSC port %1 is out of range: a port is a "
                    "number from 1 to 65535.")
                    .arg(port));
        }
        QVERIFY(destroyed);

        OscUdpClient client;
        QSignalSpy errors(&client, &OscUdpClient::onError);
        // The client refuses the same port without sending, emitting onError exactly once.
        QVERIFY(!client.Send(QStringLiteral("/mivo/go"), QHostAddress(QHostAddress::LocalHost), port));
        QCOMPARE(errors.size(), 1);
    }

    void aListenAddressThatIsNoAddressIsRefused()
    {
        QStringList lines;
        // A default QHostAddress is the null address.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            OscServer(
                osc_test::FreeUdpPort(), std::make_unique<osc_test::MessageLog>(lines), QHostAddress()));
    }

    void aSecondServerOnTheSamePortThrows()
    {
        QStringList lines;
        const auto server = StartServer(lines);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            OscServer(server->GetPort(), std::make_unique<osc_test::MessageLog>(lines),
                QHostAddress(QHostAddress::LocalHost)));
    }

    void destroyingTheServerFreesThePort()
    {
        QStringList lines;
        auto server = StartServer(lines);
        const quint16 port = server->GetPort();
        QVERIFY(port != 0);
        QUdpSocket other;
        // While the server lives, an exclusive bind on its port fails.
        QVERIFY(!other.bind(QHostAddress(QHostAddress::LocalHost), port, QUdpSocket::DontShareAddress));

        std::ostringstream written;
        // std::cout is redirected to capture what the destructor prints, and restored straight
        // after reset.
        std::streambuf* const console = std::cout.rdbuf(written.rdbuf());
        server.reset();
        std::cout.rdbuf(console);

        QCOMPARE(QString::fromStdString(written.str()), QStringLiteral("****Closing port %1\n").arg(port));
        QVERIFY(other.bind(QHostAddress(QHostAddress::LocalHost), port, QUdpSocket::DontShareAddress));
    }

    void sendWritesTheDatagram()
    {
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
        OscUdpClient client;
        QVERIFY(
            !client.Send(QStringLiteral("   "), QHostAddress(QHostAddress::LocalHost), receiver.localPort()));
        QVERIFY(!client.Send(QString(), QHostAddress(QHostAddress::LocalHost), receiver.localPort()));
        QVERIFY(!client.Send(QStringLiteral("/mivo/go"), QHostAddress(), receiver.localPort()));
        // A line whose first word is no address would send that word as one.
        QSignalSpy errors(&client, &OscUdpClient::onError);
        QVERIFY(!client.Send(
            QStringLiteral("  mivo/go 1"), QHostAddress(QHostAddress::LocalHost), receiver.localPort()));
        QCOMPARE(errors.count(), 1);
        QVERIFY(client.Send(
            QStringLiteral("/mivo/go"), QHostAddress(QHostAddress::LocalHost), receiver.localPort()));
        QTRY_VERIFY_WITH_TIMEOUT(receiver.hasPendingDatagrams(), kWaitMs);
        QByteArray datagram(static_cast<qsizetype>(receiver.pendingDatagramSize()), Qt::Uninitialized);
        receiver.readDatagram(datagram.data(), datagram.size());
        // "/mivo/go" is 8 bytes plus a null, padded to 12; the "," type tag plus a null is padded
        // to 4; 12 + 4 = 16.
        QCOMPARE(datagram, QByteArray("/mivo/go\0\0\0\0,\0\0\0", 16));
        QVERIFY(!receiver.hasPendingDatagrams()); // the refused sends wrote nothing
    }
};

// GUI-less main: a QCoreApplication whose event loop runs during the QTRY waits.
QTEST_GUILESS_MAIN(TestOscTransport)
#include "tst_osc_transport.moc"
