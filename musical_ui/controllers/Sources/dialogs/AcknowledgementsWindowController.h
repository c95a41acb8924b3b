#pragma once

#include <QString>

#include "QmlController.h"

namespace mivo::qt {

// Opens the acknowledgements window (it shows itself) with the product's list of
// software components and their licences, read from `textFile`. The window is
// owned: deleting the controller closes it.
//
// GUI thread only.
class AcknowledgementsWindowController : public QmlController {
public:
    AcknowledgementsWindowController(QObject* parent, QQmlEngine* engine, const QString& textFile);
};

} // namespace mivo::qt
