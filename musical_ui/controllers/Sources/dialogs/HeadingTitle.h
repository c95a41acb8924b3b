#pragma once

class QObject;

namespace mivo::qt {

// The message and prompt windows draw their heading inside and shadow the
// window's own title with it, which leaves the title bar, a task bar and a
// window list with nothing (or only the program's name) to tell them apart.
// This gives such a window its heading as its title too; call it once the
// heading is set. Does nothing for an object that is not a window.
//
// GUI thread only.
void ShowHeadingAsTitle(QObject* window);

} // namespace mivo::qt
