#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <vector>

namespace mivo::qt {

// Keeps the program's notices answerable under any window manager. A notice
// stands in front of the window in front: the newest window on screen that
// blocks the others (a manager, an edit tool, a prompt), else the main window.
// A blocking window that opens while a notice stands would cover it and leave
// its OK dead until it closes: the notice moves in front of that window
// instead, and back in front of the one below once that window closes. In
// front of a blocking window a notice blocks too, so that a click on that
// window cannot raise it over the notice (window managers keep a modal dialog
// above its window).
//
// It learns which windows open and close from the application's show and hide
// events, so every blocking window counts, whoever opens it.
//
// GUI thread only.
class NoticeKeeper : public QObject {
    Q_OBJECT
public:
    // `mainWindow` may be null (a main window that failed to load): notices
    // then stand on their own.
    explicit NoticeKeeper(QWindow* mainWindow);
    ~NoticeKeeper() override;

    NoticeKeeper(const NoticeKeeper&) = delete;
    NoticeKeeper& operator=(const NoticeKeeper&) = delete;

    QWindow* MainWindow() const { return mainWindow; }
    // The window a notice or prompt shown now belongs in front of.
    QWindow* Front() const;
    // Whether the window in front is a blocking window still opening: shown but
    // not yet drawn. It is not yet the window manager's, which would raise it
    // over a notice shown for it now as it comes.
    bool FrontOpening() const;
    // Runs `ready` once the window in front may take a notice: at once, or,
    // while it is opening, once it has drawn its first frame, hidden or gone.
    void WhenFrontReady(std::function<void()> ready);
    // Keeps `notice`, shown in front of Front(), in front of the window in front
    // until its user closes it (closed) or it goes. `blocksOverMain`: whether it
    // blocks the program while it stands in front of the main window.
    void Keep(QWindow* notice, bool blocksOverMain);

signals:
    // A notice kept here was closed: hidden other than by a move. Queued; the
    // window may be gone by then, so it serves only to tell which one it was.
    void closed(QWindow* notice);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Kept {
        QPointer<QWindow> window;
        bool blocksOverMain = false;
        bool moving = false;
    };

    void ScheduleRehome_();
    // Moves every kept notice that is not in front of the window in front there.
    void Rehome_();
    void Move_(Kept& notice, QWindow* front);
    Kept* Find_(const QWindow* window);

    QPointer<QWindow> mainWindow;
    // The blocking windows on screen, the newest last.
    std::vector<QPointer<QWindow>> blockers;
    std::vector<Kept> kept;
    bool rehomeScheduled = false;
};

} // namespace mivo::qt
