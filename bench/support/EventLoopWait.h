#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace mivo::bench {

// Runs the event loop until `done` or `ms` have passed. A running loop, as the
// program's exec(), also deletes what was let go of with deleteLater().
inline void RunLoopUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() >= ms) {
            loop.quit();
        }
    });
    poll.start(2);
    loop.exec();
}

} // namespace mivo::bench
