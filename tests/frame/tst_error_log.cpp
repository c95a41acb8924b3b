/*
 * Tests ErrorLog, which the cases expect to have written a header once constructed and to append
 * numbered entries to the given stream, copying both to the console. Each case builds the log over
 * an ostringstream and swaps std::cerr and std::cout into buffers with StreamCapture, then
 * compares the file text with the captured console text: the header is expected on standard error,
 * exception entries and written lines on standard output. The volume list comes from a callback
 * built with Volume, so the mounted-volume section is fixed. The static HashedMachineId and
 * FormatMountedVolumes are also tested on their own through data-driven rows.
 */
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ErrorLog.h"
#include "Watchdog.h"
#include "kit/Exceptions.h"

using mivo::ErrorLog;
using mivo::MountedVolume;

namespace {

// Dashed rule of 43 characters that the expected header places between its sections.
const std::string kSeparator(43, '-');
// Bytes per GiB; volume sizes are built as multiples of it so the expected figures come out exact,
// e.g. 1.5 * kGiB must print as 1.5GB.
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

// Redirects a standard stream into a buffer while it lives.
class StreamCapture {
public:
    // Members are initialized in declaration order, so captured exists before previous is set from
    // the swap; declaring captured after previous would hand rdbuf a buffer not yet constructed.
    explicit StreamCapture(std::ostream& stream)
        : stream(stream)
        , previous(stream.rdbuf(captured.rdbuf()))
    {
    }
    // Runs before captured is destroyed, so the stream is given back its own buffer while the
    // captured one still exists.
    ~StreamCapture() { stream.rdbuf(previous); }
    std::string Text() const { return captured.str(); }

private:
    std::ostream& stream;
    std::ostringstream captured;
    std::streambuf* previous;
};

// Splits on '\n'; a trailing newline yields no empty last element, so "a\nb\n" gives two lines and
// the final newline has to be checked separately.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Qt strings are expected in the log in the local 8-bit encoding, so expected text is converted
// the same way.
std::string Local8Bit(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

// Every volume shares root "/mnt/x" and file system "ext4"; only the name, the sizes and the valid
// and ready flags vary between cases.
MountedVolume Volume(
    std::string name, double availableBytes, double totalBytes, bool valid = true, bool ready = true)
{
    return MountedVolume { std::move(name), "/mnt/x", "ext4", availableBytes, totalBytes, valid, ready };
}

// Declared in the anonymous namespace, so its reported type name is "(anonymous
// namespace)::DamagedShow", which exceptionEntry expects.
struct DamagedShow : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// Lets the volume list be a QTest data column in mountedVolumes_data.
Q_DECLARE_METATYPE(std::vector<MountedVolume>)

class ErrorLogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Points XDG_DATA_HOME at a temporary directory that lives as long as the test object, so
        // nothing is written into the real user data directory.
        QVERIFY(dataHome.isValid());
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    }

