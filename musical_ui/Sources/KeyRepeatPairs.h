#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWindow;

namespace mivo::qt {

// The X keyboard repeats a held key as a release and a press with one time
// stamp. Qt's xcb plugin marks such a pair as auto-repeat only when it finds
// the press already read at the release; on a busy machine it often has not,
// and both arrive as fresh. A control that acts once per press (a tool button
// on Return, a notice's OK) would then act on the held key again.
//
// Installed on the application, this passes a key press that follows, with no
// other key event between, a release of the same physical key (key, modifiers,
// native scan code) at the same time stamp on to its window marked as
// auto-repeat. A release and a fresh press of a key never share a time stamp;
// events without a scan code (synthesized ones) are left as they are. The
// release itself has already been delivered when the press arrives and is left
// as it was.
//
// GUI thread only.
class KeyRepeatPairs : public QObject {
    Q_OBJECT
public:
    explicit KeyRepeatPairs(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Delivers a copy of `press` marked as auto-repeat to `window`; the
    // original's acceptance follows the copy's.
    static void DeliverAsRepeat(QWindow* window, QKeyEvent* press);

    // The key event a window was sent last, where it was a release that a
    // press may pair with.
    struct Release {
        QPointer<QWindow> window;
        ulong timestamp = 0;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint32 nativeScanCode = 0;
    };
    Release lastRelease;
    bool hasRelease = false;
};

} // namespace mivo::qt
