/*
 * Keeps hidden timeline views in lists keyed by view file and row. Park hides a view and appends
 * it. Take hands back the oldest live one for the same key, restacked on top of its siblings. Trim
 * and Clear delete views later. Entries are QPointers, so a view deleted elsewhere leaves a null
 * that Take skips but Size still counts until Take, Trim or Clear drops it.
 */
#include "TimelineViewPool.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace mivo::qt {

bool TimelineViewPool::HoldsTheMouse(QQuickItem* view)
{
    QQuickWindow* window = view->window();
    // A view outside any window cannot hold the mouse.
    if (window == nullptr) {
        return false;
    }
    QQuickItem* grabber = window->mouseGrabberItem();
    // A grab by an item inside the view, such as a handle or mouse area, counts as the view's own.
    return grabber != nullptr && (grabber == view || view->isAncestorOf(grabber));
}

TimelineViewPool::~TimelineViewPool()
{
    Clear();
}

void TimelineViewPool::Park(QObject* view, const QUrl& file, QObject* row)
{
    if (view == nullptr) {
        return;
    }
    auto* item = qobject_cast<QQuickItem*>(view);
    // Views that are not Quick items cannot be hidden or restacked, and one holding the mouse may
    // still be in use. Both are deleted once control returns to the event loop instead of kept.
    if (item == nullptr || HoldsTheMouse(item)) {
        view->deleteLater();
        return;
    }
    item->setVisible(false);
    // operator[] makes the key's list on first use.
    idle[Key { file, row }].append(item);
}

QQuickItem* TimelineViewPool::Take(const QUrl& file, QObject* row)
{
    const auto found = idle.find(Key { file, row });
    if (found == idle.end()) {
        return nullptr;
    }
    QList<QPointer<QQuickItem>>& views = found.value();
    while (!views.isEmpty()) {
        // In the order they were parked: an unchanged item gets the view it had,
        // whose properties then stay as they are.
        QQuickItem* view = views.takeFirst();
        if (view == nullptr) {
            continue;
        }
        // A reused view keeps its old place in its parent's stacking order. Moving it after the
        // last child puts it on top, where a newly made view would go.
        if (QQuickItem* parent = view->parentItem()) {
            const QList<QQuickItem*> siblings = parent->childItems();
            if (siblings.last() != view) {
                view->stackAfter(siblings.last());
            }
        }
        return view;
    }
    return nullptr;
}

void TimelineViewPool::Clear()
{
    for (const QList<QPointer<QQuickItem>>& views : std::as_const(idle)) {
        for (QQuickItem* view : views) {
            if (view != nullptr) {
                view->deleteLater();
            }
        }
    }
    // Lists that Take emptied stay in the hash until here.
    idle.clear();
}

void TimelineViewPool::Trim(qsizetype most)
{
    qsizetype left = Size();
    // Deletes from the back of each list, so per key the most recently parked views go first and
    // the oldest stay for Take. Example: 20 kept and most 16 removes four, starting with the first
    // key the hash visits. Null entries count toward the four too.
    for (auto views = idle.begin(); views != idle.end() && left > most; ++views) {
        while (!views.value().isEmpty() && left > most) {
            if (QQuickItem* view = views.value().takeLast()) {
                view->deleteLater();
            }
            --left;
        }
    }
}

qsizetype TimelineViewPool::Size() const
{
    qsizetype size = 0;
    for (const QList<QPointer<QQuickItem>>& views : idle) {
        size += views.size();
    }
    return size;
}

} // namespace mivo::qt