    void headerLineByLine()
    {
        std::ostringstream file;
        StreamCapture cerr(std::cerr);
        // The "card" volume is not ready, so only "data" is expected under Mounted Volumes.
        ErrorLog log(file, "Bell|wyn", "2.6.0 - ", [] {
            return std::vector<MountedVolume> { Volume("data", 1.5 * kGiB, 476.3 * kGiB),
                Volume("card", 0, 0, true, false) };
        });

        const std::vector<std::string> lines = Lines(file.str());
        const std::vector<std::string> expectedBefore = {
            "Quillmere Error Log",
            kSeparator,
            "Application: Bell|wyn",
            "Version: 2.6.0 - ",
        };
        const std::vector<std::string> expectedAfter = {
            kSeparator,
            "System Information:",
            "CPU Architecture: " + Local8Bit(QSysInfo::currentCpuArchitecture()),
            "Product Type: " + Local8Bit(QSysInfo::prettyProductName()),
            "Kernel Type: " + Local8Bit(QSysInfo::kernelType()),
            "Kernel Version: " + Local8Bit(QSysInfo::kernelVersion()),
            "Hashed Machine ID: " + ErrorLog::HashedMachineId(QSysInfo::machineHostName().toLocal8Bit()),
            kSeparator,
            "Mounted Volumes:",
            "\tName: data \tRoot:/mnt/x \tFileSys:ext4 \tDisk Spaces:1.5GB/476.3GB",
            kSeparator,
        };
        // The one extra line is the creation time, which sits at index 4 between the two fixed
        // blocks and is matched by pattern because it changes with each run.
        QCOMPARE(lines.size(), expectedBefore.size() + 1 + expectedAfter.size());
        for (std::size_t i = 0; i < expectedBefore.size(); ++i) {
            QCOMPARE(lines[i], expectedBefore[i]);
        }
        // ctime's form: "Www Mmm dd hh:mm:ss yyyy".
        const QRegularExpression created(QStringLiteral(
            "^Log Created on: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 123]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}$"));
        QVERIFY2(created.match(QString::fromStdString(lines[4])).hasMatch(), lines[4].c_str());
        for (std::size_t i = 0; i < expectedAfter.size(); ++i) {
            QCOMPARE(lines[expectedBefore.size() + 1 + i], expectedAfter[i]);
        }
        // Lines drops the final newline, so it is checked here.
        QVERIFY(file.str().back() == '\n');

        const std::string host = Local8Bit(QSysInfo::machineHostName());
        // A very short host name could turn up by chance elsewhere in the header, so the check is
        // skipped for those.
        if (host.size() >= 4) {
            QVERIFY2(file.str().find(host) == std::string::npos, "the host name itself is never written");
        }
        // The same header reaches standard error for the console.
        QCOMPARE(cerr.Text(), file.str());
    }

