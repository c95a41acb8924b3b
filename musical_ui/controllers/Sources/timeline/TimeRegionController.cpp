#include "TimeRegionController.h"

#include <QColor>
#include <QVariant>

namespace mivo::qt {

const std::map<TimeRegionKind, QString> regionColorByKind = {
    { 0, QStringLiteral("#DC143C") },
    { 1, QStringLiteral("#6e3493") },
    { 2, QStringLiteral("#DAA520") },
    { 3, QStringLiteral("#00BFFF") },
    { 4, QStringLiteral("#0d6d97") },
    { 5, QStringLiteral("#FFFF00") },
    { 6, QStringLiteral("#3da893") },
};

QString RegionColorForKind(TimeRegionKind kind)
{
    const auto found = regionColorByKind.find(kind);
    return found != regionColorByKind.end() ? found->second : QStringLiteral("#cccccc");
}

TimeRegionController::TimeRegionController(const cmn::MivoEvent* event, bool editable, int x, int width,
    TimeRegionKind kind, QQmlEngine* engine, QObject* parentItem, TimelineViewPool* pool)
    : MivoEventController(
        event, editable, engine, ViewFile(QStringLiteral("TimeRegion.qml")), parentItem, x, pool)
    , kind(kind)
    , width(width)
    , firstX(x)
{
    // Connected before any view's: a view made later starts where the present
    // one was told to be.
    connect(this, &TimeRegionController::SetBasePosition, this, [this](int position) {
        KeepViewProperty("basePosition", position);
        KeepPlace();
    });
    connect(this, &TimeRegionController::SetViewScale, this, [this](double scale) {
        KeepViewProperty("viewScale", scale);
        KeepPlace();
    });
    MakeViewUnlessPooled();
}

ViewValues TimeRegionController::InitialViewValues() const
{
    ViewValues values = MivoEventController::InitialViewValues();
    values.push_back({ "baseWidth", width });
    // At the view's first scale of 1 the drawn position is the base position.
    values.push_back({ "xPos", firstX });
    values.push_back({ "baseColor", QColor(RegionColorForKind(kind)) });
    return values;
}

void TimeRegionController::KeepPlace()
{
    // The view's drawn x, which its handles' drags start from.
    KeepViewProperty("xPos", LayoutX());
}

void TimeRegionController::ConnectView(QObject* view)
{
    MivoEventController::ConnectView(view);
    connect(view, SIGNAL(dragged(int, int, bool, bool)), this, SLOT(Dragged_(int, int, bool, bool)));
    connect(view, SIGNAL(doubleClicked()), this, SLOT(DoubleClicked_()));
    // The view's receivers are QML signals with handlers.
    connect(this, SIGNAL(SetBasePosition(int)), view, SIGNAL(basePositionSet(int)));
    connect(this, SIGNAL(SetViewScale(double)), view, SIGNAL(viewScaleSet(double)));
}

double TimeRegionController::LayoutWidth() const
{
    return width * ViewScale();
}

} // namespace mivo::qt
