#pragma once

#include "QmlController.h"

#include <cmn/MivoEvent.h>

class QQmlEngine;

namespace mivo::qt {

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
    // initial properties are set before its bindings are first evaluated.
    MivoEventController(const cmn::MivoEvent* event, bool editable, QQmlEngine* engine, const QUrl& viewUrl,
        QObject* parentItem, const QVariantMap& initialProperties = {});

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
    void SetViewProperty(const char* name, const QVariant& value);

private:
    const cmn::MivoEvent* event = nullptr;
    bool editable = false;
    bool selected = false;
};

} // namespace mivo::qt
