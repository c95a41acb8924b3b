#pragma once

#include "TimelineItemController.h"

#include <mivo_core/cmn/MivoEvent.h>

class QQmlEngine;

namespace mivo::qt {

class MivoEventController;
class TimelineViewPool;

// Hears what is done to the views of many items without a connection per item
// (a song's timeline holds them by the hundred thousand); the items' own signals
// are sent as well.
class MivoEventListener {
public:
    virtual void ItemSelected(const cmn::MivoEvent* event) = 0;
    virtual void ItemDoubleClicked(const MivoEventController& item) = 0;
    virtual void ItemDragged(
        const cmn::MivoEvent* event, int start, int end, bool adjustLeft, bool adjustRight)
        = 0;

protected:
    ~MivoEventListener() = default;
};

// One thing drawn on a timeline row for a changelog event: it reports clicks,
// double clicks and drags of its view. The event belongs to the changelog and is
// valid only until the next change of it; the timeline deletes its items first.
// Key, tempo and meter labels carry no event.
//
// GUI thread only.
class MivoEventController : public TimelineItemController {
    Q_OBJECT
public:
    // The view is made under `parentItem` (a timeline row) and owned; the initial
    // properties are set before its bindings are first evaluated. With a pool the
    // item starts without a view (see TimelineItemController); a view the pool
    // keeps is used before a new one is made: its QML `restore()` undoes what its
    // earlier use changed, then this item's values are written, so it shows as a
    // new one would.
    MivoEventController(const cmn::MivoEvent* event, bool editable, QQmlEngine* engine, const QUrl& viewUrl,
        QObject* parentItem, int position, TimelineViewPool* pool = nullptr);

    // Told of every click, double click and drag after the signal for it.
    void SetListener(MivoEventListener* value) { listener = value; }
    const cmn::MivoEvent* GetEvent() const { return event; }
    bool IsEditable() const { return editable; }
    bool IsSelected() const { return selected; }
    void SetSelected(bool value);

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
    // The base position and whether the item may be edited; a subclass adds its
    // own.
    ViewValues InitialViewValues() const override;
    // The click; a subclass adds its view's other signals and calls this.
    void ConnectView(QObject* view) override;
    // At the position's pixel, as wide as the view says of itself.
    double LayoutX() const override;
    double BasePosition() const;

private:
    const cmn::MivoEvent* event = nullptr;
    MivoEventListener* listener = nullptr;
    bool editable = false;
    bool selected = false;
};

} // namespace mivo::qt
