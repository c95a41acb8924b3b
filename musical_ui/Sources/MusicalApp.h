#pragma once

#include <QObject>

#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

class QQmlApplicationEngine;

namespace mivo {
class ErrorLog;
class PlayerFactory;
} // namespace mivo

namespace mivo::qt {

class GuardedApplication;
class Launcher;

// The application object of the frame. Its constructor is the whole run of the
// program: data folder, Qt Quick set-up, the launcher (show-file check, download,
// main window) and the event loop. It returns when the event loop has ended or
// after a start-up failure was written to the error log.
//
// A failure that reaches it, before or inside the event loop, is written to
// "mivo_cv_error_log.txt" in the data folder where it takes files (one file per
// run, one entry per failure) and shown in a message window: inside the event
// loop the program then carries on, at start it ends once the window is
// closed. The exit code then says the run failed.
//
// GUI thread only.
class MusicalApp : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kErrorLogFileName = "mivo_cv_error_log.txt";

    MusicalApp(int argc, char** argv, std::unique_ptr<mivo::PlayerFactory> factory);
    // Deletes the launcher, then the engine, then the application.
    ~MusicalApp() override;

    MusicalApp(const MusicalApp&) = delete;
    MusicalApp& operator=(const MusicalApp&) = delete;

    // 0 after a normal end, non-zero when a failure was written to the error log.
    int GetExitCode() const { return exitCode; }

    // True when an argument after the program name is exactly "-c" or
    // "--console". A console is a Windows matter: here the switch changes nothing,
    // the standard streams already lead where the program was started.
    static bool HasConsoleSwitch(int argc, char** argv);

private:
    std::filesystem::path ErrorLogPath() const;
    void RecordFailure(const std::exception& e);
    // A failure that ended the start: its reason, the show's claim where it
    // could not be made, and where the error log is (where it could be
    // written), in a message window the program waits on.
    void ShowStartFailure(const std::exception& e);
    // While the event loop runs: the error log, then a dialog.
    void ReportFailure(const std::exception& e);

    // Qt keeps a reference to the count for the application's whole life.
    int argCount;
    std::string dataFolderPath;
    std::string applicationName;
    std::string versionText;
    std::ofstream errorLogFile;
    std::unique_ptr<mivo::ErrorLog> errorLog;
    // Whether the last failure reached the error log's file.
    bool errorLogWritten = false;
    int exitCode = 0;
    std::unique_ptr<GuardedApplication> app;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<Launcher> launcher;
};

} // namespace mivo::qt
