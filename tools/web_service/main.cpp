// The test web service: serves a folder of shows on 127.0.0.1 and prints
// "listening <port>" once it accepts connections.
#include "MisbehavingOptions.h"
#include "TestWebService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// Serves until the process ends once listening on `bound`, which it prints;
// 0 is a failure to listen.
int Serve(quint16 bound, QCoreApplication& app)
{
    if (bound == 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("listening %u\n", static_cast<unsigned>(bound));
    // Flushing makes the port line reach a reader of a pipe at once, since piped stdout may
    // otherwise stay buffered until exit.
    std::fflush(stdout);
    // The event loop runs until the application quits, and its exit code becomes the process's.
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Test web service for the show download and changelog sharing."));
    parser.addHelpOption();
    const QCommandLineOption root(
        QStringLiteral("root"), QStringLiteral("Folder of shows."), QStringLiteral("folder"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0: any free)."),
        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption tokenFile(QStringLiteral("token-file"),
        QStringLiteral("File holding the token every request must carry."), QStringLiteral("file"));
    const QCommandLineOption stall(QStringLiteral("stall-after"),
        QStringLiteral("Send this many bytes of each file, then hold the connection."),
        QStringLiteral("bytes"));
    const QCommandLineOption misbehave(QStringLiteral("misbehave"),
        QStringLiteral("Misbehave on matching requests: stall, drip, error, close, elsewhere, climb or "
                       "late=SECONDS (see Misbehaviour.h)."),
        QStringLiteral("mode:method:path"));
    parser.addOptions({ root, port, tokenFile, stall, misbehave });
    // These options must be added before process() runs, or the parser would reject them as
    // unknown.
    const auto misbehavingOptions = AddMisbehaviourOptions(parser);
    // process() handles --help and unknown options itself by exiting, so the code below sees only
    // accepted arguments.
    parser.process(app);
    if (!parser.isSet(root)) {
        std::fprintf(stderr, "--root is required\n");
        return 2;
    }
    // When the separate misbehaving options yield modes, they take over entirely, and
    // --token-file, --stall-after and --misbehave are never read.
    if (const auto modes = MisbehaviourOf(parser, misbehavingOptions)) {
        MisbehavingService service(parser.value(root), *modes);
        // toUInt() gives 0 for non-numeric text, so a port such as "abc" asks for any free port.
        return Serve(service.Listen(static_cast<quint16>(parser.value(port).toUInt())), app);
    }
    std::optional<QByteArray> token;
    if (parser.isSet(tokenFile)) {
        QFile file(parser.value(tokenFile));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "the token file cannot be read\n");
            return 2;
        }
        // Trimming drops surrounding whitespace, so a file holding "abc\n" gives the token "abc".
        token = file.readAll().trimmed();
    }
    std::optional<qint64> stallAfter;
    if (parser.isSet(stall)) {
        // toLongLong() gives 0 for non-numeric text, so a malformed count becomes 0 bytes.
        stallAfter = parser.value(stall).toLongLong();
    }
    TestWebService service(parser.value(root), token, stallAfter);
    // --misbehave may repeat, and the rules are added in the order given; the first malformed one
    // ends the process with code 2 before anything listens.
    for (const QString& rule : parser.values(misbehave)) {
        auto misbehaviour = Misbehaviour::Parse(rule);
        if (!misbehaviour) {
            std::fprintf(stderr, "--misbehave takes mode:method:path\n");
            return 2;
        }
        service.AddMisbehaviour(std::move(*misbehaviour));
    }
    return Serve(service.Listen(static_cast<quint16>(parser.value(port).toUInt())), app);
}
