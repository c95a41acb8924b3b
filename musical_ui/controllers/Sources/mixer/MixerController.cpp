/*
 * Lets a mixer controller report errors before anyone listens: ReportError_ emits at once when the
 * error signal has a receiver, and otherwise keeps the message, and connectNotify hands what was
 * kept to the first receiver of that signal.
 */
#include "MixerController.h"

#include <QMetaMethod>

namespace mivo::qt {

MixerController::MixerController(QObject* mixerQmlObject, QQmlEngine* engine)
    : QmlController(mixerQmlObject, engine)
{
}

MixerController::~MixerController() = default;

void MixerController::ReportError_(const std::string& message, const std::string& title)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&QmlController::error))) {
        emit error(message, title);
        return;
    }
    heldErrors.emplace_back(message, title);
}

void MixerController::connectNotify(const QMetaMethod& signal)
{
    if (heldErrors.empty() || signal != QMetaMethod::fromSignal(&QmlController::error)) {
        return;
    }
    // Not emitted from here: the connection being made is not usable yet.
    QMetaObject::invokeMethod(
        this,
        [this, held = std::exchange(heldErrors, {})]() {
            for (const auto& [message, title] : held) {
                emit error(message, title);
            }
        },
        Qt::QueuedConnection);
}

} // namespace mivo::qt
