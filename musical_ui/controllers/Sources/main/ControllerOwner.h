#pragma once

#include <QObject>

#include <memory>

namespace mivo::qt {

// A unique owner of a window controller whose class the owner's header only
// declares. Ownership goes through QObject's virtual destructor, so the holder's
// destructor compiles without the controller's header; only the code that stores
// a controller (reset with a pointer) needs the full class. Reads like
// std::unique_ptr.
template <class T> class ControllerOwner {
public:
    ControllerOwner() = default;
    ControllerOwner(const ControllerOwner&) = delete;
    ControllerOwner& operator=(const ControllerOwner&) = delete;
    ~ControllerOwner() { reset(); }

    // Takes `controller`, deleting the one held before (after letting go of it, so
    // that a controller looking at its owner while it dies finds it empty).
    template <class U> void reset(U* controller)
    {
        std::unique_ptr<QObject> previous(object.release());
        typed = nullptr;
        previous.reset();
        object.reset(controller);
        typed = controller;
    }
    void reset()
    {
        std::unique_ptr<QObject> previous(object.release());
        typed = nullptr;
        previous.reset();
    }

    T* get() const { return typed; }
    T* operator->() const { return typed; }
    T& operator*() const { return *typed; }
    explicit operator bool() const { return typed != nullptr; }
    // The controller as a QObject, for connections made without its class.
    QObject* qobject() const { return object.get(); }

private:
    std::unique_ptr<QObject> object;
    T* typed = nullptr;
};

} // namespace mivo::qt
