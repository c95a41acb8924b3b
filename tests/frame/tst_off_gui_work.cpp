// Work off the GUI thread: a piece runs elsewhere and what it finds comes back
// on the GUI thread, the pieces of one OffGuiWork run in the order given, a
// stopped piece hands nothing back, and one that goes either waits for its
// piece or leaves it to end by itself.
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "OffGuiWork.h"

using mivo::qt::OffGuiWork;

namespace {

// Waits for the piece's stop as a stalled request does; true when it came.
bool WaitForStop(const OffGuiWork::Piece& piece)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!piece.Stopped() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return piece.Stopped();
}

} // namespace

class OffGuiWorkTest : public QObject {
    Q_OBJECT

private slots:
    void theResultComesOnTheGuiThreadOnce()
    {
        OffGuiWork work;
        std::atomic<bool> ranElsewhere { false };
        const std::thread::id gui = std::this_thread::get_id();
        std::optional<int> answered;
        bool answeredOnGui = false;
        bool busyAtTheAnswer = true;
        work.Run<int>(
            [&ranElsewhere, gui](const OffGuiWork::Piece&) {
                ranElsewhere = std::this_thread::get_id() != gui;
                return 42;
            },
            [&](int value) {
                answered = value;
                answeredOnGui = std::this_thread::get_id() == gui;
                busyAtTheAnswer = work.IsBusy();
            });
        QVERIFY(work.IsBusy());
        QTRY_VERIFY(answered.has_value());
        QCOMPARE(*answered, 42);
        QVERIFY(ranElsewhere);
        QVERIFY(answeredOnGui);
        QVERIFY(!busyAtTheAnswer);
        QVERIFY(!work.IsBusy());
    }

    // What a piece hands back as it goes (a list, then what it finds after)
    // arrives in order, before its result.
    void piecesRunInTheOrderGivenAndHandBackInOrder()
    {
        OffGuiWork work;
        std::vector<int> arrived;
        for (int n = 0; n < 3; ++n) {
            work.Run<int>(
                [n](const OffGuiWork::Piece& piece) {
                    piece.Post([] {});
                    return n;
                },
                [&arrived](int value) { arrived.push_back(value); });
        }
        std::vector<int> posted;
        work.Run([&posted](const OffGuiWork::Piece& piece) {
            for (int n = 10; n < 13; ++n) {
                piece.Post([&posted, n] { posted.push_back(n); });
            }
        });
        QTRY_VERIFY(!work.IsBusy());
        QCOMPARE(arrived, (std::vector<int> { 0, 1, 2 }));
        QCOMPARE(posted, (std::vector<int> { 10, 11, 12 }));
    }

    // Stop tells the piece under way, drops those not begun and everything
    // they would hand back; the next piece runs as usual.
    void aStoppedPieceHandsNothingBack()
    {
        OffGuiWork work;
        std::atomic<bool> started { false };
        std::atomic<bool> sawStop { false };
        std::atomic<bool> queuedRan { false };
        int answers = 0;
        work.Run<int>(
            [&started, &sawStop](const OffGuiWork::Piece& piece) {
                started = true;
                sawStop = WaitForStop(piece);
                piece.Post([] { QFAIL("a stopped piece handed something back"); });
                return 1;
            },
            [&answers](int) { ++answers; });
        work.Run([&queuedRan](const OffGuiWork::Piece&) { queuedRan = true; });
        QTRY_VERIFY(started);
        work.Stop();
        QVERIFY(!work.IsBusy());
        QTRY_VERIFY(sawStop);
        std::optional<int> next;
        work.Run<int>([](const OffGuiWork::Piece&) { return 3; }, [&next](int value) { next = value; });
        QTRY_VERIFY(next.has_value());
        QCOMPARE(*next, 3);
        QCOMPARE(answers, 0);
        QVERIFY(!queuedRan);
    }

    // A piece that ended before the Stop, whose deliveries have not arrived
    // yet (the GUI thread was busy), hands nothing back after it either: a
    // scan started again must not be followed by the list of the one before.
    void aPieceThatEndedBeforeTheStopHandsNothingBackAfterIt()
    {
        OffGuiWork work;
        int posted = 0;
        int answers = 0;
        work.Run<int>(
            [&posted](const OffGuiWork::Piece& piece) {
                piece.Post([&posted] { ++posted; });
                return 1;
            },
            [&answers](int) { ++answers; });
        // The next piece has begun: the first has ended, its deliveries wait
        // for this thread's event loop.
        std::atomic<bool> nextStarted { false };
        work.Run([&nextStarted](const OffGuiWork::Piece& piece) {
            nextStarted = true;
            WaitForStop(piece);
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!nextStarted && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QVERIFY(nextStarted);
        work.StopAndWait();
        QCoreApplication::processEvents();
        QCOMPARE(posted, 0);
        QCOMPARE(answers, 0);
    }

    // StopAndWait returns once the piece under way has ended.
    void stopAndWaitReturnsOnceThePieceHasEnded()
    {
        OffGuiWork work;
        std::atomic<bool> started { false };
        std::atomic<bool> ended { false };
        work.Run([&](const OffGuiWork::Piece& piece) {
            started = true;
            WaitForStop(piece);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ended = true;
        });
        QTRY_VERIFY(started);
        work.StopAndWait();
        QVERIFY(ended);
    }

    // Going while its piece waits stops the piece and waits for it; its result
    // never comes. (A piece not yet begun is dropped.)
    void goingStopsThePieceAndWaitsForIt()
    {
        std::atomic<bool> started { false };
        std::atomic<bool> ended { false };
        bool answered = false;
        {
            OffGuiWork work;
            work.Run<int>(
                [&started, &ended](const OffGuiWork::Piece& piece) {
                    started = true;
                    WaitForStop(piece);
                    ended = true;
                    return 1;
                },
                [&answered](int) { answered = true; });
            QTRY_VERIFY(started);
        }
        QVERIFY(ended);
        QCoreApplication::processEvents();
        QVERIFY(!answered);
    }

    // One that leaves its pieces running goes at once; they run to their end,
    // those not begun too, and hand nothing back.
    void leavingThePiecesRunningGoesAtOnce()
    {
        auto release = std::make_shared<std::atomic<bool>>(false);
        auto ran = std::make_shared<std::atomic<int>>(0);
        bool answered = false;
        {
            OffGuiWork work(OffGuiWork::AtEnd::LeaveRunning);
            work.Run<int>(
                [release, ran](const OffGuiWork::Piece&) {
                    while (!*release) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    ++*ran;
                    return 1;
                },
                [&answered](int) { answered = true; });
            work.Run([ran](const OffGuiWork::Piece&) { ++*ran; });
        }
        *release = true;
        QTRY_COMPARE(ran->load(), 2);
        QCoreApplication::processEvents();
        QVERIFY(!answered);
    }

    // A piece that throws (a fault of ours) ends without a result; the work
    // goes on.
    void aPieceThatThrowsEndsWithoutAResult()
    {
        OffGuiWork work;
        bool answered = false;
        work.Run<int>([](const OffGuiWork::Piece&) -> int { throw std::runtime_error("a fault"); },
            [&answered](int) { answered = true; });
        std::optional<int> next;
        work.Run<int>([](const OffGuiWork::Piece&) { return 2; }, [&next](int value) { next = value; });
        QTRY_VERIFY(!work.IsBusy());
        QVERIFY(!answered);
        QCOMPARE(next, std::optional<int>(2));
    }
};

QTEST_GUILESS_MAIN(OffGuiWorkTest)
#include "tst_off_gui_work.moc"
