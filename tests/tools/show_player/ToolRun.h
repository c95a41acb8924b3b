#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace tool_test {

struct ToolResult {
    int exitCode = -1; // -1 when the program was killed or did not start
    int signal = 0; // the signal that ended it, 0 for none
    bool timedOut = false;
    std::string out;
    std::string err;
};

// `program` started with `arguments` (no shell), its standard output and error
// captured through files in `workFolder`, XDG_DATA_HOME pointed into it, and
// `environment` added. Killed when it goes before it has ended.
class ToolProcess {
public:
    ToolProcess(const std::string& program, const std::vector<std::string>& arguments,
        const std::string& workFolder,
        const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // True once its standard error holds `text`; false when it ended, or
    // `limit` passed, first.
    bool WaitForError(const std::string& text, std::chrono::seconds limit);
    void Signal(int signal);
    // Waits for its end; one that outlasts `limit` is killed and reported as timed out.
    ToolResult Wait(std::chrono::seconds limit = std::chrono::seconds(120));

private:
    bool Ended(int& status);

    std::string outPath_;
    std::string errPath_;
    pid_t child_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

// Runs `program` as ToolProcess does, to its end.
ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments,
    const std::string& workFolder, std::chrono::seconds limit = std::chrono::seconds(120));

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

} // namespace tool_test
