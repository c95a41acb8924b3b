/*
 * Gives a timeline item a view that can come and go while the item keeps its values. Every
 * property written through SetViewProperty is kept: scale, visibility and position in their own
 * fields, all others by name in a list. A view made later, whether new or taken from the pool,
 * gets them all, so the item looks the same with any view. With a pool, views come from Take and
 * go back through Park when released; without one, the view is made at once and deleted on
 * release. The static helpers measure labels in one shared font.
 */
#include "TimelineItemController.h"

#include "TimelineViewPool.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QMetaObject>
#include <QQuickItem>
#include <QVariant>
#include <QVariantMap>

#include <cstring>

namespace mivo::qt {

namespace {

// The font of the timeline's labels: the application's, at pixel size 10.
const QFontMetricsF& LabelMetrics()
{
    // Built on the first call and then shared by every item.
    static const QFontMetricsF metrics = [] {
        QFont font;
        font.setPixelSize(10);
        return QFontMetricsF(font);
    }();
    return metrics;
}

} // namespace

TimelineItemController::TimelineItemController(
    QQmlEngine* engine, const QUrl& viewUrl, QObject* row, double position, TimelineViewPool* pool)
    : QmlController(static_cast<QObject*>(nullptr), engine, true)
    , viewUrl(viewUrl)
    , row(row)
    , pool(pool)
    , keptPosition(position)
{
}

bool TimelineItemController::KeepApart(const char* name, const QVariant& value)
{
    // These three names are kept in fields of their own, and the true result tells
    // KeepViewProperty to leave them out of the list; "basePos" and "basePosition" both set the
    // same position.
    if (std::strcmp(name, "viewScale") == 0) {
        keptScale = value.toDouble();
        scaleSet = true;
    } else if (std::strcmp(name, "visible") == 0) {
        keptVisible = value.toBool();
        visibleSet = true;
    } else if (std::strcmp(name, "basePosition") == 0 || std::strcmp(name, "basePos") == 0) {
        keptPosition = value.toDouble();
    } else {
        return false;
    }
    return true;
}

ViewValues TimelineItemController::AllViewValues() const
{
    ViewValues values = InitialViewValues();
    // A name already present gets its value replaced, otherwise it is appended, so each name
    // appears once and the later source wins: a kept viewScale of 2.0 replaces an initial one.
    const auto put = [&values](const char* name, const QVariant& value) {
        for (ViewValue& given : values) {
            if (std::strcmp(given.name, name) == 0) {
                given.value = value;
                return;
            }
        }
        values.push_back({ name, value });
    };
    if (scaleSet) {
        put("viewScale", keptScale);
    }
    if (visibleSet) {
        put("visible", keptVisible);
    }
    // The list goes last, so values set after construction override the initial ones.
    for (const ViewValue& value : state) {
        put(value.name, value.value);
    }
    return values;
}

TimelineItemController::~TimelineItemController() = default;

void TimelineItemController::MakeViewUnlessPooled()
{
    // With a pool, views are given later through ShowView as the item comes near what shows.
    if (pool == nullptr) {
        ShowView();
    }
}

void TimelineItemController::ShowView()
{
    // A second call keeps the view the item already has.
    if (HasView()) {
        return;
    }
    if (QObject* view = MakeView()) {
        AdoptQmlObject(view);
        ConnectView(view);
    }
}

QObject* TimelineItemController::MakeView()
{
    const ViewValues values = AllViewValues();
    // Take may find nothing parked for this file and row; a new object then gets every value as an
    // initial property.
    QQuickItem* view = pool != nullptr ? pool->Take(viewUrl, row) : nullptr;
    if (view == nullptr) {
        QVariantMap initial;
        for (const ViewValue& value : values) {
            initial.insert(QString::fromLatin1(value.name), value.value);
        }
        return CreateQmlObject(GetEngine(), viewUrl, row, initial);
    }
    // Back to a new view's state first, then this item's values over it. Only
    // changed values are written: an unchanged item's view then neither lays
    // out its text again nor makes script values.
    QMetaObject::invokeMethod(view, "restore");
    for (const ViewValue& value : values) {
        if (view->property(value.name) != value.value) {
            view->setProperty(value.name, value.value);
        }
    }
    // A parked view may be hidden; unless the item has its own visibility, it is shown.
    if (!visibleSet) {
        view->setVisible(true);
    }
    return view;
}

void TimelineItemController::ReleaseView()
{
    QObject* view = TakeQmlObject();
    if (view == nullptr) {
        return;
    }
    // The next item that takes the view connects its own.
    disconnect(view, nullptr, this, nullptr);
    disconnect(this, nullptr, view, nullptr);
    if (pool != nullptr) {
        pool->Park(view, viewUrl, row);
    } else {
        view->deleteLater();
    }
}

bool TimelineItemController::ViewHoldsTheMouse() const
{
    auto* view = qobject_cast<QQuickItem*>(GetQmlObject());
    return view != nullptr && TimelineViewPool::HoldsTheMouse(view);
}

bool TimelineItemController::Overlaps(double startUnit, double endUnit) const
{
    const double scale = ViewScale();
    const double x = LayoutX();
    // The cheapest test comes first: at scale 2 an item at x 100 starts at unit 50, so for a range
    // ending at unit 40 it is rejected without finding its width.
    if (x / scale > endUnit) {
        return false;
    }
    // The width only where it decides: finding it may cost a text's layout.
    if ((x + MostLayoutWidth()) / scale < startUnit) {
        return false;
    }
    return (x + LayoutWidth()) / scale >= startUnit;
}

int TimelineItemController::GetX() const
{
    // As the view's x reads through its property: rounded to the nearest pixel.
    return qRound(LayoutX());
}

int TimelineItemController::GetRightEdge() const
{
    // x and width are rounded apart, so x 10.4 and width 5.4 give 10 + 5 = 15, not 16.
    return GetX() + qRound(LayoutWidth());
}

void TimelineItemController::SetVisible(bool visible)
{
    SetViewProperty("visible", visible);
}

bool TimelineItemController::IsVisible() const
{
    // This reads the kept value, not the view; ViewHidden reads the view and counts a missing view
    // as hidden.
    return keptVisible;
}

bool TimelineItemController::ViewHidden() const
{
    const QObject* view = GetQmlObject();
    return view == nullptr || !view->property("visible").toBool();
}

void TimelineItemController::SetZ(int z)
{
    SetViewProperty("z", static_cast<double>(z));
}

void TimelineItemController::SetViewProperty(const char* name, const QVariant& value)
{
    // The value is kept first so that a view made later gets it too; it is written to a view only
    // if one exists now.
    KeepViewProperty(name, value);
    if (QObject* view = GetQmlObject()) {
        view->setProperty(name, value);
    }
}

void TimelineItemController::KeepViewProperty(const char* name, const QVariant& value)
{
    if (KeepApart(name, value)) {
        return;
    }
    for (ViewValue& kept : state) {
        if (std::strcmp(kept.name, name) == 0) {
            kept.value = value;
            return;
        }
    }
    state.push_back({ name, value });
}

double TimelineItemController::ViewScale() const
{
    // A scale of zero or below reads as 1.0, so Overlaps never divides by zero.
    return keptScale > 0.0 ? keptScale : 1.0;
}

QUrl TimelineItemController::ViewFile(const QString& name)
{
    // Shared by all items, so each name's URL is built once.
    static QHash<QString, QUrl> files;
    auto found = files.find(name);
    if (found == files.end()) {
        found = files.insert(name, QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/") + name));
    }
    return found.value();
}

double TimelineItemController::TextMetricsWidth(const QString& text)
{
    // This gives the ink's bounding box; TextWidth gives the advance width.
    return LabelMetrics().boundingRect(text).width();
}

double TimelineItemController::TextWidth(const QString& text)
{
    return LabelMetrics().horizontalAdvance(text);
}

// For example, three UTF-16 units in a font whose widest character is 8 pixels give 2 × 8 × 4 = 64
// pixels.
double TimelineItemController::MostTextWidth(const QString& text)
{
    // Twice the font's widest character for each UTF-16 unit and one more: room
    // for characters a fallback font draws wider, and for overhangs.
    return 2.0 * LabelMetrics().maxWidth() * static_cast<double>(text.size() + 1);
}

} // namespace mivo::qt
