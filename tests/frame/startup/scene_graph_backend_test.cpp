// The scene-graph backend: the software one where OpenGL is drawn by the
// processor, the default one on graphics hardware, and the user's choice first.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdlib>
#include <vector>

#include "SceneGraphBackend.h"

using mivo::qt::SceneGraphBackend;

namespace {

struct Renderer {
    const char* name;
    bool software;
};

} // namespace

TEST(SceneGraphBackend, OnlyTheProcessorsOwnRenderersCountAsSoftware)
{
    const std::vector<Renderer> cases = {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "softpipe", true },
        { "Software Rasterizer", true },
        { "LLVMPIPE", true },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false },
        { "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false },
        { "virgl", false },
        { "", false },
    };
    for (const Renderer& renderer : cases) {
        EXPECT_EQ(
            SceneGraphBackend::IsSoftwareRenderer(QString::fromLatin1(renderer.name)), renderer.software)
            << renderer.name;
    }
}

TEST(SceneGraphBackend, TheUsersChoiceIsKept)
{
    // The tests choose the software backend in the environment themselves.
    const QByteArray quick = qgetenv("QT_QUICK_BACKEND");
    const QByteArray rhi = qgetenv("QSG_RHI_BACKEND");
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QSG_RHI_BACKEND");
    EXPECT_FALSE(SceneGraphBackend::ChosenByUser());
    qputenv("QSG_RHI_BACKEND", "opengl");
    EXPECT_TRUE(SceneGraphBackend::ChosenByUser());
    qunsetenv("QSG_RHI_BACKEND");
    qputenv("QT_QUICK_BACKEND", "software");
    EXPECT_TRUE(SceneGraphBackend::ChosenByUser());
    // Chosen by the user: nothing is probed or changed.
    int argc = 1;
    char name[] = "scene_graph_backend_test";
    char* argv[] = { name, nullptr };
    qputenv("QT_QUICK_BACKEND", "opengl");
    const QGuiApplication app(argc, argv);
    const QSGRendererInterface::GraphicsApi before = QQuickWindow::graphicsApi();
    EXPECT_FALSE(SceneGraphBackend::ChooseForThisMachine());
    EXPECT_EQ(QQuickWindow::graphicsApi(), before);
    quick.isNull() ? qunsetenv("QT_QUICK_BACKEND") : qputenv("QT_QUICK_BACKEND", quick);
    rhi.isNull() ? qunsetenv("QSG_RHI_BACKEND") : qputenv("QSG_RHI_BACKEND", rhi);
}
