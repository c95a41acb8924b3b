#include "TimelineItemController.h"

#include "TimelineViewPool.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMetaObject>
#include <QQuickItem>
#include <QVariant>

namespace mivo::qt {

namespace {

// The font of the timeline's labels: the application's, at pixel size 10.
const QFontMetricsF& LabelMetrics()
{
    static const QFontMetricsF metrics = [] {
        QFont font;
        font.setPixelSize(10);
        return QFontMetricsF(font);
    }();
    return metrics;
}

} // namespace

TimelineItemController::TimelineItemController(QQmlEngine* engine, const QUrl& viewUrl, QObject* row,
    const QVariantMap& viewState, TimelineViewPool* pool)
    : QmlController(static_cast<QObject*>(nullptr), engine, true)
    , viewUrl(viewUrl)
    , row(row)
    , pool(pool)
    , state(viewState)
{
}

TimelineItemController::~TimelineItemController() = default;

void TimelineItemController::MakeViewUnlessPooled()
{
    if (pool == nullptr) {
        ShowView();
    }
}

void TimelineItemController::ShowView()
{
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
    QQuickItem* view = pool != nullptr ? pool->Take(viewUrl, row) : nullptr;
    if (view == nullptr) {
        return CreateQmlObject(GetEngine(), viewUrl, row, state);
    }
    // Back to a new view's state first, then this item's values over it. Only
    // changed values are written: an unchanged item's view then neither lays
    // out its text again nor makes script values.
    QMetaObject::invokeMethod(view, "restore");
    for (auto value = state.cbegin(); value != state.cend(); ++value) {
        const QByteArray name = value.key().toUtf8();
        if (view->property(name.constData()) != value.value()) {
            view->setProperty(name.constData(), value.value());
        }
    }
    if (!state.contains(QStringLiteral("visible"))) {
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
    const double left = LayoutX() / scale;
    const double right = (LayoutX() + LayoutWidth()) / scale;
    return left <= endUnit && right >= startUnit;
}

int TimelineItemController::GetX() const
{
    // As the view's x reads through its property: rounded to the nearest pixel.
    return qRound(LayoutX());
}

int TimelineItemController::GetRightEdge() const
{
    return GetX() + qRound(LayoutWidth());
}

void TimelineItemController::SetVisible(bool visible)
{
    SetViewProperty("visible", visible);
}

bool TimelineItemController::IsVisible() const
{
    return state.value(QStringLiteral("visible"), true).toBool();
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
    KeepViewProperty(name, value);
    if (QObject* view = GetQmlObject()) {
        view->setProperty(name, value);
    }
}

void TimelineItemController::KeepViewProperty(const char* name, const QVariant& value)
{
    state.insert(QString::fromLatin1(name), value);
}

QVariant TimelineItemController::ViewProperty(const char* name) const
{
    return state.value(QString::fromLatin1(name));
}

double TimelineItemController::ViewScale() const
{
    const double scale = state.value(QStringLiteral("viewScale"), 1.0).toDouble();
    return scale > 0.0 ? scale : 1.0;
}

double TimelineItemController::TextMetricsWidth(const QString& text)
{
    return LabelMetrics().boundingRect(text).width();
}

double TimelineItemController::TextWidth(const QString& text)
{
    return LabelMetrics().horizontalAdvance(text);
}

} // namespace mivo::qt
