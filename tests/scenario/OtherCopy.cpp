/*
 * Runs a stage in a child copy of this same test binary and drives it from the parent flow. The
 * parent starts the copy with the stage switch, name and home folder, and RunStageIfAsked in the
 * child finds the stage, records the home and runs it. The stage prints the ready line, which
 * WaitReady looks for in the merged output that ReadOutput_ accumulates. Closing the child's stdin
 * (Quit or Release) ends the stage's wait, while Kill ends the child outright.
 */
#include "OtherCopy.h"

#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace scenario {

namespace {

constexpr const char* kStageSwitch = "--scenario-stage";
// The line a stage writes once it is ready.
constexpr const char* kReadyLine = "scenario stage ready";

// A function-local static, set by RunStageIfAsked before the stage runs and read by
// StageRigOptions inside it.
std::filesystem::path& StageHome()
{
    static std::filesystem::path home;
    return home;
}

} // namespace

RigOptions StageRigOptions()
{
    RigOptions options;
    options.home = StageHome();
    return options;
}

void StageReady()
{
    // Stdout is a pipe here, so without the flush the line could sit in the buffer and WaitReady
    // would time out.
    std::printf("%s\n", kReadyLine);
    std::fflush(stdout);
    // The flow closes our standard input to end us cleanly.
    QEventLoop loop;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &loop, [&loop] {
        char buffer[256];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A read of 0 is end of file, which happens once the parent closes its write channel.
        // Interrupted or would-block reads just keep waiting.
        if (read == 0 || (read < 0 && errno != EINTR && errno != EAGAIN)) {
            loop.quit();
        }
    });
    loop.exec();
}

void StageHeld()
{
    std::printf("%s\n", kReadyLine);
    std::fflush(stdout);
    char buffer[256];
    for (;;) {
        // This blocking read runs outside any event loop, so the copy's Qt processing stops until
        // end of file.
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read == 0 || (read < 0 && errno != EINTR)) {
            return;
        }
    }
}

void StageFailed(const char* check, const char* file, int line)
{
    std::fprintf(stderr, "scenario stage: check failed: %s (%s:%d)\n", check, file, line);
    std::fflush(stderr);
    // _Exit skips atexit handlers and static destructors, so nothing a clean shutdown would do
    // runs. The parent then sees exit code 3.
    std::_Exit(3);
}

int RunStageIfAsked(int argc, char** argv)
{
    // Exactly switch, stage and home are expected. Anything else means a normal test run.
    if (argc != 4 || std::strcmp(argv[1], kStageSwitch) != 0) {
        return -1;
    }
    for (const Flow& stage : Stages()) {
        if (std::strcmp(stage.name, argv[2]) == 0) {
            StageHome() = std::filesystem::path(argv[3]);
            stage.run();
            return 0;
        }
    }
    std::fprintf(stderr, "scenario stage: no stage named %s\n", argv[2]);
    return 2;
}

OtherCopy::OtherCopy(const char* stage, const std::filesystem::path& home)
    : process(std::make_unique<QProcess>())
{
    // Merging stderr into stdout makes StageFailed's message show up in Output.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QCoreApplication::applicationFilePath(),
        { QString::fromLatin1(kStageSwitch), QString::fromLatin1(stage),
            QString::fromStdString(home.string()) });
}

OtherCopy::~OtherCopy()
{
    Kill();
}

void OtherCopy::ReadOutput_()
{
    output += process->readAll();
}

bool OtherCopy::WaitReady(int timeoutMs)
{
    QDeadlineTimer limit(timeoutMs);
    // The child is polled in 100 ms slices. When it has ended or time is up, one last read catches
    // a ready line written just before exit.
    while (!output.contains(kReadyLine)) {
        if (process->state() == QProcess::NotRunning || limit.hasExpired()) {
            ReadOutput_();
            return output.contains(kReadyLine);
        }
        process->waitForReadyRead(100);
        ReadOutput_();
    }
    return true;
}

void OtherCopy::Kill()
{
    if (process->state() != QProcess::NotRunning) {
        // SIGKILL on this platform.
        process->kill();
        // Reaped here: a dead copy whose id still stands would look alive.
        process->waitForFinished(30000);
    }
    ReadOutput_();
}

bool OtherCopy::Quit(int timeoutMs)
{
    process->closeWriteChannel();
    const bool ended = process->state() == QProcess::NotRunning || process->waitForFinished(timeoutMs);
    ReadOutput_();
    // Success needs a normal exit with code 0, so a crash or a failed STAGE_CHECK counts as
    // failure.
    return ended && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

void OtherCopy::Release()
{
    // Only end of file is sent, with no wait, so a StageHeld copy resumes and runs on.
    process->closeWriteChannel();
}

qint64 OtherCopy::ProcessId() const
{
    return process->processId();
}

QString OtherCopy::Output()
{
    ReadOutput_();
    return QString::fromLocal8Bit(output);
}

} // namespace scenario
