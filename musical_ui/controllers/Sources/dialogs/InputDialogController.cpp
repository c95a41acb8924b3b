#include "InputDialogController.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QWindow>

#include <iostream>

#include "DialogTypeText.h"
#include "HeadingTitle.h"

namespace mivo::qt {

namespace {

// Loaded by its file: Qt 6.4 cannot load a component by module and type name.
const QUrl kInputWindowUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/mivo_ui/qml/FlatInputWindow.qml"));

} // namespace

InputDialogController::InputDialogController(const std::string& text, const std::string& title, int type,
    QObject* parent, QQmlEngine* engine, std::function<void(std::string)> onAccepted, QWindow* owner)
    : QObject(parent)
{
    QQmlComponent component(engine, kInputWindowUrl, QQmlComponent::PreferSynchronous);
    if (component.isError()) {
        for (const QQmlError& e : component.errors()) {
            std::cerr << e.toString().toLocal8Bit().constData() << "\n";
        }
        return;
    }
    window = component.create(engine->rootContext());
    if (window == nullptr) {
        for (const QQmlError& e : component.errors()) {
            std::cerr << e.toString().toLocal8Bit().constData() << "\n";
        }
        return;
    }
    window->setProperty("title", QString::fromStdString(title));
    window->setProperty("text", QString::fromStdString(text));
    window->setProperty("type", DialogTypeText(type));
    ShowHeadingAsTitle(window);
    // Before it is shown: the window manager learns whom a window belongs to as
    // it maps it. Without an owner a dialog would belong to an invisible window
    // of the program's, and its owner could be raised over it.
    if (auto* asWindow = qobject_cast<QWindow*>(window.data()); asWindow != nullptr && owner != nullptr) {
        asWindow->setTransientParent(owner);
    }
    connect(window, SIGNAL(accepted()), this, SLOT(accepted()));
    this->onAccepted = std::move(onAccepted);
    window->setProperty("visible", true);
}

QObject* InputDialogController::GetQmlObject() const
{
    return window;
}

void InputDialogController::SetProperty(const QString& name, const QVariant& value)
{
    if (window == nullptr) {
        return;
    }
    window->setProperty(name.toUtf8().constData(), value);
}

void InputDialogController::accepted()
{
    if (window == nullptr) {
        return;
    }
    const QString value = window->property("value").toString();
    if (onAccepted) {
        onAccepted(value.toStdString());
    }
}

} // namespace mivo::qt
