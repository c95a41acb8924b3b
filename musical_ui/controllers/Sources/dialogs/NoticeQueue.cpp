#include "NoticeQueue.h"

#include "BringToFront.h"
#include "NoticeKeeper.h"
#include "QmlController.h"

#include <QWindow>

#include <exception>
#include <iostream>
#include <utility>

namespace mivo::qt {

NoticeQueue::NoticeQueue(NoticeKeeper& keeper)
    : keeper(keeper)
{
    // Whichever notice was closed, the next one comes once none is on screen.
    connect(&keeper, &NoticeKeeper::closed, this, &NoticeQueue::ShowNext_);
}

NoticeQueue::~NoticeQueue() = default;

void NoticeQueue::Add(Maker make, bool blocksOverMain)
{
    pending.push_back({ std::move(make), blocksOverMain });
    ShowNext_();
}

void NoticeQueue::ShowNext_()
{
    if (pending.empty() || waitingForFront) {
        return;
    }
    auto* shown = current ? qobject_cast<QWindow*>(current->GetQmlObject()) : nullptr;
    if (shown != nullptr && shown->isVisible()) {
        return;
    }
    if (keeper.FrontOpening()) {
        waitingForFront = true;
        keeper.WhenFrontReady([this]() {
            waitingForFront = false;
            ShowNext_();
        });
        return;
    }
    QWindow* front = keeper.Front();
    const Request request = std::move(pending.front());
    pending.pop_front();
    const bool blocking = front != keeper.MainWindow() || request.blocksOverMain;
    // The one before is answered: it goes now.
    current.reset();
    try {
        current = request.make(front, blocking);
    } catch (const std::exception& e) {
        std::cerr << "A message could not be shown: " << e.what() << '\n';
    }
    auto* window = current ? qobject_cast<QWindow*>(current->GetQmlObject()) : nullptr;
    // Owned by the main window, so that it outlives the window it covers.
    if (window != nullptr && front != keeper.MainWindow() && keeper.MainWindow() != nullptr) {
        window->QObject::setParent(keeper.MainWindow());
    }
    if (current) {
        emit made(current.get());
    }
    if (window != nullptr && window->isVisible()) {
        keeper.Keep(window, request.blocksOverMain);
        // It takes the keys, so that Return or Escape answers it: the window it
        // stands in front of may have asked for them after it was shown (the main
        // window, which a start brings to the front as its first notice comes).
        BringToFront(window);
        // Deleted by its owner while it stood (the show it was about went): the
        // next one comes all the same.
        connect(window, &QObject::destroyed, this, &NoticeQueue::ShowNext_, Qt::QueuedConnection);
        return;
    }
    // Silenced by its user, or no window could be made: the next one comes.
    ShowNext_();
}

} // namespace mivo::qt
