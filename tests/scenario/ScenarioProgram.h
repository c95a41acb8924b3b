#pragma once

// The program as a user starts it: its launcher, over a home folder a flow
// owns (RigOptions::home), with the rig's recording product. A launcher may open
// the main window, or show only a message and end the program.
//
//   scenario::Program second(options.home);
//   QCOMPARE(second.MainWindow(), nullptr);
//   QVERIFY(second.Message() != nullptr);
//   QVERIFY(second.EndsAfter([&] { scenario::PressIn(second.Message(), "okayButton"); }));

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>

class QQmlApplicationEngine;

namespace mivo::qt {
class Launcher;
class MusicalMainController;
} // namespace mivo::qt

namespace scenario {

class Program {
public:
    explicit Program(const std::filesystem::path& home);
    // The same, with `beforeStart` run on the program's engine before its
    // launcher starts (a flow's hook into the start).
    Program(
        const std::filesystem::path& home, const std::function<void(QQmlApplicationEngine&)>& beforeStart);
    // The program's end: the launcher goes with everything it opened.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    mivo::qt::Launcher& Launcher() const { return *launcher; }
    // The main window's controller; null while the launcher has opened none.
    mivo::qt::MusicalMainController* MainWindow() const;
    // The launcher's own message window while it shows; null otherwise.
    QObject* Message() const;
    // Runs `action` inside the application's event loop: true when the program
    // then ended the loop (as its quit does) within `waitMs`.
    static bool EndsAfter(const std::function<void()>& action, int waitMs = 2000);

    // A hook for `beforeStart`: the start stops where the main window's QML is
    // about to load, after the launcher has looked at the show's files, and
    // runs `held` there (which returns when the start is to go on).
    static void HoldWhereTheMainWindowLoads(QQmlApplicationEngine& engine, std::function<void()> held);

private:
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<mivo::qt::Launcher> launcher;
};

} // namespace scenario
