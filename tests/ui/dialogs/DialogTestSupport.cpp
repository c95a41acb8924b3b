/*
 * Builds the windows the dialog tests drive. makeEngine gives an engine with the resource import
 * path, and createWindow loads a document from the module's resource prefix, keeping the result
 * only if it is a QQuickWindow. The other helpers find, show and click items in that window.
 * SignalRecorder ties each named window signal to its same-named slot with the string-based
 * connect, so every signal reaches record together with the window's visibility at that moment.
 */
#include "DialogTestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace mivo::test {

QString mivoUiDocumentUrl(const QString& file)
{
    return QStringLiteral("qrc:/qt/qml/com/quillmere/mivo_ui/qml/") + file;
}

std::unique_ptr<QQmlEngine> makeEngine()
{
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    return engine;
}

QQuickWindow* createWindow(
    QQmlEngine& engine, const QString& file, const QVariantMap& initialProperties, QString* errors)
{
    QQmlComponent component(&engine, QUrl(mivoUiDocumentUrl(file)));
    // Initial properties are set before the object completes, so bindings on title and text see
    // them from the start. A component that is not ready yields null instead of an object.
    QObject* object
        = component.isReady() ? component.createWithInitialProperties(initialProperties) : nullptr;
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        // An object that loaded but is not a window is deleted, so on null the caller owns
        // nothing.
        delete object;
        if (errors)
            *errors = component.errorString();
    }
    return window;
}

QQuickItem* findItem(QObject* root, const char* objectName)
{
    return root ? root->findChild<QQuickItem*>(QString::fromLatin1(objectName)) : nullptr;
}

bool showAndActivate(QQuickWindow* window)
{
    window->setProperty("visible", true);
    window->requestActivate();
    return QTest::qWaitForWindowActive(window);
}

void clickItem(QQuickWindow* window, QQuickItem* item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

SignalRecorder::SignalRecorder(QQuickWindow* window, const QStringList& signalNames)
    : m_window(window)
{
    for (const QString& name : signalNames) {
        // The leading "2" and "1" are the markers that SIGNAL() and SLOT() prepend, so "accepted"
        // connects accepted() to the slot of the same name. A name with no matching slot here only
        // fails at run time, with a Qt warning.
        const QByteArray signal = QByteArray("2") + name.toLatin1() + "()";
        const QByteArray slot = QByteArray("1") + name.toLatin1() + "()";
        connect(window, signal.constData(), this, slot.constData());
    }
}

void SignalRecorder::record(const QString& name)
{
    signalsSeen << name;
    windowVisibleAt << m_window->isVisible();
}

} // namespace mivo::test
