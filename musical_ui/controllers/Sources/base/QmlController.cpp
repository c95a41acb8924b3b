#include "QmlController.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>
#include <QWindow>

#include <QHash>
#include <QPointer>
#include <QVector>

#include <iostream>
#include <stdexcept>

namespace mivo::qt {

namespace {

void PrintErrors(const QList<QQmlError>& errors)
{
    for (const QQmlError& e : errors) {
        std::cerr << e.toString().toLocal8Bit().constData() << '\n';
    }
}

// Ties a freshly made object to its parent before completion: the parent owns it,
// an item is drawn inside its parent item, a window stays in front of its parent.
void AdoptByParent(QObject* object, QObject* parent)
{
    object->setParent(parent);
    if (!object->isWindowType()) {
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            if (auto* parentItem = qobject_cast<QQuickItem*>(parent)) {
                item->setParentItem(parentItem);
            } else if (auto* parentWindow = qobject_cast<QQuickWindow*>(parent)) {
                item->setParentItem(parentWindow->contentItem());
            }
        }
    }
    object->setProperty("transientParent", QVariant::fromValue(parent));
}

// Compiled components kept per engine and file: a timeline builds hundreds of
// items from the same few files around every edit, and loading the component
// again for each costs more than making the item. A component is lent out while
// it makes an object (a creation may start another one of the same file before
// it completes) and given back after; it belongs to its engine and dies with it.
class ComponentLoan {
public:
    ComponentLoan(QQmlEngine* engine, const QUrl& url)
        : engine(engine)
        , url(url)
    {
        QVector<QPointer<QQmlComponent>>& idle = Idle();
        while (!idle.isEmpty() && component == nullptr) {
            component = idle.takeLast();
        }
        if (component == nullptr) {
            component = new QQmlComponent(engine, url, QQmlComponent::PreferSynchronous, engine);
        }
    }
    ~ComponentLoan()
    {
        // A component in error is dropped, so a later creation tries the file again.
        if (component != nullptr && component->isReady()) {
            Idle().append(component);
        } else {
            delete component;
        }
    }
    ComponentLoan(const ComponentLoan&) = delete;
    ComponentLoan& operator=(const ComponentLoan&) = delete;

    QQmlComponent& operator*() const { return *component; }

private:
    QVector<QPointer<QQmlComponent>>& Idle()
    {
        // Keyed by the engine's address; the guarded pointers go null when an
        // engine at that address is gone, so a new engine there makes its own.
        static QHash<QQmlEngine*, QHash<QUrl, QVector<QPointer<QQmlComponent>>>> cache;
        return cache[engine][url];
    }

    QQmlEngine* engine;
    QUrl url;
    QPointer<QQmlComponent> component;
};

} // namespace

QmlController::QmlController(QQmlEngine* engine, const QUrl& qmlFile, QObject* parent, bool ownsQmlObject,
    const QVariantMap& initialProperties)
    : QmlController(CreateQmlObject(engine, qmlFile, parent, initialProperties), engine, ownsQmlObject)
{
}

QObject* QmlController::CreateQmlObject(
    QQmlEngine* engine, const QUrl& qmlFile, QObject* parent, const QVariantMap& initialProperties)
{
    const ComponentLoan loan(engine, qmlFile);
    QQmlComponent& component = *loan;
    if (component.isError()) {
        PrintErrors(component.errors());
        std::cerr << '\n';
        return nullptr;
    }

    QObject* object = component.beginCreate(engine->rootContext());
    if (object != nullptr) {
        component.setInitialProperties(object, initialProperties);
        if (parent != nullptr) {
            AdoptByParent(object, parent);
        }
        // An initial property the document does not declare is our own mistake,
        // but the object is still usable: say so and go on.
        const qsizetype errorsBefore = component.errors().size();
        PrintErrors(component.errors());
        component.completeCreate();
        if (component.errors().size() == errorsBefore) {
            return object;
        }
        // Completion only adds errors for required properties left unset: the
        // object is half made and must not be shown or driven.
        delete object;
    }
    std::cerr << "Failed to create " << qmlFile.toString().toLocal8Bit().constData() << '\n';
    PrintErrors(component.errors());
    return nullptr;
}

QmlController::QmlController(QObject* existingQmlObject, QQmlEngine* engine, bool ownsQmlObject)
    : engine(engine)
    , qmlObject(existingQmlObject)
    , ownsQmlObject(ownsQmlObject)
{
}

QmlController::~QmlController()
{
    DeleteQmlObject();
}

void QmlController::DeleteQmlObject()
{
    if (qmlObject != nullptr && ownsQmlObject) {
        // Deferred: this runs inside the window's own closing signal.
        qmlObject->deleteLater();
        qmlObject = nullptr;
    }
}

void QmlController::Closing_(QQuickCloseEvent* /*event*/)
{
    DeleteQmlObject();
}

bool QmlController::ConnectWindowClosing()
{
    if (qmlObject == nullptr || !qmlObject->isWindowType()) {
        return false;
    }
    return static_cast<bool>(
        connect(qmlObject, SIGNAL(closing(QQuickCloseEvent*)), this, SLOT(Closing_(QQuickCloseEvent*))));
}

QObject* QmlController::TakeQmlObject()
{
    if (!ownsQmlObject) {
        return nullptr;
    }
    QObject* object = qmlObject;
    qmlObject = nullptr;
    return object;
}

void QmlController::AdoptQmlObject(QObject* object)
{
    DeleteQmlObject();
    qmlObject = object;
    ownsQmlObject = true;
}

QObject* QmlController::GetQmlObject() const
{
    return qmlObject;
}

QQmlEngine* QmlController::GetEngine() const
{
    return engine;
}

void QmlController::SetVisible(bool visible)
{
    if (qmlObject == nullptr) {
        throw std::runtime_error("Cannot Set QML Object visible. Qml Object is null.");
    }
    qmlObject->setProperty("visible", visible);
}

int QmlController::GetX() const
{
    // Layout code asks only controllers that have an object; 0 keeps a mistake harmless.
    if (qmlObject == nullptr) {
        return 0;
    }
    return qmlObject->property("x").toInt();
}

int QmlController::GetRightEdge() const
{
    if (qmlObject == nullptr) {
        return 0;
    }
    const int x = qmlObject->property("x").toInt();
    return x + qmlObject->property("width").toInt();
}

void QmlController::SetZ(int z)
{
    if (auto* item = qobject_cast<QQuickItem*>(qmlObject)) {
        item->setZ(static_cast<qreal>(z));
    }
}

} // namespace mivo::qt
