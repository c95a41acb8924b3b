// Our OSC against an independent implementation: liblo's command-line tools send
// to our server and receive what our client sends. Skipped where they are missing.

#include "OscTestHandler.h"

#include "OscServer.h"
#include "OscUdpClient.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using mivo::osc::OscServer;
using mivo::osc::OscUdpClient;

namespace {

// Upper bound in milliseconds on each wait for a tool to start, finish or print. It is also each
// probe attempt's window, so the five-attempt oscdump port search can take up to 75 seconds.
constexpr int kWaitMs = 15000;

// Searches PATH for the executable; an empty result means it is absent, which init turns into a
// skip.
QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// oscdump's lines without their leading time tag and trailing space.
QStringList DumpedMessages(const QByteArray& output)
{
    QStringList messages;
    for (const QString& line : QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts)) {
        // Everything up to and including the first space is dropped, then trailing space is
        // trimmed: "<tag> /end i 0 " becomes "/end i 0". A line with no space gives -1 here, so
        // mid(0) keeps it whole.
        const qsizetype space = line.indexOf(u' ');
        messages.append(line.mid(space + 1).trimmed());
    }
    return messages;
}

} // namespace

class TestOscLibloInterop : public QObject {
    Q_OBJECT

private slots:
    // init runs before every test function and data row, so a missing tool skips them all.
    void init()
    {
        if (Tool("oscsend").isEmpty() || Tool("oscdump").isEmpty()) {
            QSKIP(
                "liblo's oscsend and oscdump are not installed (scripts/install-deps installs liblo-tools)");
        }
    }

    // Each row gives the address, type tags and values that oscsend receives after host and port,
    // plus the exact lines the MessageLog should collect, in order. A row addressing an unknown
    // command expects a second line carrying the error.
    void oscsendToOurServer_data()
    {
        QTest::addColumn<QStringList>("arguments"); // address, types, values
        QTest::addColumn<QStringList>("received"); // the message, then what was said of it
        QTest::newRow("no arguments")
            << QStringList({ QStringLiteral("/mivo/go") }) << QStringList({ QStringLiteral("/mivo/go") });
        QTest::newRow("int float string")
            << QStringList({ QStringLiteral("/mivo/song/3/fadeto"), QStringLiteral("ifs"),
                   QStringLiteral("-6"), QStringLiteral("2.5"), QStringLiteral("two words") })
            << QStringList({ QStringLiteral("/mivo/song/3/fadeto ,ifs -6 2.500000 two words") });
        // An address that names no command of ours is read whole, then said to be unknown.
        QTest::newRow("extremes") << QStringList(
            { QStringLiteral("/mivo/x"), QStringLiteral("iifs"), QStringLiteral("-2147483648"),
                QStringLiteral("2147483647"), QStringLiteral("-0.125"), QString() })
                                  << QStringList(
                                         { QStringLiteral("/mivo/x ,iifs -2147483648 2147483647 -0.125000 "),
                                             QStringLiteral("error: Unknown OSC command part: x") });
        QTest::newRow("four character strings")
            << QStringList({ QStringLiteral("/mivo/abc"), QStringLiteral("ss"), QStringLiteral("abcd"),
                   QStringLiteral("efg") })
            << QStringList({ QStringLiteral("/mivo/abc ,ss abcd efg"),
                   QStringLiteral("error: Unknown OSC command part: abc") });
        // The tags liblo writes besides i, f and s.
        QTest::newRow("true") << QStringList({ QStringLiteral("/mivo/play"), QStringLiteral("T") })
                              << QStringList({ QStringLiteral("/mivo/play ,T") });
        QTest::newRow("tags without data")
            << QStringList({ QStringLiteral("/mivo/go"), QStringLiteral("TFNI") })
            << QStringList({ QStringLiteral("/mivo/go ,TFNI") });
        QTest::newRow("double and int64")
            << QStringList({ QStringLiteral("/mivo/volumeup"), QStringLiteral("dh"), QStringLiteral("-6.5"),
                   QStringLiteral("-5000000000") })
            << QStringList({ QStringLiteral("/mivo/volumeup ,dh -6.500000 -5000000000") });
    }

