/*
 * Starts a program in a forked child whose standard output and error go to two files in the work
 * folder. The parent never blocks on the child except when killing it. Ended polls with WNOHANG
 * and keeps the status once reaped, so a child is never waited on twice. WaitForError re-reads the
 * error file until the text shows up. Wait polls until the end or a deadline, and the destructor
 * kills any child not yet reaped.
 */
#include "ToolRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tool_test {
namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ToolProcess::ToolProcess(const std::string& program, const std::vector<std::string>& arguments,
    const std::string& workFolder, const std::vector<std::pair<std::string, std::string>>& environment)
    : outPath_(workFolder + "/tool.out")
    , errPath_(workFolder + "/tool.err")
{
    const std::string dataHome = workFolder + "/data";
    std::filesystem::create_directories(dataHome);
    // What an earlier run said is not this one's, also before this one starts.
    std::ofstream(outPath_, std::ios::trunc);
    std::ofstream(errPath_, std::ios::trunc);

    // The argv pointers point into `program` and `arguments`, which stay alive until execv. execv
    // does not write through them, so the const_cast is harmless.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);

    // On fork failure child_ is -1: Wait reports "fork failed", and Ended counts it as ended.
    child_ = fork();
    if (child_ == 0) {
        const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // 127 is the exit code when redirecting fails, and also when execv fails below.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(127);
        }
        // XDG_DATA_HOME is set first so that an entry in `environment` can override it.
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
}

ToolProcess::~ToolProcess()
{
    int status = 0;
    if (child_ > 0 && !Ended(status)) {
        kill(child_, SIGKILL);
        waitpid(child_, &status, 0);
    }
}

bool ToolProcess::Ended(int& status)
{
    // Once reaped, the status lives in status_, because a second waitpid on that pid would fail or
    // could hit a reused pid.
    if (!reaped_ && child_ > 0 && waitpid(child_, &status_, WNOHANG) == child_) {
        reaped_ = true;
    }
    status = status_;
    return reaped_ || child_ <= 0;
}

bool ToolProcess::WaitForError(const std::string& text, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadAll(errPath_).find(text) != std::string::npos) {
            return true;
        }
        if (Ended(status)) {
            // Checked once more after the end, since the text may have been written between the
            // last read and the exit.
            return ReadAll(errPath_).find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void ToolProcess::Signal(int signal)
{
    int status = 0;
    // Only a child not yet reaped is signalled, so a reused pid is never hit.
    if (!Ended(status)) {
        kill(child_, signal);
    }
}

ToolResult ToolProcess::Wait(std::chrono::seconds limit)
{
    ToolResult result;
    if (child_ < 0) {
        result.err = "fork failed";
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (!Ended(status)) {
        if (std::chrono::steady_clock::now() > deadline) {
            // A timed-out run keeps exitCode -1 and signal 0, even though SIGKILL ended it.
            kill(child_, SIGKILL);
            waitpid(child_, &status_, 0);
            reaped_ = true;
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The status comes from status_, which is filled either by Ended's reap or by the kill path
    // above.
    if (!result.timedOut && WIFEXITED(status_)) {
        result.exitCode = WEXITSTATUS(status_);
    }
    if (!result.timedOut && WIFSIGNALED(status_)) {
        result.signal = WTERMSIG(status_);
    }
    result.out = ReadAll(outPath_);
    result.err = ReadAll(errPath_);
    return result;
}

ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments,
    const std::string& workFolder, std::chrono::seconds limit)
{
    return ToolProcess(program, arguments, workFolder).Wait(limit);
}

// getline drops each '\n'. "a\nb" and "a\nb\n" both give {"a", "b"}, and empty text gives none.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace tool_test
