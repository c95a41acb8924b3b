/*
 * Drives one TimeBar.qml item of the timeline. The constructor sets the item's position, label and
 * kind, then applies the starting scale. SetViewScale shows or hides beat lines as the scale
 * crosses the threshold, either at once or through the QML fade methods. Bars ignore the scale for
 * visibility, and FadeIn refuses to show a beat line while it is below the threshold.
 */
#include "BarController.h"

#include <QMetaObject>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace mivo::qt {

BarController::BarController(
    const std::string& label, int x, bool isBar, double scale, QQmlEngine* engine, QObject* parentItem)
    : QmlController(engine, QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/TimeBar.qml")),
        parentItem, true)
    , isBar(isBar)
    , label(label)
{
    if (QObject* view = GetQmlObject()) {
        view->setProperty("basePos", x);
        view->setProperty("barLabel", QString::fromStdString(label));
        view->setProperty("isBar", isBar);
    }
    // The member scale starts at 1.0. A starting scale of exactly 1.0 therefore returns early in
    // SetViewScale: viewScale is never set and visibility is left as the item made it.
    SetViewScale(scale, true);
}

void BarController::SetViewScale(double value, bool immediate)
{
    // The comparison is exact, so only a repeat of the same value is skipped. Any change sets
    // viewScale again and re-applies visibility.
    if (value == scale) {
        return;
    }
    scale = value;
    if (QObject* view = GetQmlObject()) {
        view->setProperty("viewScale", scale);
    }
    if (isBar) {
        return;
    }
    // With the threshold at 1.0, scale 0.8 hides a beat line, while 1.0 or 1.5 shows it.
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
    if (QObject* view = GetQmlObject()) {
        view->setProperty("isEndBar", isEndBar);
    }
}

void BarController::SetShowLabel(bool show)
{
    if (QObject* view = GetQmlObject()) {
        view->setProperty("showLabel", show);
    }
}

void BarController::FadeIn()
{
    // A beat line below its scale stays hidden, whatever the labels decide.
    if (!isBar && scale < beatLineScaleThreshold) {
        return;
    }
    if (QObject* view = GetQmlObject()) {
        QMetaObject::invokeMethod(view, "fadeInMethod");
    }
}

void BarController::FadeOut()
{
    if (QObject* view = GetQmlObject()) {
        QMetaObject::invokeMethod(view, "fadeOutMethod");
    }
}

} // namespace mivo::qt
