// What the windows say of the web service's answers, and which of its links
// the program follows.
#include <QtTest>

#include <mivo_networking_http/networking/NetworkApiInterface.h>

#include <string>

#include "WebServiceAnswers.h"

using mivo::networking::NetworkApiInterface;
using mivo::networking::RequestResultBase;
using mivo::qt::WebServiceAnswers;

// Data-driven Qt tests of three static functions of WebServiceAnswers: FailureText turns a failed
// result into a sentence, Unreached says whether the request failed before reaching the service,
// and LinkProblem judges a link against the service's base address.
class WebServiceAnswersTest : public QObject {
    Q_OBJECT

private slots:
    void aFailureSaysWhatTheServiceAnswered_data()
    {
        // The rows below stream their values in this column order (code, message, said, status),
        // so a new row must keep it.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("status");
        // What came back is said with its HTTP status and the service's words.
        QTest::newRow("HTTP 503 with its message")
            << NetworkApiInterface::API_SERVER_ERROR << QStringLiteral("Down for repairs")
            << QStringLiteral("The web service answered with a server error (HTTP 503): Down for repairs.")
            << 503;
        // An empty message ends the sentence right after the status, with no colon.
        QTest::newRow("HTTP 404 without one")
            << NetworkApiInterface::API_NOT_FOUND << QString()
            << QStringLiteral("The web service answered with \"not found\" (HTTP 404).") << 404;
        // Same code and message as the first row but status 0, so the "(HTTP 503)" part is left
        // out.
        QTest::newRow("server error with its message")
            << NetworkApiInterface::API_SERVER_ERROR << QStringLiteral("Down for repairs")
            << QStringLiteral("The web service answered with a server error: Down for repairs.") << 0;
        QTest::newRow("server error without one")
            << NetworkApiInterface::API_SERVER_ERROR << QString()
            << QStringLiteral("The web service answered with a server error.") << 0;
        QTest::newRow("credentials refused")
            << NetworkApiInterface::API_UNAUTHORIZED << QStringLiteral("The show's token was not accepted.")
            << QStringLiteral("The web service answered with a refusal of the show's credentials: The show's "
                              "token was not accepted.")
            << 0;
        QTest::newRow("not found") << NetworkApiInterface::API_NOT_FOUND << QString()
                                   << QStringLiteral("The web service answered with \"not found\".") << 0;
        QTest::newRow("no answer") << NetworkApiInterface::API_NETWORK_ERROR << QString()
                                   << QStringLiteral("No answer came from the web service.") << 0;
        // For a network error, the client's own message stands in for the stock sentence, and a
        // closing full stop is added.
        QTest::newRow("no answer, the client says why")
            << NetworkApiInterface::API_NETWORK_ERROR
            << QStringLiteral("The web service did not answer within 30 s")
            << QStringLiteral("The web service did not answer within 30 s.") << 0;
        QTest::newRow("no address") << NetworkApiInterface::API_NO_SERVICE << QString()
                                    << QStringLiteral("No web-service address is set for this show.") << 0;
        QTest::newRow("an answer that does not read")
            << NetworkApiInterface::API_BAD_ANSWER << QString()
            << QStringLiteral("The web service sent an answer this program cannot read.") << 0;
        QTest::newRow("stopped") << NetworkApiInterface::API_CANCELLED << QString()
                                 << QStringLiteral("The request to the web service was stopped.") << 0;
        // Outside text stays one plain line: no break splits the message, no
        // override turns it round.
        QTest::newRow("lines and an override")
            << NetworkApiInterface::API_SERVER_ERROR << QStringLiteral("one\ntwo\r\n\u202Ethree\tfour")
            << QStringLiteral("The web service answered with a server error: one two three four.") << 0;
    }

