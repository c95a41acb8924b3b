/*
 * Runs the test web service as a child process over a temporary root folder. The Add and Set
 * methods write show folders and files under that root before Start. Start passes the root and any
 * extra arguments, then reads the child's merged output until a "listening N" line gives the port
 * that BaseAddress uses. All text the child prints builds up in `output`, which Start, Stop and
 * Output append to. The destructor calls Stop, so a started child never outlives the object.
 */
#include "WebServiceProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Creates the parent folders first. A file that cannot be opened is silently left unwritten.
void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
}

} // namespace

WebServiceProcess::WebServiceProcess()
{
    // Standard output and error are merged, so the listening line and any error text both land in
    // `output`.
    process.setProcessChannelMode(QProcess::MergedChannels);
}

WebServiceProcess::~WebServiceProcess()
{
    Stop();
}

QString WebServiceProcess::ShowFolder(const std::string& showId) const
{
    return root.filePath(QString::fromStdString(showId));
}

void WebServiceProcess::AddShow(const std::string& showId)
{
    QDir().mkpath(ShowFolder(showId));
}

void WebServiceProcess::AddShowFile(
    const std::string& showId, const std::string& name, const QByteArray& content)
{
    WriteFile(ShowFolder(showId) + QStringLiteral("/files/") + QString::fromStdString(name), content);
}

void WebServiceProcess::AddLog(const std::string& showId, const std::string& name, const QByteArray& content)
{
    WriteFile(ShowFolder(showId) + QStringLiteral("/logs/") + QString::fromStdString(name), content);
}

void WebServiceProcess::SetFileList(const std::string& showId, const QByteArray& json)
{
    WriteFile(ShowFolder(showId) + QStringLiteral("/files.json"), json);
}

bool WebServiceProcess::Start(const QStringList& extraArguments)
{
    QStringList arguments { QStringLiteral("--root"), root.path() };
    arguments += extraArguments;
    process.start(QStringLiteral(MIVO_TEST_WEB_SERVICE), arguments);
    if (!process.waitForStarted(60000)) {
        output += "the test web service did not start\n";
        return false;
    }
    // The pattern is matched against all output so far, not just the latest read, so a line split
    // across two reads still matches.
    static const QRegularExpression listening(QStringLiteral("listening (\\d+)"));
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        // Gives up early only when no data came within a second and the child is no longer
        // running. Otherwise it keeps reading until the minute is over.
        if (!process.waitForReadyRead(1000) && process.state() != QProcess::Running) {
            break;
        }
        output += process.readAll();
        const auto match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            // The captured digits become the port; before a successful Start the port is 0.
            port = static_cast<quint16>(match.captured(1).toUInt());
            return true;
        }
    }
    return false;
}

bool WebServiceProcess::StartWithToken(const std::string& token, const QStringList& extraArguments)
{
    const QString tokenFile = root.filePath(QStringLiteral("token"));
    WriteFile(tokenFile, QByteArray::fromStdString(token));
    // The token file's path and name go before the extra arguments.
    return Start(QStringList { QStringLiteral("--token-file"), tokenFile } + extraArguments);
}

void WebServiceProcess::Stop()
{
    if (process.state() != QProcess::NotRunning) {
        // kill ends the child without a chance to clean up. The wait is bounded at 30 seconds.
        process.kill();
        process.waitForFinished(30000);
    }
    // Whatever the child printed before dying is kept, so Output still shows it after Stop.
    if (process.isOpen()) {
        output += process.readAll();
    }
}

QStringList WebServiceProcess::Misbehave(const char* mode, const char* method, const std::string& path)
{
    // E.g. ("stall", "GET", "/shows") gives {"--misbehave", "stall:GET:/shows"}.
    return { QStringLiteral("--misbehave"),
        QStringLiteral("%1:%2:%3")
            .arg(QLatin1String(mode), QLatin1String(method), QString::fromStdString(path)) };
}

std::string WebServiceProcess::BaseAddress() const
{
    return "http://127.0.0.1:" + std::to_string(port);
}

QByteArray WebServiceProcess::Output()
{
    if (process.isOpen()) {
        output += process.readAll();
    }
    return output;
}
