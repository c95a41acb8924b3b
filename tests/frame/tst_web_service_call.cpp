// A request to the web service run off the GUI thread: its answer comes on the
// GUI thread, one request at a time, and a stopped request answers nothing.
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "WebServiceCall.h"

using mivo::qt::WebServiceCall;

namespace {

// Waits for the cancel flag as a stalled request does; true when it came.
bool WaitForCancel(const std::atomic<bool>& cancel)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!cancel && std::chrono::steady_clock::now() < end) {
        std::this_thread::yield();
    }
    return cancel;
}

} // namespace

class WebServiceCallTest : public QObject {
    Q_OBJECT

private slots:
    void theAnswerComesOnTheGuiThreadOnce()
    {
        WebServiceCall call;
        std::atomic<bool> ranElsewhere { false };
        const std::thread::id gui = std::this_thread::get_id();
        std::optional<int> answered;
        bool answeredOnGui = false;
        QVERIFY(call.Start<int>(
            [&ranElsewhere, gui](const std::atomic<bool>&) {
                ranElsewhere = std::this_thread::get_id() != gui;
                return 42;
            },
            [&](int value) {
                answered = value;
                answeredOnGui = std::this_thread::get_id() == gui;
            }));
        QVERIFY(call.IsBusy());
        QTRY_VERIFY(answered.has_value());
        QCOMPARE(*answered, 42);
        QVERIFY(ranElsewhere);
        QVERIFY(answeredOnGui);
        QVERIFY(!call.IsBusy());
    }

    // A second request while one waits is refused; once the first is stopped
    // it answers nothing and the next may start.
    void oneRequestAtATimeAndAStoppedOneAnswersNothing()
    {
        WebServiceCall call;
        std::atomic<bool> sawCancel { false };
        int answers = 0;
        QVERIFY(call.Start<int>(
            [&sawCancel](const std::atomic<bool>& cancel) {
                sawCancel = WaitForCancel(cancel);
                return 1;
            },
            [&answers](int) { ++answers; }));
        QVERIFY(!call.Start<int>([](const std::atomic<bool>&) { return 2; }, [&answers](int) { ++answers; }));
        call.Cancel();
        QVERIFY(!call.IsBusy());
        QTRY_VERIFY(sawCancel);
        std::optional<int> next;
        QVERIFY(call.Start<int>(
            [](const std::atomic<bool>&) { return 3; }, [&next](int value) { next = value; }));
        QTRY_VERIFY(next.has_value());
        QCOMPARE(*next, 3);
        QCOMPARE(answers, 0);
    }

    // Going while its request waits stops the request and waits for its thread;
    // the answer never comes.
    void goingStopsTheRequestAndDropsItsAnswer()
    {
        std::atomic<bool> sawCancel { false };
        bool answered = false;
        {
            WebServiceCall call;
            QVERIFY(call.Start<int>(
                [&sawCancel](const std::atomic<bool>& cancel) {
                    sawCancel = WaitForCancel(cancel);
                    return 1;
                },
                [&answered](int) { answered = true; }));
        }
        QVERIFY(sawCancel);
        QCoreApplication::processEvents();
        QVERIFY(!answered);
    }

    // A request that throws (a fault of ours) frees the call without an answer.
    void aRequestThatThrowsFreesTheCall()
    {
        WebServiceCall call;
        bool answered = false;
        QVERIFY(call.Start<int>([](const std::atomic<bool>&) -> int { throw std::runtime_error("a fault"); },
            [&answered](int) { answered = true; }));
        QTRY_VERIFY(!call.IsBusy());
        QVERIFY(!answered);
    }
};

QTEST_GUILESS_MAIN(WebServiceCallTest)
#include "tst_web_service_call.moc"
