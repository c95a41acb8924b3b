/*
 * Builds the edit panel offscreen from its QML resource with the view's own engine and sizes it
 * 1200 by 400. A failed create throws runtime_error carrying the component's errors. Child returns
 * the item held in a named panel property.
 */
#include "EditPanelFixture.h"

#include <QQmlComponent>
#include <QUrl>

#include <stdexcept>

namespace edits_test {

EditPanelView::EditPanelView()
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/EditPanel.qml")));
    QObject* object = component.create();
    if (object == nullptr) {
        throw std::runtime_error(component.errorString().toStdString());
    }
    panel.reset(qobject_cast<QQuickItem*>(object));
    panel->setSize(QSizeF(1200, 400));
}

EditPanelView::~EditPanelView() = default;

QQuickItem* EditPanelView::Child(const char* property) const
{
    return panel->property(property).value<QQuickItem*>();
}

} // namespace edits_test
