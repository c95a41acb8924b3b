#pragma once

class QWindow;

namespace mivo::qt {

// Brings a window the user has just asked for (the program's first window, a
// notice that is all the program shows) to the front once it is on screen:
// raised, and asked of the window manager as the active window
// (_NET_ACTIVE_WINDOW), which it grants where it would keep a newly mapped
// window behind the one the user works in. A window shown already comes now.
//
// GUI thread only.
void BringToFront(QWindow* window);

} // namespace mivo::qt
