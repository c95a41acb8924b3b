/*
 * Builds and drives the view of one timeline item. A view is taken from the pool when one is
 * parked there for the same file and row; otherwise a new one is created with the given
 * properties, and the result is handed to QmlController. A click toggles the item's selection and
 * is re-emitted with the event. Double clicks and drags are passed on as signals. ParkView gives
 * the view back to the pool and leaves the controller without one, after which SetViewProperty
 * writes nothing.
 */
#include "MivoEventController.h"

#include "TimelineViewPool.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QVariant>

namespace mivo::qt {

namespace {

QVariantMap WithEditable(QVariantMap properties, bool editable)
{
    // The view starts not editable: only an editable item says so.
    if (editable) {
        properties.insert(QStringLiteral("editable"), true);
    }
    return properties;
}

} // namespace

QObject* MivoEventController::ReuseOrCreateView(TimelineViewPool* pool, QQmlEngine* engine,
    const QUrl& viewUrl, QObject* parentItem, const QVariantMap& properties, bool editable)
{
    // With no pool, or no parked view for this file and row, a fresh view is created.
    QQuickItem* view = pool != nullptr ? pool->Take(viewUrl, parentItem) : nullptr;
    if (view == nullptr) {
        // A created view gets "editable" only when it is true; false is left to the QML default.
        return CreateQmlObject(engine, viewUrl, parentItem, WithEditable(properties, editable));
    }
    // Back to a new view's state first, then this item's properties over it.
    // Only changed values are written: an unchanged item's view then neither
    // lays out its text again nor makes script values.
    QMetaObject::invokeMethod(view, "restore");
    const auto write = [view](const char* name, const QVariant& value) {
        if (view->property(name) != value) {
            view->setProperty(name, value);
        }
    };
    for (auto property = properties.begin(); property != properties.end(); ++property) {
        // setProperty takes a char pointer, so the key is converted to UTF-8; the temporary byte
        // array lives until write returns.
        write(property.key().toUtf8().constData(), property.value());
    }
    // Written on every reuse, unlike the created path, so a view parked by an editable item is
    // turned back to false for a non-editable one.
    write("editable", editable);
    view->setVisible(true);
    return view;
}

MivoEventController::MivoEventController(const cmn::MivoEvent* event, bool editable, QQmlEngine* engine,
    const QUrl& viewUrl, QObject* parentItem, const QVariantMap& initialProperties, TimelineViewPool* pool)
    : QmlController(
        ReuseOrCreateView(pool, engine, viewUrl, parentItem, initialProperties, editable), engine, true)
    , viewUrl(viewUrl)
    , parentItem(parentItem)
    , event(event)
    , editable(editable)
{
    if (QObject* view = GetQmlObject()) {
        // Only clicked() is wired in this constructor; DoubleClicked_ and Dragged_ get no
        // connection here.
        connect(view, SIGNAL(clicked()), this, SLOT(Clicked_()));
    }
}

void MivoEventController::ParkView(TimelineViewPool& pool)
{
    // The view is parked under the file and row it was made for, the same key ReuseOrCreateView
    // looks up.
    pool.Park(TakeQmlObject(), viewUrl, parentItem);
}

void MivoEventController::SetSelected(bool value)
{
    selected = value;
    // The flag is kept even with no view; the view write is then skipped.
    SetViewProperty("selected", selected);
}

void MivoEventController::Clicked_()
{
    // The flip happens before the signal, so listeners see the new state through IsSelected.
    SetSelected(!selected);
    emit SelectedSignal(event);
}

void MivoEventController::DoubleClicked_()
{
    emit DoubleClickedSignal();
}

void MivoEventController::Dragged_(int start, int end, bool adjustLeft, bool adjustRight)
{
    emit DraggedSignal(event, start, end, adjustLeft, adjustRight);
}

void MivoEventController::SetViewProperty(const char* name, const QVariant& value)
{
    if (QObject* view = GetQmlObject()) {
        view->setProperty(name, value);
    }
}

} // namespace mivo::qt
