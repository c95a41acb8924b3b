// The console switch: exact "-c" or "--console" after the program name, nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MusicalApp.h"

namespace {

// One command line and whether it should count as asking for the console.
struct Case {
    std::vector<std::string> arguments;
    bool expected;
};

// The arguments are taken by value so their buffers are writable `char*` like `main`'s argv. The
// array ends with a null pointer, as `main`'s does, while argc excludes it.
bool Scan(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return mivo::qt::MusicalApp::HasConsoleSwitch(static_cast<int>(arguments.size()), argv.data());
}

} // namespace

TEST(ConsoleSwitch, OnlyTheExactSwitchesCount)
{
    const std::vector<Case> cases = {
        { { "bellwyn2" }, false },
        { { "bellwyn2", "-c" }, true },
        { { "bellwyn2", "--console" }, true },
        { { "bellwyn2", "a", "--console" }, true },
        { { "bellwyn2", "-c", "-c" }, true },
        { { "-c" }, false }, // the program's own name is not an argument
        { { "bellwyn2", "-C" }, false },
        { { "bellwyn2", "--Console" }, false },
        { { "bellwyn2", "-console" }, false },
        { { "bellwyn2", "--console=yes" }, false },
        { { "bellwyn2", "--consoles" }, false },
        { { "bellwyn2", "-cc" }, false },
        { { "bellwyn2", "--c" }, false },
        { { "bellwyn2", "" }, false },
    };
    // Each argument is wrapped in brackets so a failing case shows empty ones; for example,
    // `{"bellwyn2", ""}` prints `[bellwyn2][]`.
    for (const Case& c : cases) {
        std::string line;
        for (const auto& argument : c.arguments) {
            line += "[" + argument + "]";
        }
        EXPECT_EQ(Scan(c.arguments), c.expected) << line;
    }
}
