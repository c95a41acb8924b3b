#pragma once

#include <QString>

#include <memory>

#include "QmlController.h"

namespace mivo::qt {

class AcknowledgementsWindowController;

// Fills in the main window's About popup (version lines and logo) and opens a
// fresh acknowledgements window each time its "Acknowledgments" button is
// pressed. The popup belongs to the main window; this controller only wraps it.
//
// GUI thread only.
class AboutWindowController : public QmlController {
    Q_OBJECT
public:
    AboutWindowController(QObject* aboutWindow, QQmlEngine* engine, const QString& version,
        const QString& logoSource, const QString& acknowledgementsPath, const QString& versionIdentifier);
    ~AboutWindowController() override;

public slots:
    void AcknowledgementsClicked();

private:
    // Null until first asked for; a new click replaces (and closes) the old window.
    std::unique_ptr<AcknowledgementsWindowController> acknowledgementsController;
    QString acknowledgementsPath;
};

} // namespace mivo::qt
