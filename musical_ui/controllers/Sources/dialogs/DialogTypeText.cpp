/*
 * Turns a dialog type number into the window's type text; unknown numbers become info.
 */
#include "DialogTypeText.h"

namespace mivo::qt {

QString DialogTypeText(int type)
{
    switch (type) {
    case 0:
        return QStringLiteral("error");
    case 1:
        return QStringLiteral("warning");
    default:
        return QStringLiteral("info");
    }
}

} // namespace mivo::qt
