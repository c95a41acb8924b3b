#include "MusicalApp.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QWindow>
#include <QtGlobal>

#include <cstring>
#include <filesystem>
#include <iostream>

#include "DialogController.h"
#include "ErrorLog.h"
#include "GuardedApplication.h"
#include "GuiStart.h"
#include "KeyRepeatPairs.h"
#include "Launcher.h"
#include "PlayerFactory.h"
#include "ShowFolderLock.h"

// The frame's images ("qrc:/images/..."), an object library of its own.
static void InitFrameImages()
{
    Q_INIT_RESOURCE(musical_ui_images);
}

namespace mivo::qt {

namespace {

constexpr int kFailedExitCode = 1;

} // namespace

MusicalApp::MusicalApp(int argc, char** argv, std::unique_ptr<mivo::PlayerFactory> factory)
    : QObject(nullptr)
    , argCount(argc)
{
    InitFrameImages();
    [[maybe_unused]] const bool console = HasConsoleSwitch(argc, argv);

    try {
        versionText = (factory->GetVersionString() + QStringLiteral(" - ") + factory->GetVersionIdentifier())
                          .toStdString();
        dataFolderPath = factory->GetDataDirectoryPath();
        applicationName = factory->displayName.toStdString();

        GuiStart::BeforeApplication();
        app = std::make_unique<GuardedApplication>(argCount, argv);
        app->SetFailureHandler([this](const std::exception& e) { ReportFailure(e); });
        // Only Qt's X11 plugin lets a held key's repeats through as fresh presses.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            app->installEventFilter(new KeyRepeatPairs(app.get()));
        }
        GuiStart::AfterApplication();

        engine = std::make_unique<QQmlApplicationEngine>();
        GuiStart::PrepareEngine(*engine);
        connect(engine.get(), &QQmlApplicationEngine::quit, engine.get(), &QCoreApplication::quit,
            Qt::DirectConnection);

        launcher = std::make_unique<Launcher>(engine.get(), std::move(factory), nullptr);
        launcher->SetFailureHandler([this](const std::exception& e) { ReportFailure(e); });

        const int loopResult = QGuiApplication::exec();
        if (exitCode == 0) {
            exitCode = loopResult;
        }
    } catch (const std::exception& e) {
        RecordFailure(e);
        ShowStartFailure(e);
    }
}

MusicalApp::~MusicalApp()
{
    launcher.reset();
    engine.reset();
    app.reset();
}

bool MusicalApp::HasConsoleSwitch(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr
            && (std::strcmp(argv[i], "-c") == 0 || std::strcmp(argv[i], "--console") == 0)) {
            return true;
        }
    }
    return false;
}

std::filesystem::path MusicalApp::ErrorLogPath() const
{
    return dataFolderPath.empty() ? std::filesystem::path(kErrorLogFileName)
                                  : std::filesystem::path(dataFolderPath) / kErrorLogFileName;
}

void MusicalApp::RecordFailure(const std::exception& e)
{
    exitCode = kFailedExitCode;
    // Several failures of one run go into one log, each as its own entry.
    if (!errorLog) {
        errorLogFile.open(ErrorLogPath(), std::ios::out | std::ios::trunc);
        errorLog = std::make_unique<mivo::ErrorLog>(errorLogFile, applicationName, versionText);
    }
    errorLog->LogException(e);
    errorLogFile.flush();
    // A data folder that takes no file (read-only media) has no log to name.
    errorLogWritten = errorLogFile.is_open() && errorLogFile.good();
}

void MusicalApp::ShowStartFailure(const std::exception& e)
{
    // Without a window there is nothing to show it in.
    if (!app || !engine) {
        return;
    }
    try {
        std::string text = e.what();
        // Said on standard error as the start went on; said here too, as it
        // may be why the start failed.
        if (const std::string unclaimed = mivo::ShowFolderLock::WhyLastUnclaimed(); !unclaimed.empty()) {
            text += "\n\n" + unclaimed;
        }
        if (errorLogWritten) {
            std::error_code ec;
            const std::filesystem::path log = std::filesystem::absolute(ErrorLogPath(), ec);
            text += "\n\nThe error log is " + (ec ? ErrorLogPath() : log).string();
        }
        DialogController dialog(text, applicationName + " Could Not Start", 0, nullptr, engine.get());
        auto* window = qobject_cast<QWindow*>(dialog.GetQmlObject());
        if (window == nullptr) {
            return;
        }
        // Someone who started the program from a desktop sees no console: the
        // program ends once the message has been read.
        connect(window, &QWindow::visibleChanged, this, [](bool visible) {
            if (!visible) {
                QCoreApplication::exit(0);
            }
        });
        window->setVisible(true);
        QGuiApplication::exec();
    } catch (const std::exception& again) {
        std::cerr << "The failure could not be shown: " << again.what() << '\n';
    }
}

void MusicalApp::ReportFailure(const std::exception& e)
{
    // Called where an exception was stopped: nothing may leave this again.
    try {
        RecordFailure(e);
        if (launcher) {
            launcher->ShowMessageDialog(e.what(), "Error");
        }
    } catch (const std::exception& again) {
        std::cerr << "The failure could not be reported: " << again.what() << '\n';
    }
}

} // namespace mivo::qt
