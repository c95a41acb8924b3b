/*
 * Runs the harness QML tests, with QuickTestSetup applied to their engine.
 */
#include <QtQuickTest>

#include "QuickTestSetup.h"

QUICK_TEST_MAIN_WITH_SETUP(harness, mivo::test::QuickTestSetup)
