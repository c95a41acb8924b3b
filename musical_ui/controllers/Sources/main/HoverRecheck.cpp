#include "HoverRecheck.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <cstring>

// The private members used below were read in Qt 6.4.2's own sources. Built
// against another Qt the class does nothing rather than failing the build: the
// walk it holds back costs time, not function, and a build for another Qt
// should not stop at a saving that nobody has checked there yet.
#if QT_VERSION == QT_VERSION_CHECK(6, 4, 2)
#include <private/qquickdeliveryagent_p_p.h>
#include <private/qquickwindow_p.h>
#endif

namespace mivo::qt {

namespace {

#if QT_VERSION == QT_VERSION_CHECK(6, 4, 2)

constexpr bool kWrittenForThisQt = true;

QQuickDeliveryAgentPrivate* Agent(QQuickWindow* window)
{
    return window != nullptr ? QQuickWindowPrivate::get(window)->deliveryAgentPrivate() : nullptr;
}

void LetFramesWalk(QQuickWindow* window, bool walk)
{
    if (QQuickDeliveryAgentPrivate* agent = Agent(window)) {
        agent->frameSynchronousHoverEnabled = walk;
    }
}

bool FramesWalk(QQuickWindow* window)
{
    QQuickDeliveryAgentPrivate* agent = Agent(window);
    return agent == nullptr || agent->frameSynchronousHoverEnabled;
}

// The walk Qt makes for a frame.
void Walk(QQuickWindow* window)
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

#else

constexpr bool kWrittenForThisQt = false;

// Never called: without a window the class connects to nothing.
void LetFramesWalk(QQuickWindow*, bool) { }
bool FramesWalk(QQuickWindow*)
{
    return true;
}
void Walk(QQuickWindow*) { }

#endif

} // namespace

bool HoverRecheck::HoldsOn(const char* runningQt)
{
    // A private layout holds within one Qt release only: the Qt it runs on
    // must be the one it was built against, to the patch level.
    return kWrittenForThisQt && runningQt != nullptr && std::strcmp(runningQt, QT_VERSION_STR) == 0;
}

HoverRecheck::HoverRecheck(QQuickWindow* window, std::chrono::milliseconds interval, const char* runningQt)
    : window(HoldsOn(runningQt) ? window : nullptr)
{
    this->interval.setSingleShot(true);
    this->interval.setInterval(interval);
    connect(&this->interval, &QTimer::timeout, this, &HoverRecheck::IntervalEnded_);
    if (this->window != nullptr) {
        // On the GUI thread whatever the render loop, after Qt's walk for the frame.
        connect(this->window, &QQuickWindow::afterAnimating, this, &HoverRecheck::FrameSynced_,
            Qt::DirectConnection);
    }
}

HoverRecheck::~HoverRecheck()
{
    LetFramesWalk(window, true);
}

void HoverRecheck::FrameSynced_()
{
    if (FramesWalk(window)) {
        LetFramesWalk(window, false);
        interval.start();
    } else {
        framesWithout = true;
    }
}

void HoverRecheck::IntervalEnded_()
{
    if (framesWithout) {
        framesWithout = false;
        Walk(window);
        interval.start();
    } else {
        // Quiet: the next frame, whenever it comes, walks at once.
        LetFramesWalk(window, true);
    }
}

} // namespace mivo::qt
