/*
 * Decides at start-up whether Qt Quick draws with its software backend. ChooseForThisMachine
 * leaves the choice alone when the environment names a backend or Qt is not set to OpenGL.
 * Otherwise it opens a throwaway OpenGL context, reads its GL_RENDERER string, and switches to the
 * software backend when that string names a renderer that draws on the processor. Making an OpenGL
 * context needs the application object, so the probe runs after it exists.
 */
#include "SceneGraphBackend.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <iostream>

namespace mivo::qt {

// The match is by substring and ignores case, so any version text after the name does not matter.
// An empty string matches nothing.
bool SceneGraphBackend::IsSoftwareRenderer(const QString& renderer)
{
    // Mesa's names: "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe",
    // "Software Rasterizer" (swrast).
    return renderer.contains(QLatin1String("llvmpipe"), Qt::CaseInsensitive)
        || renderer.contains(QLatin1String("softpipe"), Qt::CaseInsensitive)
        || renderer.contains(QLatin1String("software rasterizer"), Qt::CaseInsensitive);
}

bool SceneGraphBackend::ChosenByUser()
{
    // Either variable set to any non-empty value counts as the user's choice. Its content is not
    // looked at here.
    return !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")
        || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
}

QString SceneGraphBackend::DefaultOpenGlRenderer()
{
    QOpenGLContext context;
    // The context and the surface are locals, so the probe leaves nothing behind when the function
    // returns.
    if (!context.create()) {
        return {};
    }
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    // An invalid surface or a failed makeCurrent gives an empty name. IsSoftwareRenderer rejects
    // an empty name, so the default backend stays.
    if (!surface.isValid() || !context.makeCurrent(&surface)) {
        return {};
    }
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QString renderer = name != nullptr ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

bool SceneGraphBackend::ChooseForThisMachine()
{
    if (ChosenByUser() || QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL) {
        return false;
    }
    const QString renderer = DefaultOpenGlRenderer();
    if (!IsSoftwareRenderer(renderer)) {
        return false;
    }
    // This has to happen before any Qt Quick window is made, since a window takes the graphics API
    // that is set when it is created.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    std::cout << "OpenGL is drawn in software here (" << renderer.toStdString()
              << "): the windows use Qt Quick's software renderer\n";
    return true;
}

} // namespace mivo::qt
