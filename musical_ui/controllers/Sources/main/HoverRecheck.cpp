#include "HoverRecheck.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <private/qquickdeliveryagent_p_p.h>
#include <private/qquickwindow_p.h>

namespace mivo::qt {

namespace {

QQuickDeliveryAgentPrivate* Agent(QQuickWindow* window)
{
    return window != nullptr ? QQuickWindowPrivate::get(window)->deliveryAgentPrivate() : nullptr;
}

} // namespace

HoverRecheck::HoverRecheck(QQuickWindow* window, std::chrono::milliseconds interval)
    : window(window)
{
    this->interval.setSingleShot(true);
    this->interval.setInterval(interval);
    connect(&this->interval, &QTimer::timeout, this, &HoverRecheck::IntervalEnded_);
    if (window != nullptr) {
        // On the GUI thread whatever the render loop, after Qt's walk for the frame.
        connect(
            window, &QQuickWindow::afterAnimating, this, &HoverRecheck::FrameSynced_, Qt::DirectConnection);
    }
}

HoverRecheck::~HoverRecheck()
{
    LetFramesWalk_(true);
}

void HoverRecheck::FrameSynced_()
{
    if (FramesWalk_()) {
        LetFramesWalk_(false);
        interval.start();
    } else {
        framesWithout = true;
    }
}

void HoverRecheck::IntervalEnded_()
{
    if (framesWithout) {
        framesWithout = false;
        Walk_();
        interval.start();
    } else {
        // Quiet: the next frame, whenever it comes, walks at once.
        LetFramesWalk_(true);
    }
}

void HoverRecheck::LetFramesWalk_(bool walk)
{
    if (QQuickDeliveryAgentPrivate* agent = Agent(window)) {
        agent->frameSynchronousHoverEnabled = walk;
    }
}

bool HoverRecheck::FramesWalk_() const
{
    QQuickDeliveryAgentPrivate* agent = Agent(window);
    return agent == nullptr || agent->frameSynchronousHoverEnabled;
}

void HoverRecheck::Walk_()
{
    QQuickDeliveryAgentPrivate* agent = Agent(window);
    // As Qt does at a frame: not while a press holds the mouse, nor before the
    // pointer has been over the window.
    if (agent == nullptr || agent->lastMousePosition.isNull() || window->mouseGrabberItem() != nullptr) {
        return;
    }
    QQuickDeliveryAgent* const before = QQuickDeliveryAgentPrivate::currentEventDeliveryAgent;
    QQuickDeliveryAgentPrivate::currentEventDeliveryAgent = QQuickWindowPrivate::get(window)->deliveryAgent;
    const QPointF at = agent->lastMousePosition;
    if (agent->deliverHoverEvent(at, at, QGuiApplication::keyboardModifiers(), 0)) {
        QQuickWindowPrivate::get(window)->updateCursor(at);
    }
    QQuickDeliveryAgentPrivate::currentEventDeliveryAgent = before;
}

} // namespace mivo::qt
