#include "GtestExitCode.h"

#include <gtest/gtest.h>

// GoogleTest entry point of the test programs without Qt.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return mivo::test::GtestExitCode(RUN_ALL_TESTS());
}