    void aFailureSaysWhatTheServiceAnswered()
    {
        // QFETCH needs the same names and types as the addColumn calls above, or the test aborts.
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, said);
        QFETCH(int, status);
        // An empty QString becomes an empty std::string, which FailureText must treat as no
        // message at all.
        RequestResultBase result(code, message.toStdString());
        // The second argument is true only for rows that carry a status, so status-0 rows look
        // like results without an HTTP status.
        result.SetExchange(status, status != 0);
        QCOMPARE(QString::fromStdString(WebServiceAnswers::FailureText(result)), said);
    }

    // Only a request that never reached the service puts the blame on the way
    // to it: not one the service took and then left unanswered.
    void onlyARequestThatNeverArrivedIsBlamedOnTheNetwork()
    {
        // No SetExchange call here, so Unreached has only the error code and message to go on.
        RequestResultBase refused(
            NetworkApiInterface::API_NETWORK_ERROR, "The web service refused the connection.");
        QVERIFY(WebServiceAnswers::Unreached(refused));
        RequestResultBase stalled(
            NetworkApiInterface::API_NETWORK_ERROR, "The web service did not answer within 30 s.");
        // Same error code as above, but the exchange flag is true with status 0: the service took
        // the request and never answered, so it is not blamed on the network.
        stalled.SetExchange(0, true);
        QVERIFY(!WebServiceAnswers::Unreached(stalled));
        // The empty braces give an empty message; the HTTP 500 alone must clear Unreached.
        RequestResultBase failed(NetworkApiInterface::API_SERVER_ERROR, {});
        failed.SetExchange(500, true);
        QVERIFY(!WebServiceAnswers::Unreached(failed));
    }

    // A message the size of a page is cut to what a window shows whole.
    void aLongMessageIsCut()
    {
        // A 100000-character message is far beyond what a window shows.
        const std::string text = WebServiceAnswers::FailureText(
            RequestResultBase(NetworkApiInterface::API_SERVER_ERROR, std::string(100000, 'x')));
        // The limit is checked in QChars. QVERIFY2 prints the whole text if the check fails.
        QVERIFY2(QString::fromStdString(text).size() < 400, text.c_str());
        // The text must end in the ellipsis U+2026, so no full stop follows the cut.
        QVERIFY(QString::fromStdString(text).endsWith(QChar(u'…')));
    }

    // An empty problem string means the link is accepted; otherwise it holds the phrase
    // LinkProblem should return.
    void onlyLinksBelowTheServiceAreFollowed_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("problem");
        // The base ends without a slash, so "below" means under the /api path of that scheme, host
        // and port.
        const QString base = QStringLiteral("https://service.example/api");
        QTest::newRow("below") << base << QStringLiteral("shows/x/logs/1.2/content") << QString();
        QTest::newRow("below, the whole address")
            << base << QStringLiteral("https://service.example/api/shows/x/c") << QString();
        QTest::newRow("another host") << base << QStringLiteral("https://elsewhere.example/x")
                                      << QStringLiteral("leads to another host");
        // A scheme-relative link takes the base's scheme but names its own host, so it is still
        // refused.
        QTest::newRow("another host, no scheme")
            << base << QStringLiteral("//elsewhere.example/x") << QStringLiteral("leads to another host");
        // A different port, scheme or added user part all count as "another host", just like a
        // different name.
        QTest::newRow("another port") << base << QStringLiteral("https://service.example:8443/api/x")
                                      << QStringLiteral("leads to another host");
        QTest::newRow("plain http") << base << QStringLiteral("http://service.example/api/x")
                                    << QStringLiteral("leads to another host");
        QTest::newRow("a user") << base << QStringLiteral("https://someone@service.example/api/x")
                                << QStringLiteral("leads to another host");
        QTest::newRow("climbs") << base << QStringLiteral("../x") << QStringLiteral("holds \"../\"");
        QTest::newRow("climbs and comes back")
            << base << QStringLiteral("shows/../shows/x") << QStringLiteral("holds \"../\"");
        // Percent-encoded dots in either case must be caught as "../" too.
        QTest::newRow("climbs, encoded")
            << base << QStringLiteral("shows/%2e%2e/%2E%2E/x") << QStringLiteral("holds \"../\"");
        // An encoded backslash is treated like a slash, so "..%5C" climbs as well.
        QTest::newRow("climbs, encoded backslash")
            << base << QStringLiteral("shows%5C..%5C..%5Cx") << QStringLiteral("holds \"../\"");
        // A raw backslash is rejected as an invalid link rather than read as a climb.
        QTest::newRow("a raw backslash")
            << base << QStringLiteral("shows\\..\\x") << QStringLiteral("is not a valid link");
        // A path from the host's root stays on the host but leaves /api.
        QTest::newRow("from the host's root") << base << QStringLiteral("/other/x")
                                              << QStringLiteral("leads outside the web service's address");
        QTest::newRow("empty") << base << QString() << QStringLiteral("is not a valid link");
    }

    void onlyLinksBelowTheServiceAreFollowed()
    {
        QFETCH(QString, base);
        QFETCH(QString, link);
        QFETCH(QString, problem);
        // LinkProblem returns a std::string; the empty string means no problem.
        QCOMPARE(
            QString::fromStdString(WebServiceAnswers::LinkProblem(base.toStdString(), link.toStdString())),
            problem);
    }
};

// Builds a main that runs the tests under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(WebServiceAnswersTest)
#include "tst_web_service_answers.moc"
