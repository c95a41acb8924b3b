#pragma once

#include <QString>

namespace mivo::qt {

// Qt Quick's default OpenGL backend draws every frame of a window whole. Where
// OpenGL itself is drawn by the processor (Mesa's llvmpipe or softpipe on a
// machine without a graphics card, Xvfb), each frame of the main window costs
// tens of milliseconds of processor time, and a playing song moves something
// many times a second. Qt's software backend repaints only what changed, at a
// small part of that cost; its effects draw nothing, and the views show their
// fallbacks there. Real graphics hardware keeps the default backend.
class SceneGraphBackend {
public:
    // Picks the software backend when the default one would draw with an
    // OpenGL renderer of the processor. Call after the application object is
    // made and before any Qt Quick window is. Leaves the choice to the user
    // when QT_QUICK_BACKEND or QSG_RHI_BACKEND is set. Returns whether it
    // picked the software backend.
    static bool ChooseForThisMachine();

    // Whether an OpenGL renderer string (GL_RENDERER) names a renderer that
    // draws in software.
    static bool IsSoftwareRenderer(const QString& renderer);

    // Whether the user chose a backend through the environment.
    static bool ChosenByUser();

private:
    // The GL_RENDERER of the default OpenGL context, empty where none can be made.
    static QString DefaultOpenGlRenderer();
};

} // namespace mivo::qt