    void machineIdHash_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // Reference vectors of 64-bit FNV-1a.
        QTest::newRow("empty") << QByteArray("") << "cbf29ce484222325";
        QTest::newRow("a") << QByteArray("a") << "af63dc4c8601ec8c";
        QTest::newRow("foobar") << QByteArray("foobar") << "85944171f73967e8";
        // Its hash is 0x0522075913928591: no leading zero is written.
        QTest::newRow("leading zero dropped") << QByteArray("stage-1000") << "522075913928591";
    }

    void machineIdHash()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(ErrorLog::HashedMachineId(bytes)), expected);
    }

    void mountedVolumes_data()
    {
        QTest::addColumn<std::vector<MountedVolume>>("volumes");
        QTest::addColumn<QString>("expected");
        const QString heading = QStringLiteral("Mounted Volumes:\n");
        QTest::newRow("none") << std::vector<MountedVolume> {} << heading + "None.\n";
        // "None." is written only for an empty list; when every volume is filtered out as invalid
        // or not ready, only the heading remains.
        QTest::newRow("none valid and ready") << std::vector<MountedVolume> {
            Volume("a", kGiB, kGiB, false, true), Volume("b", kGiB, kGiB, true, false)
        } << heading;
        // 127071976161 / kGiB is just under 118.345 and prints with six significant digits;
        // 511423230771 / kGiB is just under 476.3, rounds to 476.300 and prints without trailing
        // zeros.
        QTest::newRow("six significant digits")
            << std::vector<MountedVolume> { Volume("root", 127071976161.0, 511423230771.0) }
            << heading + "\tName: root \tRoot:/mnt/x \tFileSys:ext4 \tDisk Spaces:118.345GB/476.3GB\n";
        // An empty name leaves two spaces after "Name:", no free space prints as 0GB, and 1234567
        // GiB needs seven digits, so it switches to exponent form.
        QTest::newRow("empty and huge")
            << std::vector<MountedVolume> { Volume("", 0, 1234567.0 * kGiB) }
            << heading + "\tName:  \tRoot:/mnt/x \tFileSys:ext4 \tDisk Spaces:0GB/1.23457e+06GB\n";
        // Volumes keep their given order, and the not-ready "two" leaves no line behind.
        QTest::newRow("order kept, not ready skipped")
            << std::vector<MountedVolume> { Volume("one", kGiB, 2 * kGiB),
                   Volume("two", 0, kGiB, true, false), Volume("three", 0.5 * kGiB, kGiB) }
            << heading + "\tName: one \tRoot:/mnt/x \tFileSys:ext4 \tDisk Spaces:1GB/2GB\n"
                + "\tName: three \tRoot:/mnt/x \tFileSys:ext4 \tDisk Spaces:0.5GB/1GB\n";
    }

    void mountedVolumes()
    {
        QFETCH(std::vector<MountedVolume>, volumes);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(ErrorLog::FormatMountedVolumes(volumes)), expected);
    }

    void exceptionEntry_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::newRow("std::runtime_error") << "std::runtime_error";
        QTest::newRow("kit::IoError") << "kit::IoError";
        QTest::newRow("local type") << "(anonymous namespace)::DamagedShow";
    }

    void exceptionEntry()
    {
        QFETCH(QString, typeName);
        std::ostringstream file;
        StreamCapture cerr(std::cerr);
        StreamCapture cout(std::cout);
        ErrorLog log(file, "Bell|wyn", "2.6.0 - ", [] { return std::vector<MountedVolume> {}; });
        // Header size is taken now so that only the entry appended by LogException is examined.
        const std::size_t headerSize = file.str().size();

        if (typeName == "std::runtime_error") {
            log.LogException(std::runtime_error("The show folder is missing."));
        } else if (typeName == "kit::IoError") {
            log.LogException(kit::IoError("The show folder is missing."));
        } else {
            log.LogException(DamagedShow("The show folder is missing."));
        }

        const std::string entry = file.str().substr(headerSize);
        // The leading number is not fixed, so it is matched as digits; the type name is escaped so
        // the parentheses in the local type's name are read literally.
        const QRegularExpression form(
            QStringLiteral("^\\d+: An EXCEPTION has been generated by the system\\.\n\tException type: %1\n"
                           "\tException: The show folder is missing\\.\n\n$")
                .arg(QRegularExpression::escape(typeName)));
        QVERIFY2(form.match(QString::fromStdString(entry)).hasMatch(), entry.c_str());
        // Exception entries go to standard output, unlike the header.
        QCOMPARE(cout.Text(), entry);
    }

    void linesFromEightThreadsNeverInterleave()
    {
        constexpr int kThreads = 8;
        constexpr int kLinesEach = 400;
        // A 300-character payload makes each line long enough that unsynchronized writes from
        // eight threads would be likely to mix within a line.
        const std::string payload(300, 'x');
        std::ostringstream file;
        StreamCapture cerr(std::cerr);
        StreamCapture cout(std::cout);
        ErrorLog log(file, "Bell|wyn", "2.6.0 - ", [] { return std::vector<MountedVolume> {}; });
        const std::size_t headerSize = file.str().size();

        mivo::test::RunWithWatchdog([&] {
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
                threads.emplace_back([&log, &payload, t] {
                    for (int i = 0; i < kLinesEach; ++i) {
                        log.WriteLine("T" + std::to_string(t) + " L" + std::to_string(i) + " " + payload);
                    }
                });
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
        });

        // The header is skipped so that only the written lines are counted.
        const std::string entries = file.str().substr(headerSize);
        const std::vector<std::string> lines = Lines(entries);
        // 8 × 400 = 3200 lines, so none was lost or merged with another.
        QCOMPARE(lines.size(), std::size_t(kThreads * kLinesEach));
        const QRegularExpression form(QStringLiteral("^(\\d+): T(\\d) L(\\d+) x{300}$"));
        // Next line number expected from each thread; each thread's lines must appear in the order
        // it wrote them, L0 to L399, with none missing.
        std::vector<int> nextLine(kThreads, 0);
        unsigned long long lastCount = 0;
        for (const std::string& line : lines) {
            const auto match = form.match(QString::fromStdString(line));
            QVERIFY2(match.hasMatch(), line.c_str());
            const unsigned long long count = match.captured(1).toULongLong();
            const int thread = match.captured(2).toInt();
            QVERIFY(count >= lastCount); // written in the order taken
            lastCount = count;
            QCOMPARE(match.captured(3).toInt(), nextLine[thread]);
            ++nextLine[thread];
        }
        // The console copy must match the file byte for byte, so it received the same lines in the
        // same order.
        QCOMPARE(cout.Text(), entries);
    }

private:
    QTemporaryDir dataHome;
};

QTEST_MAIN(ErrorLogTest)
#include "tst_error_log.moc"
