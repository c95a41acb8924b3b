#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <string>

class QQmlEngine;

// The window's closing event type is private in Qt 6.4. Controllers only pass the
// pointer along (connected by signature text), so an opaque declaration is enough
// for the meta-object. Do not include Qt's private event header in the same file.
class QQuickCloseEvent;
Q_DECLARE_OPAQUE_POINTER(QQuickCloseEvent*)

namespace mivo::qt {

// Base of every controller that drives a piece of the user interface. A controller
// either creates its QML object from a file (and usually owns it) or wraps an
// object that already exists, for example a view of the main window. Failures are
// reported through `information` and `error`; the main window shows them.
//
// GUI thread only.
class QmlController : public QObject {
    Q_OBJECT
public:
    // Creates the object from `qmlFile` in the engine's root context. The initial
    // properties are applied before any binding is evaluated. Creation failures
    // go to standard error and leave the controller without an object.
    QmlController(QQmlEngine* engine, const QUrl& qmlFile, QObject* parent, bool ownsQmlObject,
        const QVariantMap& initialProperties = {});
    // Wraps an existing object for the controller's whole life; deletes it only
    // when told it owns it.
    QmlController(QObject* existingQmlObject, QQmlEngine* engine, bool ownsQmlObject = false);
    ~QmlController() override;

    QmlController(const QmlController&) = delete;
    QmlController& operator=(const QmlController&) = delete;

    // Schedules deletion of an owned object; the controller forgets it either way
    // only when it owns it, so calling this twice schedules one deletion.
    void DeleteQmlObject();

    // Hands an owned object over to the caller, who then answers for it; null
    // when the controller owns none. The controller is left without an object.
    QObject* TakeQmlObject();

    QObject* GetQmlObject() const;
    QQmlEngine* GetEngine() const;

    // Throws std::runtime_error when there is no object. Virtual: a controller
    // whose view may come and go keeps these itself.
    virtual void SetVisible(bool visible);
    virtual int GetX() const;
    virtual int GetRightEdge() const;
    virtual void SetZ(int z);

signals:
    void information(std::string message, std::string title);
    void error(std::string message, std::string title);

public slots:
    void Closing_(QQuickCloseEvent* event);

protected:
    // Makes an object as the first constructor does and hands it to the caller;
    // null on failure (reported on standard error).
    static QObject* CreateQmlObject(
        QQmlEngine* engine, const QUrl& qmlFile, QObject* parent, const QVariantMap& initialProperties);

    // Connects the window's closing signal to Closing_, so a closed window is
    // disposed of. Returns false when the object is not a window.
    bool ConnectWindowClosing();

    // Gives an owned controller (one that has handed its object over or never
    // had one) a new object to own.
    void AdoptQmlObject(QObject* object);

private:
    QQmlEngine* engine = nullptr;
    // Guarded: a parent given at creation may destroy the object before we do.
    QPointer<QObject> qmlObject;
    bool ownsQmlObject = false;
};

} // namespace mivo::qt
