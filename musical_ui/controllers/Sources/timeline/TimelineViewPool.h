#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUrl>

class QObject;
class QQuickItem;

namespace mivo::qt {

// Views of timeline items kept, hidden, between a clear of the timeline and the
// build after it, and while the timeline scrolls, between the items leaving what
// shows and those coming into it: every edit clears and rebuilds hundreds of
// items, and making a view costs far more than writing its properties again. A
// view is kept per file and row, so a reused one stays where it was in the scene.
//
// A view that holds the mouse is not kept: its handler may still be running (the
// drop of a drag is an edit, which clears the timeline), so it is deleted later
// as an unpooled view would be.
//
// GUI thread only.
class TimelineViewPool {
public:
    TimelineViewPool() = default;
    ~TimelineViewPool();
    TimelineViewPool(const TimelineViewPool&) = delete;
    TimelineViewPool& operator=(const TimelineViewPool&) = delete;

    // Hides `view` (made from `file` under `row`) and keeps it, or deletes it
    // later when it may not be kept. Null views are ignored.
    void Park(QObject* view, const QUrl& file, QObject* row);
    // A kept view of `file` under `row`, still hidden, or null when there is none.
    // It goes to the end of its row's stacking order, where a new view would be.
    QQuickItem* Take(const QUrl& file, QObject* row);
    // Deletes every kept view.
    void Clear();
    // What is kept between two moves of what shows at most: items come into
    // sight and leave it unevenly, and a page turn of the playhead should find
    // the views it needs.
    static constexpr qsizetype kKeptBetweenMoves = 16;
    // Deletes kept views until at most `most` are left.
    void Trim(qsizetype most);
    qsizetype Size() const;
    // Whether the mouse is grabbed by `view` or one of its parts.
    static bool HoldsTheMouse(QQuickItem* view);

private:
    struct Key {
        QUrl file;
        QObject* row = nullptr;
        bool operator==(const Key& other) const { return file == other.file && row == other.row; }
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.file, key.row); }

    // Guarded: a row deletes its children when the timeline view goes first.
    QHash<Key, QList<QPointer<QQuickItem>>> idle;
};

} // namespace mivo::qt
