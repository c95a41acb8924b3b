#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tool_test {

struct ToolResult {
    int exitCode = -1; // -1 when the program was killed or did not start
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` (no shell), its standard output and error
// captured through files in `workFolder`, XDG_DATA_HOME pointed into it. A run
// that outlasts `limit` is killed and reported as timed out.
ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments,
    const std::string& workFolder, std::chrono::seconds limit = std::chrono::seconds(120));

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

} // namespace tool_test
