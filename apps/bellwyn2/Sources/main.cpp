#include <QtQml/qqmlextensionplugin.h>

#include "BellwynApp.h"

// The QML modules are static: the program brings their plugins along.
Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

int main(int argc, char** argv)
{
    int exitCode = 0;
    {
        const mivo::qt::BellwynApp app(argc, argv);
        exitCode = app.GetExitCode();
    }
    return exitCode;
}
