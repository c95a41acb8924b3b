/*
 * Starts the edit tool window QML tests, with both QML plugins imported statically and the shared
 * test setup.
 */
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "QuickTestSetup.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

QUICK_TEST_MAIN_WITH_SETUP(edits_tool_windows, mivo::test::QuickTestSetup)
