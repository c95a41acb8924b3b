#include "HeadingTitle.h"

#include <QVariant>
#include <QWindow>

namespace mivo::qt {

void ShowHeadingAsTitle(QObject* window)
{
    // QWindow::setTitle reaches the title the heading shadows; the property of
    // that name is the heading.
    if (auto* asWindow = qobject_cast<QWindow*>(window)) {
        asWindow->setTitle(asWindow->property("title").toString());
    }
}

} // namespace mivo::qt
