#pragma once

// Runs a piece of work in a process of its own, so that its peak memory is its
// own, and reports its time (as the child measures it) and peak memory (as the
// system counts it for the child).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mivo::bench {

struct ChildFigures {
    double seconds = -1; // as `work` returned it; -1 when the child failed
    double megabytes = 0; // peak resident memory of the child
    double cpuSeconds = 0; // processor time of the whole child
};

// `work` returns the seconds of what it measures.
inline ChildFigures MeasureInChild(const std::function<double()>& work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const double seconds = work();
        if (::write(pipeFds[1], &seconds, sizeof seconds) != sizeof seconds) {
            std::_Exit(1);
        }
        std::_Exit(0);
    }
    ::close(pipeFds[1]);
    ChildFigures figures;
    if (::read(pipeFds[0], &figures.seconds, sizeof figures.seconds) != sizeof figures.seconds) {
        figures.seconds = -1;
    }
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage {};
    ::wait4(child, &status, 0, &usage);
    figures.megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    figures.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return figures;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace mivo::bench
