#pragma once

#include <QObject>

class QQmlEngine;

namespace mivo::test {

// Used with QUICK_TEST_MAIN_WITH_SETUP: every QML test engine uses the Basic style
// and finds our modules under qrc:/qt/qml, as the program does.
class QuickTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);
};

} // namespace mivo::test
