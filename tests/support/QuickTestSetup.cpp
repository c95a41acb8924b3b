#include "QuickTestSetup.h"

#include <QQmlEngine>
#include <QQuickStyle>

namespace mivo::test {

void QuickTestSetup::applicationAvailable()
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

} // namespace mivo::test
