#pragma once

#include "QmlController.h"

#include <cmn/MivoEvent.h>

class QQmlEngine;

namespace mivo::qt {

class TimelineViewPool;

// One thing drawn on a timeline row for a changelog event: it reports clicks,
// double clicks and drags of its view. The event belongs to the changelog and is
// valid only until the next change of it; the timeline deletes its items first.
// Key, tempo and meter labels carry no event.
//
// GUI thread only.
class MivoEventController : public QmlController {
    Q_OBJECT
public:
    // The view is created under `parentItem` (a timeline row) and owned; the
    // initial properties are set before its bindings are first evaluated. With a
    // pool that keeps a view of the file for the row, that view is used instead:
    // its QML `restore()` undoes what its earlier use changed, then the initial
    // properties are written, so it shows as a new one would.
    MivoEventController(const cmn::MivoEvent* event, bool editable, QQmlEngine* engine, const QUrl& viewUrl,
        QObject* parentItem, const QVariantMap& initialProperties = {}, TimelineViewPool* pool = nullptr);

    const cmn::MivoEvent* GetEvent() const { return event; }
    bool IsEditable() const { return editable; }
    bool IsSelected() const { return selected; }
    void SetSelected(bool value);
    // Gives the view to `pool` for a later item; the controller is left without one.
    void ParkView(TimelineViewPool& pool);

signals:
    void SelectedSignal(const cmn::MivoEvent* event);
    void DoubleClickedSignal();
    void DraggedSignal(const cmn::MivoEvent* event, int start, int end, bool adjustLeft, bool adjustRight);

public slots:
    // The clicked item flips its own selection; the timeline then selects exactly
    // the items of this event.
    virtual void Clicked_();
    virtual void DoubleClicked_();
    virtual void Dragged_(int start, int end, bool adjustLeft = false, bool adjustRight = false);

protected:
    void SetViewProperty(const char* name, const QVariant& value);

private:
    static QObject* ReuseOrCreateView(TimelineViewPool* pool, QQmlEngine* engine, const QUrl& viewUrl,
        QObject* parentItem, const QVariantMap& properties, bool editable);

    QUrl viewUrl;
    QObject* parentItem = nullptr;
    const cmn::MivoEvent* event = nullptr;
    bool editable = false;
    bool selected = false;
};

} // namespace mivo::qt
