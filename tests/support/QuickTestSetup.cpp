#include "QuickTestSetup.h"

#include <QLocale>
#include <QQmlEngine>
#include <QQuickStyle>

namespace mivo::test {

void QuickTestSetup::applicationAvailable()
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // Number fields write and read numbers as the desktop's language does; the
    // tests give theirs in the C locale's form whatever the machine's language.
    QLocale::setDefault(QLocale::c());
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

} // namespace mivo::test
