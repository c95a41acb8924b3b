#include "MixerController.h"

namespace mivo::qt {

MixerController::MixerController(QObject* mixerQmlObject, QQmlEngine* engine)
    : QmlController(mixerQmlObject, engine)
{
}

MixerController::~MixerController() = default;

} // namespace mivo::qt
