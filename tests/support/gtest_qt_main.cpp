#include "GtestExitCode.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// GoogleTest entry point for tests that need a QGuiApplication (models, painters,
// controllers). The platform comes from QT_QPA_PLATFORM (offscreen under ctest).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return mivo::test::GtestExitCode(RUN_ALL_TESTS());
}
