#pragma once

// Runs an action inside the application's own event loop and tells how the
// loop ended. The application's own loop, because the program ends it with
// QCoreApplication::exit, which a nested loop would not survive, and ending it
// leaves every other event loop refusing to run until it is entered again.

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <functional>

namespace test_support {

// The code the loop ended with: what the action's exit gave (0 for a program
// that quits), or `stillRunningCode` when nothing ended it within `waitMs`
// after the action.
inline int AppLoopExitCodeAfter(const std::function<void()>& action, int waitMs, int stillRunningCode)
{
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(
        &stop, &QTimer::timeout, [stillRunningCode] { QCoreApplication::exit(stillRunningCode); });
    // The wait starts after the action, so a slow first pass of the loop cannot
    // let it overtake what the action ended.
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&action, &stop, waitMs] {
        action();
        stop.start(waitMs);
    });
    start.start(0);
    return QCoreApplication::exec();
}

} // namespace test_support
