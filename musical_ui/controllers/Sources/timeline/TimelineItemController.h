#pragma once

#include "QmlController.h"

#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

class QQmlEngine;

namespace mivo::qt {

class TimelineViewPool;

// A value an item gives its view: the view's property and what it is set to.
// Names are literals.
struct ViewValue {
    const char* name;
    QVariant value;
};
using ViewValues = std::vector<ViewValue>;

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
// A song's timeline may hold items by the hundred thousand, and most never get
// a view: an item keeps only what it has been told since it was made, and makes
// its view's first values from its own fields when a view is made.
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
    // Where the view's left edge stands (or would stand), in timeline units.
    double LeftUnit() const { return LayoutX() / ViewScale(); }
    // At least the view's width in pixels, found without laying out its text.
    double MostWidth() const { return MostLayoutWidth(); }
    double ViewScale() const;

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
    // Only items from `first` to before `last` may get views: the caller knows
    // the others lie outside the two units.
    template <class Items>
    static void ShowViewsWithin(const Items& items, double startUnit, double endUnit, std::size_t first = 0,
        std::size_t last = std::numeric_limits<std::size_t>::max())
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
        last = std::min(last, static_cast<std::size_t>(items.size()));
        for (std::size_t i = first; i < last; ++i) {
            if (!items[i]->HasView() && wanted(*items[i])) {
                items[i]->ShowView();
            }
        }
    }

    // Of `items` in the order of their left edges, the index range of those that
    // may reach into the two units: none further right, and none whose left edge
    // lies more than `mostWidth` pixels left of the range.
    template <class Items>
    static std::pair<std::size_t, std::size_t> IndexesNear(
        const Items& items, double mostWidth, double startUnit, double endUnit)
    {
        const double scale = items.empty() ? 1.0 : items.front()->ViewScale();
        const auto first = std::partition_point(items.begin(), items.end(),
            [&](const auto& item) { return item->LeftUnit() < startUnit - mostWidth / scale; });
        const auto last = std::partition_point(
            first, items.end(), [&](const auto& item) { return item->LeftUnit() <= endUnit; });
        return { static_cast<std::size_t>(first - items.begin()),
            static_cast<std::size_t>(last - items.begin()) };
    }

protected:
    // `position` is the view's first base position (see KeptPosition).
    TimelineItemController(
        QQmlEngine* engine, const QUrl& viewUrl, QObject* row, double position, TimelineViewPool* pool);

    // The view's first property values, asked when a view is made; what was
    // set since goes over them. The base position is KeptPosition().
    virtual ViewValues InitialViewValues() const = 0;

    // The most derived constructor calls this last: without a pool the view is
    // made now.
    void MakeViewUnlessPooled();

    // Kept, and written to the view when there is one.
    void SetViewProperty(const char* name, const QVariant& value);
    // Kept for the next view only: the present one changes it itself.
    void KeepViewProperty(const char* name, const QVariant& value);
    // The kept "basePosition" (or a line's "basePos"): the timeline reads it of
    // every item at every scroll, so it is kept apart, as are the scale and the
    // visibility.
    double KeptPosition() const { return keptPosition; }

    // Connects a new view's signals to the controller; whatever is connected
    // between the two goes with ReleaseView.
    virtual void ConnectView(QObject* view) = 0;
    // The view's x and width in pixels at the present scale.
    virtual double LayoutX() const = 0;
    virtual double LayoutWidth() const = 0;
    // At least LayoutWidth, where that is dear to find.
    virtual double MostLayoutWidth() const { return LayoutWidth(); }

    // The URL of one of the timeline's view files ("TimeBar.qml"), one for all
    // items: a URL made per item would hold a copy of its own.
    static QUrl ViewFile(const QString& name);

    // Widths of a text at the timeline's label size (pixel size 10): as a
    // TextMetrics measures it, and as a Text lays it out.
    static double TextMetricsWidth(const QString& text);
    static double TextWidth(const QString& text);
    // At least either width of the text, without laying it out.
    static double MostTextWidth(const QString& text);

private:
    QObject* MakeView();
    // Every value the view is to show: the first ones and what was set since.
    ViewValues AllViewValues() const;
    // Keeps the values read most often in fields of their own; false for others.
    bool KeepApart(const char* name, const QVariant& value);

    QUrl viewUrl;
    QObject* row = nullptr;
    TimelineViewPool* pool = nullptr;
    // Set since the item was made, but for those kept apart.
    ViewValues state;
    double keptScale = 1.0;
    double keptPosition = 0.0;
    bool keptVisible = true;
    bool scaleSet = false;
    bool visibleSet = false;
};

} // namespace mivo::qt
