/*
 * Wraps Qt's event delivery in a try block, so a std::exception thrown while handling one event is
 * reported, that event counts as not handled, and the loop keeps running.
 */
#include "GuardedApplication.h"

#include <iostream>

namespace mivo::qt {

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QGuiApplication(argc, argv)
{
}

void GuardedApplication::SetFailureHandler(FailureHandler handler)
{
    failureHandler = std::move(handler);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (failureHandler) {
            failureHandler(e);
        } else {
            std::cerr << "Error: " << e.what() << '\n';
        }
    }
    // This line is reached only after a caught exception; otherwise Qt's own result is returned.
    return false;
}

} // namespace mivo::qt
