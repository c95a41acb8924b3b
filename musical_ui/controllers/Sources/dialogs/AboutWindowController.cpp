/*
 * Drives an About window that already exists, which this controller does not own. At construction
 * it fills in the window's version, version identifier and logo. Each time acknowledgements are
 * clicked, it opens an acknowledgements window over the About window.
 */
#include "AboutWindowController.h"

#include <QVariant>

#include "AcknowledgementsWindowController.h"

namespace mivo::qt {

AboutWindowController::AboutWindowController(QObject* aboutWindow, QQmlEngine* engine, const QString& version,
    const QString& logoSource, const QString& acknowledgementsPath, const QString& versionIdentifier)
    : QmlController(aboutWindow, engine)
    , acknowledgementsPath(acknowledgementsPath)
{
    // Without a window, nothing is connected or set.
    if (aboutWindow == nullptr) {
        return;
    }
    connect(aboutWindow, SIGNAL(acknowledgementsClicked()), this, SLOT(AcknowledgementsClicked()));
    aboutWindow->setProperty("version", version);
    aboutWindow->setProperty("versionIdentifier", versionIdentifier);
    aboutWindow->setProperty("logoSource", logoSource);
}

AboutWindowController::~AboutWindowController() = default;

void AboutWindowController::AcknowledgementsClicked()
{
    // The assignment destroys any earlier acknowledgements controller.
    acknowledgementsController = std::make_unique<AcknowledgementsWindowController>(
        GetQmlObject(), GetEngine(), acknowledgementsPath);
}

} // namespace mivo::qt
