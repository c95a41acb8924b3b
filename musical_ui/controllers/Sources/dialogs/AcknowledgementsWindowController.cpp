/*
 * Loads the acknowledgements window from its QML file and fills its acknowledgementText from a
 * text file, or with an error line when the file cannot be opened.
 */
#include "AcknowledgementsWindowController.h"

#include <QFile>
#include <QTextStream>

namespace mivo::qt {

namespace {

const QUrl kAcknowledgementsWindowUrl(
    QStringLiteral("qrc:/qt/qml/com/quillmere/mivo_ui/qml/AcknowledgementsWindow.qml"));

} // namespace

AcknowledgementsWindowController::AcknowledgementsWindowController(
    QObject* parent, QQmlEngine* engine, const QString& textFile)
    : QmlController(engine, kAcknowledgementsWindowUrl, parent, true)
{
    QObject* window = GetQmlObject();
    // Without a loaded window there is nothing to fill, so the file is not even opened.
    if (window == nullptr) {
        return;
    }
    QFile file(textFile);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        window->setProperty("acknowledgementText", stream.readAll());
    } else {
        window->setProperty("acknowledgementText", QStringLiteral("Error: Unable to Load Acknowledgements."));
    }
}

} // namespace mivo::qt
