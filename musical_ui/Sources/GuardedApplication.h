#pragma once

#include <QGuiApplication>

#include <exception>
#include <functional>

namespace mivo::qt {

// The program's QGuiApplication. An exception that an event handler lets out
// would otherwise unwind through Qt's event loop, which does not survive it:
// here it stops at the delivery of that one event and goes to the handler.
class GuardedApplication : public QGuiApplication {
    Q_OBJECT
public:
    using FailureHandler = std::function<void(const std::exception&)>;

    // Qt keeps a reference to `argc`: it must outlive the application.
    GuardedApplication(int& argc, char** argv);

    void SetFailureHandler(FailureHandler handler);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    FailureHandler failureHandler;
};

} // namespace mivo::qt
