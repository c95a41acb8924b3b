// The program's start-up as a child process of the start-up tests: the real
// application frame and product, with a failure injected where the environment
// variable STARTUP_PROBE_FAILURE asks for one:
//   "start": the player cannot be made (the start-up fails before the event loop);
//   "loop":  an event handler throws once the event loop runs;
//   "early": nothing is injected, the start is expected to fail before any
//            player is made (on its data folder): the probe ends three seconds
//            after the application is made.
// The probe ends by itself a second after the main window (or the start failure's
// message) is shown.
// Before it ends it prints the visible windows, one "window: <title>[: <text>]" line each.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <iostream>
#include <stdexcept>

#include "BellwynPlayerFactory.h"
#include "MivoPlayerOscCallback.h"
#include "MusicalApp.h"
#include "mivo_player_core/Interface.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

namespace {

void PrintWindowsAndQuit()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            // Message windows show their title and text themselves.
            const QString title
                = window->title().isEmpty() ? window->property("title").toString() : window->title();
            const QString text = window->property("text").toString();
            std::cout << "window: " << title.toStdString()
                      << (text.isEmpty() ? "" : ": " + text.toStdString()) << std::endl;
        }
    }
    QCoreApplication::exit(0);
}

void EndEarlyStartsSoon()
{
    if (qgetenv("STARTUP_PROBE_FAILURE") == "early") {
        QTimer::singleShot(3000, qApp, &PrintWindowsAndQuit);
    }
}
Q_COREAPP_STARTUP_FUNCTION(EndEarlyStartsSoon)

class ProbeFactory : public mivo::qt::BellwynPlayerFactory {
public:
    std::unique_ptr<Interface> createInterface(
        const QString& showFolder, std::shared_ptr<mivo::PlayerOscCallback> oscCallback) override
    {
        const QByteArray failure = qgetenv("STARTUP_PROBE_FAILURE");
        if (failure == "start") {
            // Whatever window tells of the failure is printed once the program waits on it.
            QTimer::singleShot(1000, qApp, &PrintWindowsAndQuit);
            throw std::runtime_error("injected: the player could not be made");
        }
        if (failure == "loop") {
            QTimer::singleShot(
                0, qApp, [] { throw std::runtime_error("injected: an event handler failed"); });
        }
        QTimer::singleShot(1000, qApp, &PrintWindowsAndQuit);
        return BellwynPlayerFactory::createInterface(showFolder, std::move(oscCallback));
    }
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
