// A show-control desk drives the rehearsal over OSC (a product with OSC remote
// control; this one has none): what it asks for is what the window shows.
#include "ScenarioFlows.h"
#include "ScenarioRig.h"

#include "EditToolController.h"
#include "MivoOscCallbacks.h"
#include "MusicalMainController.h"
#include "OscTestDatagram.h"
#include "OscTestFlood.h"
#include "QmlController.h"

#include <OscProcessor.h>
#include <OscServer.h>

#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/NetworkPath.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_player_core/Interface.h>

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

#include <cmath>

using scenario::Rig;
using scenario::RigOptions;

namespace {

RigOptions WithOsc()
{
    RigOptions options;
    options.osc = true;
    return options;
}

// A lighting desk on this machine that takes the show's cues.
class Desk {
public:
    Desk() { socket.bind(QHostAddress::LocalHost, 0); }
    int Port() const { return socket.localPort(); }
    // What arrived within `limitMs`, in order.
    QList<QByteArray> Heard(int limitMs = 2000)
    {
        QDeadlineTimer limit(limitMs);
        while (!limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            socket.waitForReadyRead(20);
        }
        QList<QByteArray> heard;
        while (socket.hasPendingDatagrams()) {
            heard.append(socket.receiveDatagram().data());
        }
        return heard;
    }

private:
    QUdpSocket socket;
};

// The OSC cues of the current song as the changelog holds them.
QStringList SavedCues(Rig& rig)
{
    QStringList cues;
    for (const auto& event : rig.Player().GetChangeLogPanelEvents()) {
        if (event->code() == static_cast<unsigned char>('S')) {
            cues.append(QString::fromStdString(event->osc_properties().Message));
        }
    }
    return cues;
}

} // namespace

// "/mivo/fadeto -6 1" while playing: a second later the banner's level meter
// stands 6 dB down (a gain of about 0.5) and stays there.
SCENARIO_FLOW(fadeToFromTheDeskEndsAtTheLevelAsked)
{
    Rig rig(WithOsc());
    QVERIFY(rig.Press("playButton"));
    QVERIFY(rig.AdvanceSeconds(0.5));
    QCOMPARE(rig.Shown("volumeLevelPercent").toDouble(), 1.0);

    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/fadeto -6 1")));
    QVERIFY(rig.AdvanceSeconds(1.5));
    QTRY_VERIFY2(std::abs(rig.Shown("volumeLevelPercent").toDouble() - 0.501) < 0.01,
        qPrintable(rig.Shown("volumeLevelPercent").toString()));
    QVERIFY(rig.AdvanceSeconds(1.0));
    QVERIFY(rig.Player().GetIsPlaying());
    QVERIFY(std::abs(rig.Player().GetVolume() - 0.501) < 0.01);
}

// A desk that floods the port (a stuck button, a runaway cue list) must not
// leave the window deaf: once the flood is heard out, the next command works.
SCENARIO_FLOW(theDeskIsStillHeardAfterAFlood)
{
    Rig rig(WithOsc());
    const mivo::osc::OscServer* server = rig.Controller().GetOscServer();
    QVERIFY(server != nullptr);
    const quint16 port = server->GetPort();
    // "/mivo/rewind": a command the window does not know; it only says so.
    osc_test::FloodWhileServing(port, QStringLiteral("/mivo/rewind"), 20000);
    // What the flood left waiting is heard out first.
    QSignalSpy heard(
        dynamic_cast<mivo::MivoOscCallbacks*>(server->GetHandler()), &mivo::MivoOscCallbacks::Notification);
    do {
        heard.clear();
        QTest::qWait(300);
    } while (!heard.isEmpty());

    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("1|1"));
    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/nextbar")));
    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("2|1"));
}

