#include "NoticeKeeper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QQuickWindow>
#include <QRect>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <utility>

namespace mivo::qt {

NoticeKeeper::NoticeKeeper(QWindow* mainWindow)
    : mainWindow(mainWindow)
{
    QCoreApplication::instance()->installEventFilter(this);
}

NoticeKeeper::~NoticeKeeper()
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

QWindow* NoticeKeeper::Front() const
{
    for (auto it = blockers.rbegin(); it != blockers.rend(); ++it) {
        if (*it != nullptr && (*it)->isVisible()) {
            return *it;
        }
    }
    return mainWindow;
}

bool NoticeKeeper::FrontOpening() const
{
    // The main window's notices at start come at once: the welcome, which waits
    // for its first frame itself, follows them.
    QWindow* front = Front();
    return front != nullptr && front != mainWindow && qobject_cast<QQuickWindow*>(front) != nullptr
        && front->isVisible() && !front->isExposed();
}

void NoticeKeeper::WhenFrontReady(std::function<void()> ready)
{
    if (!FrontOpening()) {
        ready();
        return;
    }
    auto* front = qobject_cast<QQuickWindow*>(Front());
    auto once = std::make_shared<std::function<void()>>(std::move(ready));
    auto links = std::make_shared<std::vector<QMetaObject::Connection>>();
    auto fire = [once, links]() {
        for (const QMetaObject::Connection& link : *links) {
            QObject::disconnect(link);
        }
        if (*once) {
            std::exchange(*once, nullptr)();
        }
    };
    // Swapped on the render thread where Qt Quick renders in one.
    links->push_back(connect(front, &QQuickWindow::frameSwapped, this, fire, Qt::QueuedConnection));
    links->push_back(connect(
        front, &QWindow::visibleChanged, this,
        [fire](bool visible) {
            if (!visible) {
                fire();
            }
        },
        Qt::QueuedConnection));
    links->push_back(connect(front, &QObject::destroyed, this, fire, Qt::QueuedConnection));
}

void NoticeKeeper::Keep(QWindow* notice, bool blocksOverMain)
{
    if (notice == nullptr || Find_(notice) != nullptr) {
        return;
    }
    // Shown already, a blocking notice was taken for a window it might stand in front of.
    std::erase(blockers, notice);
    kept.push_back({ notice, blocksOverMain, false });
    // The window it was made for may have closed while it was being made.
    ScheduleRehome_();
}

NoticeKeeper::Kept* NoticeKeeper::Find_(const QWindow* window)
{
    const auto found = std::find_if(
        kept.begin(), kept.end(), [window](const Kept& notice) { return notice.window == window; });
    return found == kept.end() ? nullptr : &*found;
}

bool NoticeKeeper::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWindowType()) {
        return false;
    }
    auto* window = static_cast<QWindow*>(watched);
    if (Kept* notice = Find_(window)) {
        if (type == QEvent::Hide && !notice->moving) {
            std::erase_if(kept, [window](const Kept& other) { return other.window == window; });
            QMetaObject::invokeMethod(
                this, [this, window]() { emit closed(window); }, Qt::QueuedConnection);
        }
        return false;
    }
    if (window == mainWindow) {
        return false;
    }
    const auto known = std::remove(blockers.begin(), blockers.end(), window);
    const bool wasBlocker = known != blockers.end();
    blockers.erase(known, blockers.end());
    if (type == QEvent::Show && window->isTopLevel() && window->modality() != Qt::NonModal) {
        blockers.emplace_back(window);
        ScheduleRehome_();
    } else if (wasBlocker) {
        ScheduleRehome_();
    }
    return false;
}

void NoticeKeeper::ScheduleRehome_()
{
    if (rehomeScheduled) {
        return;
    }
    rehomeScheduled = true;
    // Once the window that opened or closed has done so (Qt counts a modal
    // window after its show event).
    QMetaObject::invokeMethod(this, &NoticeKeeper::Rehome_, Qt::QueuedConnection);
}

void NoticeKeeper::Rehome_()
{
    rehomeScheduled = false;
    std::erase_if(kept, [](const Kept& notice) { return notice.window.isNull(); });
    std::erase_if(blockers, [](const QPointer<QWindow>& window) { return window.isNull(); });
    QWindow* front = Front();
    if (front == nullptr || !front->isVisible()) {
        return;
    }
    const auto stray = [front](const Kept& notice) {
        return notice.window->isVisible() && notice.window->transientParent() != front;
    };
    if (std::none_of(kept.begin(), kept.end(), stray)) {
        return;
    }
    if (FrontOpening()) {
        WhenFrontReady([this]() { ScheduleRehome_(); });
        return;
    }
    for (Kept& notice : kept) {
        if (stray(notice)) {
            Move_(notice, front);
        }
    }
}

void NoticeKeeper::Move_(Kept& notice, QWindow* front)
{
    QWindow* window = notice.window;
    // The window manager learns whom a window belongs to and whether it blocks
    // as it maps it: the notice is shown afresh, as it is, centred on its new
    // window. In a new native window: the window manager may withdraw the old
    // one only after it is mapped again and wipe what it was told for the new
    // mapping (that it blocks).
    notice.moving = true;
    window->setProperty("visible", false);
    window->destroy();
    window->setTransientParent(front);
    window->setModality(front == mainWindow && !notice.blocksOverMain ? Qt::NonModal : Qt::ApplicationModal);
    QRect placed(QPoint(), window->frameGeometry().size());
    placed.moveCenter(front->frameGeometry().center());
    window->setFramePosition(placed.topLeft());
    window->setProperty("visible", true);
    notice.moving = false;
}

} // namespace mivo::qt
