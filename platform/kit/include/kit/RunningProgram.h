#pragma once

#include <string>

namespace kit {

// What a process of this machine runs, held against a program's name: how a
// lock or a folder that names the process id of its maker tells whether its
// maker still runs. A process id names nothing for long: once its process has
// ended, the id is given to the next process started, of any program.
enum class RunningProgram {
    // No process has the id (or only one that has ended and waits to be
    // reaped by whoever started it).
    None,
    // The process runs another program: the id has been given again.
    Another,
    // The process runs the named program.
    Named,
    // The process runs, but what it runs cannot be read (no /proc).
    Unknown,
};

// What process `pid` runs, held against the program named `program` (its
// executable's file name, as this process's ProgramName gives it). Where the
// executable cannot be read (a process of another user), the process's name
// (its first 15 bytes) tells instead. An executable replaced on disk since the
// process started (an update) is still the program it was.
RunningProgram ProgramRunningAs(long long pid, const std::string& program);

// The file name of this process's executable; empty where it cannot be read.
std::string ProgramName();

} // namespace kit
