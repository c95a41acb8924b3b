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
class HoverRecheck : public QObject {
public:
    HoverRecheck(QQuickWindow* window, std::chrono::milliseconds interval);
    // Gives the window back Qt's walk at every frame.
    ~HoverRecheck() override;
    HoverRecheck(const HoverRecheck&) = delete;
    HoverRecheck& operator=(const HoverRecheck&) = delete;

private:
    // A frame is about to be drawn; Qt's walk for it, where it was let run, is
    // done.
    void FrameSynced_();
    void IntervalEnded_();
    void LetFramesWalk_(bool walk);
    bool FramesWalk_() const;
    // The walk Qt would have made for a frame, made now.
    void Walk_();

    QPointer<QQuickWindow> window;
    QTimer interval;
    // Frames were drawn without the walk since the last one.
    bool framesWithout = false;
};

} // namespace mivo::qt
