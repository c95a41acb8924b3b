#pragma once

#include "TimelineItemController.h"

#include <string>

class QQmlEngine;

namespace mivo::qt {

// One bar or beat line of the timeline. Beat lines disappear below view scale 1.0.
//
// GUI thread only.
class BarController : public TimelineItemController {
public:
    // x in timeline units; the view is made under `parentItem` and owned. With
    // `pool` the line starts without a view (see TimelineItemController).
    BarController(const std::string& label, int x, bool isBar, double scale, QQmlEngine* engine,
        QObject* parentItem, TimelineViewPool* pool = nullptr);

    // `immediate` shows or hides at once; otherwise the line fades.
    void SetViewScale(double scale, bool immediate);
    bool IsBar() const { return isBar; }
    const std::string& GetLabel() const { return label; }
    // The line of a pickup bar, which is shorter than a bar: a full bar that
    // crowds it pushes it out rather than giving way to it.
    void SetIsPickup(bool value) { isPickup = value; }
    bool IsPickup() const { return isPickup; }
    void SetIsEndBar(bool isEndBar);
    void SetShowLabel(bool show);
    bool IsLabelShown() const;
    // The line ends visible or hidden; a view there is now fades, a view made
    // later starts as the fade ends.
    void FadeIn();
    void FadeOut();

protected:
    ViewValues InitialViewValues() const override;
    void ConnectView(QObject* view) override;
    double LayoutX() const override;
    // The line and its label, whether the label shows or not.
    double LayoutWidth() const override;

private:
    // The label as the view shows it, in the desktop's digits.
    QString ShownLabel() const;

    double scale = 1.0;
    bool isBar = true;
    bool isPickup = false;
    bool labelShown = true;
    std::string label;
    double beatLineScaleThreshold = 1.0;
    double labelWidth = 0.0;
};

} // namespace mivo::qt
