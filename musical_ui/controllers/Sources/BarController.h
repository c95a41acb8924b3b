#pragma once

#include "QmlController.h"

#include <string>

class QQmlEngine;

namespace mivo::qt {

// One bar or beat line of the timeline. Beat lines disappear below view scale 1.0.
//
// GUI thread only.
class BarController : public QmlController {
public:
    // x in timeline units; the view is created under `parentItem` and owned.
    BarController(
        const std::string& label, int x, bool isBar, double scale, QQmlEngine* engine, QObject* parentItem);

    // `immediate` shows or hides at once; otherwise the line fades.
    void SetViewScale(double scale, bool immediate);
    bool IsBar() const { return isBar; }
    const std::string& GetLabel() const { return label; }
    void SetIsEndBar(bool isEndBar);
    void SetShowLabel(bool show);
    void FadeIn();
    void FadeOut();

private:
    double scale = 1.0;
    bool isBar = true;
    std::string label;
    double beatLineScaleThreshold = 1.0;
};

} // namespace mivo::qt
