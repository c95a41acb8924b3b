#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <memory>

namespace mivo::qt {

class NoticeKeeper;
class QmlController;

// The program's notices, one on screen at a time and each in the order it
// came: a later one waits until the one on screen is answered, so none is
// destroyed unread and none stands hidden under another at the same place.
// Each opens in front of the window in front at that moment and is kept
// answerable there (NoticeKeeper).
//
// GUI thread only.
class NoticeQueue : public QObject {
    Q_OBJECT
public:
    // Makes and shows a notice's window in front of `front` (null: on its own),
    // blocking or not. Null: there is nothing to show any more.
    using Maker = std::function<std::unique_ptr<QmlController>(QObject* front, bool blocking)>;

    explicit NoticeQueue(NoticeKeeper& keeper);
    ~NoticeQueue() override;

    NoticeQueue(const NoticeQueue&) = delete;
    NoticeQueue& operator=(const NoticeQueue&) = delete;

    // Shows the notice once those before it are answered. `blocksOverMain`:
    // whether it blocks the program while it stands in front of the main window
    // (in front of a blocking window every notice blocks).
    void Add(Maker make, bool blocksOverMain);
    // The notice on screen, or the one shown last; null before the first.
    QmlController* Current() const { return current.get(); }
    NoticeKeeper& Keeper() const { return keeper; }

signals:
    // A notice was made: shown, or kept hidden as its user asked ("Do not show
    // again").
    void made(QmlController* notice);

private:
    struct Request {
        Maker make;
        bool blocksOverMain = true;
    };

    void ShowNext_();

    NoticeKeeper& keeper;
    std::deque<Request> pending;
    std::unique_ptr<QmlController> current;
    // While the window in front is still opening.
    bool waitingForFront = false;
};

} // namespace mivo::qt
