#include "BarController.h"

#include "WindowNumbers.h"

#include <QMetaObject>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace mivo::qt {

BarController::BarController(const std::string& label, int x, bool isBar, double scale, QQmlEngine* engine,
    QObject* parentItem, TimelineViewPool* pool)
    : TimelineItemController(engine, ViewFile(QStringLiteral("TimeBar.qml")), parentItem, x, pool)
    , isBar(isBar)
    , label(label)
    // Laid out as the view's Text lays it out, so the label placing needs no view.
    , labelWidth(TextWidth(ShownLabel()))
{
    MakeViewUnlessPooled();
    SetViewScale(scale, true);
}

ViewValues BarController::InitialViewValues() const
{
    // Every value a line may change is given, so a view used again for another
    // line shows none of the last one's.
    return { { "basePos", KeptPosition() }, { "barLabel", ShownLabel() }, { "isBar", isBar },
        { "isEndBar", false }, { "showLabel", true }, { "viewScale", 1.0 } };
}

QString BarController::ShownLabel() const
{
    return window_numbers::Digits(QString::fromStdString(label));
}

void BarController::ConnectView(QObject* /*view*/)
{
    // The line reports nothing.
}

double BarController::LayoutX() const
{
    return KeptPosition() * ViewScale();
}

double BarController::LayoutWidth() const
{
    // The label stands 3 pixels right of the 1-pixel line.
    return labelWidth + 3 + 1;
}

void BarController::SetViewScale(double value, bool immediate)
{
    if (value == scale) {
        return;
    }
    scale = value;
    SetViewProperty("viewScale", scale);
    if (isBar) {
        return;
    }
    const bool shown = scale >= beatLineScaleThreshold;
    if (immediate) {
        SetVisible(shown);
    } else if (shown) {
        FadeIn();
    } else {
        FadeOut();
    }
}

void BarController::SetIsEndBar(bool isEndBar)
{
    SetViewProperty("isEndBar", isEndBar);
}

void BarController::SetShowLabel(bool show)
{
    labelShown = show;
    SetViewProperty("showLabel", show);
}

bool BarController::IsLabelShown() const
{
    return labelShown;
}

void BarController::FadeIn()
{
    // A beat line below its scale stays hidden, whatever the labels decide.
    if (!isBar && scale < beatLineScaleThreshold) {
        return;
    }
    KeepViewProperty("visible", true);
    if (QObject* view = GetQmlObject()) {
        QMetaObject::invokeMethod(view, "fadeInMethod");
    }
}

void BarController::FadeOut()
{
    KeepViewProperty("visible", false);
    if (QObject* view = GetQmlObject()) {
        QMetaObject::invokeMethod(view, "fadeOutMethod");
    }
}

} // namespace mivo::qt
