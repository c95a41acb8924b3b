#pragma once

#include "QmlController.h"

#include <QUrl>
#include <QVariantMap>

class QQmlEngine;

namespace mivo::qt {

class TimelineViewPool;

// A thing drawn on the song timeline (an item of a row, or a bar or beat line)
// whose view may come and go. A long song has thousands of them and only a
// screen of them shows at once, so the timeline gives views only to those near
// what shows and takes them back as the view scrolls. The controller keeps every
// value it gave its view (position, scale, label, selection, visibility), so a
// view made later shows what the one before showed.
//
// Made with a pool, the item starts without a view; ShowView makes one (from the
// pool when it keeps one) and ReleaseView gives it back. Made without a pool, the
// view is made at once, as a stand-alone item needs.
//
// GUI thread only.
class TimelineItemController : public QmlController {
    Q_OBJECT
public:
    ~TimelineItemController() override;

    bool HasView() const { return GetQmlObject() != nullptr; }
    // Makes the view when there is none.
    void ShowView();
    // Gives the view to the pool, hidden, for another item (without a pool it is
    // deleted); the item keeps its values.
    void ReleaseView();
    // The view holds the mouse (a press or drag on it goes on).
    bool ViewHoldsTheMouse() const;
    // Whether what the view draws (or would draw) reaches between the two
    // timeline units.
    bool Overlaps(double startUnit, double endUnit) const;

    // Where the view stands (or would stand) in its row, in whole pixels as the
    // view's own x and width read; the same with a view or without.
    int GetX() const override;
    int GetRightEdge() const override;
    // Kept for a later view as well.
    void SetVisible(bool visible) override;
    void SetZ(int z) override;
    // The visibility last set (true at start).
    bool IsVisible() const;
    // The view has finished hiding, or there is none (a line's fade may still
    // run while the line is already meant to be hidden).
    bool ViewHidden() const;

    // Gives views to those of `items` that are visible within the two units
    // and takes them back from the others: back first, so that those coming in
    // take them. A view still showing (a fade running) or holding the mouse (a
    // press or drag going on) stays.
    template <class Items> static void ShowViewsWithin(const Items& items, double startUnit, double endUnit)
    {
        const auto wanted = [&](const TimelineItemController& item) {
            return item.IsVisible() && item.Overlaps(startUnit, endUnit);
        };
        for (const auto& item : items) {
            if (item->HasView() && !wanted(*item)
                && (!item->Overlaps(startUnit, endUnit) || item->ViewHidden())
                && !item->ViewHoldsTheMouse()) {
                item->ReleaseView();
            }
        }
        for (const auto& item : items) {
            if (!item->HasView() && wanted(*item)) {
                item->ShowView();
            }
        }
    }

protected:
    // `viewState` holds the view's first property values.
    TimelineItemController(QQmlEngine* engine, const QUrl& viewUrl, QObject* row,
        const QVariantMap& viewState, TimelineViewPool* pool);

    // The most derived constructor calls this last: without a pool the view is
    // made now.
    void MakeViewUnlessPooled();

    // Kept, and written to the view when there is one.
    void SetViewProperty(const char* name, const QVariant& value);
    // Kept for the next view only: the present one changes it itself.
    void KeepViewProperty(const char* name, const QVariant& value);
    QVariant ViewProperty(const char* name) const;
    double ViewScale() const;

    // Connects a new view's signals to the controller; whatever is connected
    // between the two goes with ReleaseView.
    virtual void ConnectView(QObject* view) = 0;
    // The view's x and width in pixels at the present scale.
    virtual double LayoutX() const = 0;
    virtual double LayoutWidth() const = 0;

    // Widths of a text at the timeline's label size (pixel size 10): as a
    // TextMetrics measures it, and as a Text lays it out.
    static double TextMetricsWidth(const QString& text);
    static double TextWidth(const QString& text);

private:
    QObject* MakeView();

    QUrl viewUrl;
    QObject* row = nullptr;
    TimelineViewPool* pool = nullptr;
    QVariantMap state;
};

} // namespace mivo::qt
