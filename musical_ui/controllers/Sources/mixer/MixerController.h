#pragma once

#include "QmlController.h"

#include <string>
#include <utility>
#include <vector>

namespace mivo::qt {

// Base of a product's mixer controller: it wraps the main window's mixer view,
// which the window owns and which outlives the controller. The product
// description creates the concrete one; the main window keeps and deletes it
// and shows its `error`s.
//
// GUI thread only.
class MixerController : public QmlController {
    Q_OBJECT
public:
    MixerController(QObject* mixerQmlObject, QQmlEngine* engine);
    ~MixerController() override;

protected:
    // Emits `error`. One met while nothing listens yet (the controller is being
    // made: its maker can connect only afterwards) is kept and told to the first
    // receiver that connects, once control is back in the event loop.
    void ReportError_(const std::string& message, const std::string& title);
    void connectNotify(const QMetaMethod& signal) override;

private:
    std::vector<std::pair<std::string, std::string>> heldErrors;
};

} // namespace mivo::qt
