#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QQuickWindow;

namespace mivo::qt {

// Qt Quick delivers hover again at every frame that changed anything, so that
// an item that moved under a resting pointer takes the hover; to find it, it
// walks every visible item of the window. While a song plays, the main window
// draws a frame at each move of the playhead, and on the software renderer that
// walk costs about a third of the frame. This holds the walk to one per
// `interval` while frames follow each other, with one more after the last: the
// hover still follows what moved, up to `interval` later. A pointer that moves
// is followed at once, as ever.
//
// It steers the walk through Qt Quick's private delivery agent, whose layout
// may change with any Qt release: it does so only where it was built against
// the Qt it was written for and runs on that same Qt. Anywhere else it does
// nothing and Qt walks at each frame, as without it.
class HoverRecheck : public QObject {
public:
    // `runningQt` is the Qt the program runs on (qVersion()).
    HoverRecheck(
        QQuickWindow* window, std::chrono::milliseconds interval, const char* runningQt = qVersion());
    // Gives the window back Qt's walk at every frame.
    ~HoverRecheck() override;
    HoverRecheck(const HoverRecheck&) = delete;
    HoverRecheck& operator=(const HoverRecheck&) = delete;

    // Whether it holds the walk when running on `runningQt`: false unless this
    // build is for the Qt it was written for and `runningQt` is that Qt.
    static bool HoldsOn(const char* runningQt);

private:
    // A frame is about to be drawn; Qt's walk for it, where it was let run, is
    // done.
    void FrameSynced_();
    void IntervalEnded_();

    // Null where it does nothing.
    QPointer<QQuickWindow> window;
    QTimer interval;
    // Frames were drawn without the walk since the last one.
    bool framesWithout = false;
};

} // namespace mivo::qt
