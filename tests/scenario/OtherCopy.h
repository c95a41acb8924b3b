#pragma once

// Another copy of the program over the same data folder, in a process of its
// own: this test program started again, running one stage instead of its flows.
// A stage is written beside the flows that use it:
//
//   SCENARIO_STAGE(muteTheFirstTrack)          // runs in the child process
//   {
//       scenario::Rig rig(scenario::StageRigOptions());   // over the flow's home
//       STAGE_CHECK(rig.Press("playButton"));  // a failed check ends the child
//       ...
//       scenario::StageReady();                // returns when the flow ends it cleanly
//   }
//
//   scenario::OtherCopy copy("muteTheFirstTrack", options.home);   // in the flow
//   QVERIFY2(copy.WaitReady(), qPrintable(copy.Output()));
//   QTest::qWait(1500);                        // the child's event loop runs on
//   copy.Kill();                               // kill -9, or copy.Quit(): a clean quit
//
// The child's window and event loop keep running between StageReady and its
// end, so the parent may start a copy of its own on the same folder meanwhile.

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <memory>

class QProcess;

namespace scenario {

struct RigOptions;

// ---- in the child

// The options a stage's rig starts with: the home folder the flow gave.
RigOptions StageRigOptions();
// Tells the flow that the stage has done its part, then keeps the event loop
// running until the flow ends the copy (Quit returns here; Kill ends the
// process where it stands).
void StageReady();
// Tells the flow that the stage has got where it is to stay, then stops the
// copy right there, event loop and all (as a start busy loading would), until
// the flow ends it (Quit returns here and the copy goes on from where it stood).
void StageHeld();
// Ends the child at once with a line naming the check (the flow's WaitReady
// then fails and shows it).
[[noreturn]] void StageFailed(const char* check, const char* file, int line);

#define STAGE_CHECK(condition)                                                                               \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            scenario::StageFailed(#condition, __FILE__, __LINE__);                                           \
        }                                                                                                    \
    } while (false)

// Runs the stage of that name over `home` when the program was started as a
// child copy (`argv`: the switch, the stage, the home folder); returns the exit
// code, or -1 when the arguments name no stage run.
int RunStageIfAsked(int argc, char** argv);

// ---- in the flow

class OtherCopy {
public:
    // Starts the copy running `stage` over `home`.
    OtherCopy(const char* stage, const std::filesystem::path& home);
    // A copy still running is killed.
    ~OtherCopy();
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    // True once the stage has reached StageReady; false when it ended or failed
    // first, or did not get there within `timeoutMs`.
    bool WaitReady(int timeoutMs = 120000);
    // SIGKILL, as `kill -9`: nothing that a clean quit writes is written. Returns
    // once the process is gone (and its id free again).
    void Kill();
    // Ends the stage as a clean quit (its rig goes, the program ends); true when
    // the copy then ended normally with exit code 0.
    bool Quit(int timeoutMs = 60000);
    // Lets a stage held at StageHeld go on from where it stood, as Quit does,
    // without waiting for the copy to end.
    void Release();
    // The copy's process id (as its windows carry it in _NET_WM_PID).
    qint64 ProcessId() const;
    // Everything the copy wrote to its standard output and error so far.
    QString Output();

private:
    void ReadOutput_();

    std::unique_ptr<QProcess> process;
    QByteArray output;
};

} // namespace scenario
