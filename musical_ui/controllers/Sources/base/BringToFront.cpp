#include "BringToFront.h"

#include <QPointer>
#include <QWindow>

namespace mivo::qt {

namespace {

void RaiseAndActivate(QWindow& window)
{
    window.raise();
    // Qt sends the request once the window is mapped.
    window.requestActivate();
}

} // namespace

void BringToFront(QWindow* window)
{
    if (window == nullptr) {
        return;
    }
    if (window->isVisible()) {
        RaiseAndActivate(*window);
        return;
    }
    // Queued: the window is told it is visible before it has a native window to
    // raise.
    QObject::connect(
        window, &QWindow::visibleChanged, window,
        [guarded = QPointer<QWindow>(window)](bool visible) {
            if (visible && guarded) {
                RaiseAndActivate(*guarded);
            }
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

} // namespace mivo::qt
