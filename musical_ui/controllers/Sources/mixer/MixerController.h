#pragma once

#include "QmlController.h"

namespace mivo::qt {

// Base of a product's mixer controller: it wraps the main window's mixer view,
// which the window owns and which outlives the controller. The product
// description creates the concrete one; the main window only keeps and deletes it.
//
// GUI thread only.
class MixerController : public QmlController {
    Q_OBJECT
public:
    MixerController(QObject* mixerQmlObject, QQmlEngine* engine);
    ~MixerController() override;
};

} // namespace mivo::qt
