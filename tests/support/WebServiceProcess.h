#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

// The test web service (tools/web_service) run as a child process on
// 127.0.0.1 over a folder of shows that the test fills. Everything the server
// prints is kept, so tests can look for what must never be printed.
class WebServiceProcess {
public:
    WebServiceProcess();
    ~WebServiceProcess();

    // <root>/<showId>: a show the service knows, with no files or logs yet.
    void AddShow(const std::string& showId);
    // <root>/<showId>/files/<name>
    void AddShowFile(const std::string& showId, const std::string& name, const QByteArray& content);
    // <root>/<showId>/logs/<name>
    void AddLog(const std::string& showId, const std::string& name, const QByteArray& content);
    // <root>/<showId>/files.json
    void SetFileList(const std::string& showId, const QByteArray& json);
    QString ShowFolder(const std::string& showId) const;

    // Starts the server; false (with the reason in Output) when it does not
    // come up within a minute.
    bool Start(const QStringList& extraArguments = {});
    // Starts it with a token every request must carry.
    bool StartWithToken(const std::string& token, const QStringList& extraArguments = {});
    void Stop();

    // The arguments that make the server misbehave on requests of `method` whose
    // path starts with `path` (tools/web_service/Misbehaviour.h): "stall",
    // "drip", "error", "close", "elsewhere", "climb", "late=SECONDS".
    static QStringList Misbehave(const char* mode, const char* method, const std::string& path);

    std::string BaseAddress() const;
    // All the server printed so far.
    QByteArray Output();

private:
    QTemporaryDir root;
    QProcess process;
    QByteArray output;
    quint16 port = 0;
};