// A cue typed with blanks and a tab before its address (the window takes it as
// it is) reaches the desk with that address and its argument; one that does not
// begin with an address is refused in the window, with a message.
SCENARIO_FLOW(aCueTypedWithBlanksBeforeItsAddressReachesTheDesk)
{
    Rig rig(WithOsc());
    Desk desk;
    rig.Player().GetChangeLogEditor()->UpdateNetworks(
        { CL::NetworkPath("Lights", "NETWORK0", "127.0.0.1", desk.Port(), false) });
    const unsigned cueTick = rig.TickOf("2", 1);

    // The message windows as they open (the rig's list would reach windows a
    // later one has replaced).
    QStringList messages;
    QObject listening;
    QObject::connect(&rig.Controller(), &mivo::qt::MusicalMainController::controllerCreated, &listening,
        [&messages](const QString& name, QObject* made) {
            auto* dialog = qobject_cast<mivo::qt::QmlController*>(made);
            if (name == QLatin1String("Dialog") && dialog != nullptr && dialog->GetQmlObject() != nullptr) {
                messages.append(dialog->GetQmlObject()->property("title").toString() + QStringLiteral(": ")
                    + dialog->GetQmlObject()->property("text").toString());
            }
        });

    struct Typed {
        QString text;
        bool taken;
    };
    for (const Typed& typed :
        { Typed { QStringLiteral("cue/y 2"), false }, Typed { QStringLiteral("  \t/cue/x 1"), true } }) {
        rig.SelectOnTimeline(cueTick, cueTick);
        QVERIFY(rig.Press(QStringLiteral("edit_osc")));
        QObject* tool = rig.Tool(QStringLiteral("OscTool"))->GetQmlObject();
        QVERIFY(tool != nullptr);
        tool->setProperty("strValue", typed.text); // typed in
        tool->setProperty("networkCurrentIndex", 0);
        messages.clear();
        QVERIFY(rig.Press(tool, QStringLiteral("okButton")));
        rig.Settle();
        if (typed.taken) {
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        } else {
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.front().startsWith(QStringLiteral("Edit Failed: "))
                    && messages.front().contains(QStringLiteral("must begin with an OSC address")),
                qPrintable(messages.front()));
        }
    }
    QCOMPARE(SavedCues(rig), QStringList { QStringLiteral("  \t/cue/x 1") });

    QVERIFY(rig.Press(QStringLiteral("playButton")));
    QVERIFY(rig.AdvanceSeconds(4.0));
    QCOMPARE(
        desk.Heard(), QList<QByteArray> { QByteArray::fromStdString(osc_test::Datagram("/cue/x", { 1 })) });
}

// A desk sets the volume of the show and song its address names, as every other
// command does: not another show's, not song 10's while song 1 plays.
SCENARIO_FLOW(aDeskSetsTheVolumeOfItsOwnShowAndSongOnly)
{
    Rig rig(WithOsc());
    QVERIFY(rig.Press("playButton"));
    QVERIFY(rig.AdvanceSeconds(0.5));
    QCOMPARE(rig.Player().GetCurrentSongNumber(), std::string("1"));
    const QString ours
        = QString::fromStdString(mivo::osc::MakeOscSafeName(rig.Controller().GetShowName().toStdString()));

    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/show/other/volume -40")));
    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/song/10/volume -30")));
    QVERIFY(rig.AdvanceSeconds(0.5));
    QCOMPARE(rig.Shown("volumeLevelPercent").toDouble(), 1.0);
    QCOMPARE(rig.Player().GetVolume(), 1.0);

    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/show/%1/song/1/volume -20").arg(ours)));
    QVERIFY(rig.AdvanceSeconds(0.5));
    QTRY_VERIFY2(std::abs(rig.Shown("volumeLevelPercent").toDouble() - 0.1) < 0.001,
        qPrintable(rig.Shown("volumeLevelPercent").toString()));

    // Without an argument: 0 dB, for this show only.
    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/show/other/volume")));
    QVERIFY(std::abs(rig.Player().GetVolume() - 0.1) < 0.001);
    QVERIFY(rig.SendOsc(QStringLiteral("/mivo/volume")));
    QVERIFY(rig.AdvanceSeconds(0.5));
    QTRY_COMPARE(rig.Shown("volumeLevelPercent").toDouble(), 1.0);
}

// Peers send type tags besides int32, float32 and string: "/mivo/play" with a
// true (as a desk's button does) plays, and a level sent as a float64 is taken.
SCENARIO_FLOW(aPeersPlayWithATrueAndAFloat64LevelAreTaken)
{
    Rig rig(WithOsc());
    QCOMPARE(rig.ShownBarBeat(), QStringLiteral("1|1"));
    QVERIFY(rig.SendOscDatagram(
        QByteArray::fromStdString(osc_test::Datagram("/mivo/play", { osc_test::Tag { 'T' } }))));
    QVERIFY(rig.AdvanceSeconds(2.5));
    QVERIFY(rig.Player().GetIsPlaying());
    QVERIFY2(rig.ShownBarBeat() != QStringLiteral("1|1"), qPrintable(rig.ShownBarBeat()));

    QVERIFY(rig.SendOscDatagram(QByteArray::fromStdString(osc_test::Datagram("/mivo/volume", { -20.0 }))));
    QVERIFY(rig.AdvanceSeconds(0.5));
    QTRY_VERIFY2(std::abs(rig.Shown("volumeLevelPercent").toDouble() - 0.1) < 0.001,
        qPrintable(rig.Shown("volumeLevelPercent").toString()));
}
