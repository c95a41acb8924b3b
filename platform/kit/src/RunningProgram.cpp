#include "kit/RunningProgram.h"

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <string_view>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace kit {

namespace {

// The kernel's process names are this long at most (TASK_COMM_LEN less its NUL).
constexpr std::size_t kProcessNameLength = 15;

std::string ProcFile(long long pid, const char* name)
{
    return "/proc/" + std::to_string(pid) + "/" + name;
}

// The file name the link at `link` points to; empty where it cannot be read.
std::string LinkedFileName(const std::string& link)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return {};
    }
    std::string name(target, static_cast<std::size_t>(length));
    // The kernel's mark of an executable replaced or removed since it was started.
    constexpr std::string_view kDeleted = " (deleted)";
    if (name.size() > kDeleted.size()
        && name.compare(name.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
        name.resize(name.size() - kDeleted.size());
    }
    return name.substr(name.find_last_of('/') + 1);
}

} // namespace

RunningProgram ProgramRunningAs(long long pid, const std::string& program)
{
    if (pid <= 0 || pid > INT_MAX) {
        return RunningProgram::None;
    }
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        return RunningProgram::None;
    }
    // "<pid> (<name>) <state> ...": the name may hold any byte, ')' too.
    std::ifstream statFile(ProcFile(pid, "stat"));
    const std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open || close + 2 >= stat.size()) {
        return RunningProgram::Unknown;
    }
    const char state = stat[close + 2];
    if (state == 'Z' || state == 'X') {
        return RunningProgram::None;
    }
    if (const std::string executable = LinkedFileName(ProcFile(pid, "exe")); !executable.empty()) {
        return executable == program ? RunningProgram::Named : RunningProgram::Another;
    }
    const std::string name = stat.substr(open + 1, close - open - 1);
    return name == program.substr(0, kProcessNameLength) ? RunningProgram::Named : RunningProgram::Another;
}

std::string ProgramName()
{
    return LinkedFileName("/proc/self/exe");
}

} // namespace kit
