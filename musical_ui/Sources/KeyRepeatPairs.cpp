/*
 * Watches every key event sent to a window. A release is remembered. If the very next press
 * matches that release exactly, an auto-repeat copy goes to the same window in its place, and the
 * original is swallowed. One remembered release and a flag hold all the state, so only adjacent
 * pairs match.
 */
#include "KeyRepeatPairs.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace mivo::qt {

KeyRepeatPairs::KeyRepeatPairs(QObject* parent)
    : QObject(parent)
{
}

bool KeyRepeatPairs::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The window is sent a key event first, then hands it to its items: only
    // that first delivery is looked at.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType()) {
        return false;
    }
    auto* window = static_cast<QWindow*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);

    if (type == QEvent::KeyRelease) {
        // An auto-repeat release, or one with scan code 0, arms nothing, so such pairs pass
        // unchanged.
        hasRelease = !key->isAutoRepeat() && key->nativeScanCode() != 0;
        lastRelease = { window, key->timestamp(), key->key(), key->modifiers(), key->nativeScanCode() };
        return false;
    }

    const bool pairsWithRelease = hasRelease && !key->isAutoRepeat() && lastRelease.window == window
        && lastRelease.timestamp == key->timestamp() && lastRelease.key == key->key()
        && lastRelease.modifiers == key->modifiers() && lastRelease.nativeScanCode == key->nativeScanCode();
    // Cleared before the copy is sent, because the copy comes back through this filter and must
    // find no release to pair with.
    hasRelease = false;
    if (!pairsWithRelease) {
        return false;
    }
    DeliverAsRepeat(window, key);
    return true;
}

void KeyRepeatPairs::DeliverAsRepeat(QWindow* window, QKeyEvent* press)
{
    QKeyEvent repeat(press->type(), press->key(), press->modifiers(), press->nativeScanCode(),
        press->nativeVirtualKey(), press->nativeModifiers(), press->text(), true, press->count(),
        press->device());
    repeat.setTimestamp(press->timestamp());
    // Acceptance goes into the copy and back out, so the original reports whether the window's
    // items took the copy.
    repeat.setAccepted(press->isAccepted());
    QCoreApplication::sendEvent(window, &repeat);
    press->setAccepted(repeat.isAccepted());
}

} // namespace mivo::qt
