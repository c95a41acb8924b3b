// The program as the launch benchmark runs it: the real frame and product; it
// prints "first frame" the moment the main window has drawn its first frame and
// then ends.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

#include "BellwynPlayerFactory.h"
#include "MivoPlayerOscCallback.h"
#include "MusicalApp.h"
#include "mivo_player_core/Interface.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

namespace {

// The main window exists when the show's player is made: watch its frames from here.
class ProbeFactory : public mivo::qt::BellwynPlayerFactory {
public:
    std::unique_ptr<Interface> createInterface(
        const QString& showFolder, std::shared_ptr<mivo::PlayerOscCallback> oscCallback) override
    {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quickWindow = qobject_cast<QQuickWindow*>(window);
            if (quickWindow != nullptr && !watching) {
                watching = true;
                QObject::connect(
                    quickWindow, &QQuickWindow::frameSwapped, qApp,
                    [] {
                        std::fputs("first frame\n", stdout);
                        std::fflush(stdout);
                        QMetaObject::invokeMethod(
                            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
                    },
                    Qt::DirectConnection);
            }
        }
        return BellwynPlayerFactory::createInterface(showFolder, std::move(oscCallback));
    }

private:
    bool watching = false;
};

class ProbeApp : public mivo::qt::MusicalApp {
public:
    ProbeApp(int argc, char** argv)
        : MusicalApp(argc, argv, std::make_unique<ProbeFactory>())
    {
    }
};

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    {
        const ProbeApp app(argc, argv);
        exitCode = app.GetExitCode();
    }
    return exitCode;
}
