/*
 * Quick-test runner for the dialog QML tests, with the module plugin imported.
 */
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "QuickTestSetup.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)

QUICK_TEST_MAIN_WITH_SETUP(ui_dialogs_quick, mivo::test::QuickTestSetup)