    void oscsendToOurServer()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, received);
        QStringList lines;
        std::unique_ptr<OscServer> server;
        // FreeUdpPort only proposes a port, so the constructor can still throw runtime_error. Each
        // throw is swallowed and retried with a new port, five times at most; if none works, the
        // QVERIFY below fails the test.
        for (int attempt = 0; !server && attempt < 5; ++attempt) {
            try {
                server = std::make_unique<OscServer>(osc_test::FreeUdpPort(),
                    std::make_unique<osc_test::MessageLog>(lines), QHostAddress(QHostAddress::LocalHost));
            } catch (const std::runtime_error&) {
            }
        }
        QVERIFY(server);

        QProcess oscsend;
        // Host and port come first, then the row's entries as separate arguments, so "two words"
        // reaches oscsend as a single string value.
        oscsend.start(Tool("oscsend"),
            QStringList({ QStringLiteral("127.0.0.1"), QString::number(server->GetPort()) }) + arguments);
        QVERIFY(oscsend.waitForFinished(kWaitMs));
        // A zero exit code only shows oscsend sent the datagram. The server handles it
        // asynchronously, so lines is polled until it matches or kWaitMs runs out.
        QCOMPARE(oscsend.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lines, received, kWaitMs);
    }

    void ourClientToOscdump()
    {
        QProcess oscdump;
        int port = 0;
        // port stays 0 until an oscdump instance is seen receiving. Each failed attempt kills its
        // process before the next one starts on a new candidate port.
        for (int attempt = 0; attempt < 5 && port == 0; ++attempt) {
            const int candidate = osc_test::FreeUdpPort();
            oscdump.start(Tool("oscdump"), { QStringLiteral("-L"), QString::number(candidate) });
            QVERIFY(oscdump.waitForStarted(kWaitMs));
            // oscdump says nothing when it is ready: knock until it hears us.
            OscUdpClient client;
            QByteArray output;
            const QDeadlineTimer deadline(kWaitMs);
            // The knocking ends when a probe shows up, when oscdump exits (for instance because it
            // could not bind), or when the deadline passes.
            while (!output.contains("/probe") && oscdump.state() == QProcess::Running
                && !deadline.hasExpired()) {
                client.Send(QStringLiteral("/probe 1"), QHostAddress(QHostAddress::LocalHost), candidate);
                // Waits at most 100 ms per round, so probes repeat about ten times a second until
                // one is printed.
                oscdump.waitForReadyRead(100);
                output += oscdump.readAllStandardOutput();
            }
            if (output.contains("/probe")) {
                port = candidate;
            } else {
                oscdump.kill();
                oscdump.waitForFinished(kWaitMs);
            }
        }
        QVERIFY2(port != 0, "oscdump did not start listening");

        // A message without arguments carries an empty type-tag string, which liblo
        // needs ("Invalid message received" without it).
        const QStringList lines = { QStringLiteral("/cue/1/start 5 1.5 hello"), QStringLiteral("/cue/2/go"),
            QStringLiteral("/a \"two words\" -7 0.25 3000000000 \"\""), QStringLiteral("/end 0") };
        // Each line's first word is the address and the rest are arguments whose types the client
        // picks from the text; "/end 0" goes last, so seeing it ends the wait.
        OscUdpClient client;
        for (const QString& line : lines) {
            QVERIFY(client.Send(line, QHostAddress(QHostAddress::LocalHost), port));
        }
        QByteArray output;
        const QDeadlineTimer deadline(kWaitMs);
        // Reading stops once "/end" has been printed or the deadline passes; a timeout leaves some
        // messages missing and the comparison below fails.
        while (!output.contains("/end") && !deadline.hasExpired()) {
            oscdump.waitForReadyRead(100);
            output += oscdump.readAllStandardOutput();
        }
        // The process is stopped only after its output has been read, so everything it printed is
        // already in output.
        oscdump.kill();
        oscdump.waitForFinished(kWaitMs);

        // Several probes may have arrived before the first was seen, so every "/probe i 1" line is
        // removed. The expected lines show the client's typing: 3000000000 does not fit an int and
        // goes out with tag f, while "" goes out as an empty string with tag s.
        QStringList messages = DumpedMessages(output);
        messages.removeAll(QStringLiteral("/probe i 1"));
        QCOMPARE(messages,
            QStringList(
                { QStringLiteral("/cue/1/start ifs 5 1.500000 \"hello\""), QStringLiteral("/cue/2/go"),
                    QStringLiteral("/a siffs \"two words\" -7 0.250000 3000000000.000000 \"\""),
                    QStringLiteral("/end i 0") }));
    }
};

// A QCoreApplication is enough here: only processes and UDP sockets are used.
QTEST_GUILESS_MAIN(TestOscLibloInterop)
#include "tst_osc_liblo_interop.moc"
