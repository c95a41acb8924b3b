/*
 * Sets up the Qt Quick side in three steps: before the application object exists, after it exists,
 * and on the QML engine.
 */
#include "GuiStart.h"

#include "SceneGraphBackend.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>

namespace mivo::qt {

void GuiStart::BeforeApplication()
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

void GuiStart::AfterApplication()
{
    SceneGraphBackend::ChooseForThisMachine();
}

void GuiStart::PrepareEngine(QQmlEngine& engine)
{
    // qrc:/qt/qml is the resource prefix Qt's QML module build places modules under.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

} // namespace mivo::qt
