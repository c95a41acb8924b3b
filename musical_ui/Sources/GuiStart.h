#pragma once

class QQmlEngine;

namespace mivo::qt {

// How the program starts its Qt Quick side, in the order the calls must come.
// The benches that measure its windows start through the same calls, so that
// they measure what the program draws.
class GuiStart {
public:
    // Before the application object is made: the controls' style and how
    // fractional screen scale factors are applied.
    static void BeforeApplication();
    // Once the application object exists and before any window is made: the
    // scene graph backend for this machine (SceneGraphBackend).
    static void AfterApplication();
    // Lets the engine find the program's QML modules.
    static void PrepareEngine(QQmlEngine& engine);
};

} // namespace mivo::qt
