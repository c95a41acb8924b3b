// The bridge from incoming OSC commands to the loaded show's player, on a
// recording player over a show written by the test.

#include "OscTestShow.h"

#include <MivoOscCallbacks.h>
#include <OscMessage.h>
#include <OscServer.h>
#include <OscUdpClient.h>

#include <mivo_core/CL/Caesura.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/Vamp.h>
#include <mivo_player_core/Interface.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using mivo::MivoOscCallbacks;

namespace {

// With 480 ticks a quarter in 4/4 a bar is 1920 ticks, so the vamp spans bar 2 (1920 to 3840) and
// the caesura sits at the start of bar 4 (3 × 1920 = 5760), all before the song end of 15360.
constexpr unsigned int kVampStart = 1920;
constexpr unsigned int kVampEnd = 3840;
constexpr unsigned int kCaesuraTick = 5760;

// Each test gets a fresh show "My Show!" with songs 1, 2 and 3, a still player on it, and a bridge
// for that show name; song 1 is loaded and the player sits at tick 0 even while playing, so tick
// checks are exact.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = osc_test::WriteShow(temp, "My Show!", { "1", "2", "3" });
        player = osc_test::MakeStillPlayer(folder);
        bridge = std::make_unique<MivoOscCallbacks>(player, "My Show!");
    }

    // Puts a vamp, a caesura and a marker into song 1's change log; LoadNewChangeLog makes the
    // player take them up, and without it the bridge would find no events.
    void AddEvents()
    {
        CL::Editor& editor = *player->GetChangeLogEditor();
        editor.SelectSongLogForEditing("1");
        editor.AddEvent(CL::Vamp(kVampStart, kVampEnd, "V1", 2));
        editor.AddEvent(CL::Caesura(kCaesuraTick, "N1", 0));
        editor.AddEvent(CL::Marker(960, "E1", "Letter A"));
        player->LoadNewChangeLog();
    }

    // Members are destroyed in reverse order, so the bridge goes first, then the player (shut down
    // by its deleter), and the temp folder last, after nothing uses the show any more.
    interface_test::TempFolder temp;
    std::string folder;
    std::shared_ptr<Interface> player;
    std::unique_ptr<MivoOscCallbacks> bridge;
};

TEST_F(Bridge, AddressesTheLoadedShowByItsOscSafeName)
{
    struct Case {
        std::string show;
        bool target;
    };
    // An empty show name targets any show; of the names tried, only the lowercase form with the
    // space as an underscore matches, not the show's own name.
    const std::vector<Case> cases { { "", true }, { "my_show!", true }, { "My Show!", false },
        { "my_show", false }, { "my show!", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show);
        EXPECT_EQ(bridge->IsTargetShow(c.show), c.target);
    }
    // What the processor asks before a volume, which carries neither.
    EXPECT_TRUE(bridge->Addresses("my_show!", "1"));
    EXPECT_FALSE(bridge->Addresses("other", ""));
    EXPECT_FALSE(bridge->Addresses("", "3"));
    player->Play();
    // The show's display name is not its OSC name, so this stop is ignored and the player keeps
    // playing.
    bridge->OnStop("My Show!", "");
    EXPECT_TRUE(player->GetIsPlaying());
    bridge->OnStop("my_show!", "");
    EXPECT_TRUE(player->IsStopped());
}

TEST_F(Bridge, CommandsForAnotherSongAreIgnored)
{
    // Only commands naming the loaded song "1", or no song, reach the player.
    player->Play();
    bridge->OnStop("", "3");
    EXPECT_TRUE(player->GetIsPlaying());
    bridge->OnPause("", "2");
    EXPECT_TRUE(player->GetIsPlaying());
    bridge->OnStop("", "1");
    EXPECT_TRUE(player->IsStopped());
}

TEST_F(Bridge, PlaysTheCurrentSongAgain)
{
    // Each OnPlay that sets the player playing emits one replay request, whether it resumes from
    // playing or from paused.
    QSignalSpy replays(bridge.get(), &MivoOscCallbacks::RequestPlayQueudOscEvents);
    player->Play();
    bridge->OnPlay("", "");
    EXPECT_TRUE(player->GetIsPlaying());
    EXPECT_EQ(player->GetCurrentSongNumber(), "1");
    EXPECT_EQ(replays.count(), 1);
    player->Pause(false);
    bridge->OnPlay("", "1");
    EXPECT_TRUE(player->GetIsPlaying());
    EXPECT_EQ(replays.count(), 2);
}

TEST_F(Bridge, LoadsAndPlaysAnotherSong)
{
    QSignalSpy replays(bridge.get(), &MivoOscCallbacks::RequestPlayQueudOscEvents);
    // A named song other than the loaded one is loaded first and then played, again with one
    // replay request.
    bridge->OnPlay("my_show!", "3");
    EXPECT_EQ(player->GetCurrentSongNumber(), "3");
    EXPECT_TRUE(player->GetIsPlaying());
    EXPECT_EQ(replays.count(), 1);
}

TEST_F(Bridge, PlayOfAMissingSongReportsAndChangesNothing)
{
    QSignalSpy replays(bridge.get(), &MivoOscCallbacks::RequestPlayQueudOscEvents);
    // The failure only shows up on stderr, so it is captured to check the message; song 1 stays
    // loaded and stopped, with no replay request.
    testing::internal::CaptureStderr();
    bridge->OnPlay("", "99");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        written.find("OSC was unable to load and play the specified song number: Song 99 does not exist."),
        std::string::npos)
        << written;
    EXPECT_EQ(player->GetCurrentSongNumber(), "1");
    EXPECT_TRUE(player->IsStopped());
    EXPECT_EQ(replays.count(), 0);
}

TEST_F(Bridge, FadesAreAskedForInMillisecondsOfAtMostTenSeconds)
{
    QSignalSpy fades(bridge.get(), &MivoOscCallbacks::FadeRequested);
    QSignalSpy fadesTo(bridge.get(), &MivoOscCallbacks::FadeToRequested);
    struct Case {
        float seconds;
        float milliseconds;
    };
    // Seconds become milliseconds capped at 10000: 30 s gives 10000, 0.25 s gives 250, and exactly
    // 10 s gives 10000.
    for (const Case& c : std::vector<Case> { { 30.0F, 10000.0F }, { 0.25F, 250.0F }, { 10.0F, 10000.0F } }) {
        SCOPED_TRACE(c.seconds);
        bridge->OnFadeOut("", "", c.seconds);
        ASSERT_EQ(fades.count(), 1);
        EXPECT_FLOAT_EQ(fades.takeFirst().at(0).toFloat(), c.milliseconds);
    }
    // The fade-to signal carries the capped duration, then the target level and the flag
    // unchanged.
    bridge->OnFadeTo("", "", 30.0F, 0.5F, true);
    ASSERT_EQ(fadesTo.count(), 1);
    const QList<QVariant> args = fadesTo.takeFirst();
    EXPECT_FLOAT_EQ(args.at(0).toFloat(), 10000.0F);
    EXPECT_FLOAT_EQ(args.at(1).toFloat(), 0.5F);
    EXPECT_TRUE(args.at(2).toBool());
}

TEST_F(Bridge, AdjustsTheVolumeInDecibels)
{
    struct Case {
        float decibels;
        double expected;
    };
    // The adjustment scales the current volume by 10^(dB/20): from 0.5, +6 dB gives 0.5 × 1.9953 ≈
    // 0.9976, -120 dB gives 0.5 × 10^-6, and 0 dB leaves 0.5; the tolerance is 0.1 % of each
    // expected value.
    for (const Case& c : std::vector<Case> { { 6.0F, 0.9976 }, { -120.0F, 0.0000005 }, { 0.0F, 0.5 } }) {
        SCOPED_TRACE(c.decibels);
        player->SetVolume(0.5);
        bridge->OnAdjustVolume("", "", c.decibels);
        EXPECT_NEAR(player->GetVolume(), c.expected, c.expected * 1e-3);
    }
    // Unlike the adjustment, this sets the volume outright.
    bridge->OnSetVolume(0.25F);
    EXPECT_DOUBLE_EQ(player->GetVolume(), 0.25);
}

TEST_F(Bridge, PauseToggles)
{
    QSignalSpy replays(bridge.get(), &MivoOscCallbacks::RequestPlayQueudOscEvents);
    player->Play();
    // Pausing sends no replay request; only the second press, which resumes, does.
    bridge->OnPause("", "");
    EXPECT_TRUE(player->GetIsPaused());
    EXPECT_EQ(replays.count(), 0);
    bridge->OnPause("", "");
    EXPECT_TRUE(player->GetIsPlaying());
    EXPECT_EQ(replays.count(), 1);
}

TEST_F(Bridge, SignalsWhatTheMainWindowOwns)
{
    QSignalSpy jumps(bridge.get(), &MivoOscCallbacks::PlayheadJumpRequested);
    QSignalSpy nextMarker(bridge.get(), &MivoOscCallbacks::NextMarkerRequested);
    QSignalSpy prevBar(bridge.get(), &MivoOscCallbacks::PrevBarRequested);
    // Moves backwards arrive as negative tick counts, so 240 back is signalled as -240.
    bridge->OnPlayheadForward("", "", 480);
    bridge->OnPlayheadBack("", "", 240);
    bridge->OnNextMarker("", "");
    bridge->OnPrevBar("", "");
    // This names song "2" while song 1 is loaded, so it is dropped and the next-marker count stays
    // at one.
    bridge->OnNextMarker("", "2");
    ASSERT_EQ(jumps.count(), 2);
    EXPECT_EQ(jumps.at(0).at(0).toInt(), 480);
    EXPECT_EQ(jumps.at(1).at(0).toInt(), -240);
    EXPECT_EQ(nextMarker.count(), 1);
    EXPECT_EQ(prevBar.count(), 1);
}

TEST_F(Bridge, EventGoActsOnVampsAndCaesurasOnly)
{
    AddEvents();
    QSignalSpy replays(bridge.get(), &MivoOscCallbacks::RequestPlayQueudOscEvents);

    // A marker or an unknown id does nothing.
    bridge->OnEventGo("", "", "E1");
    bridge->OnEventGo("", "", "X9");
    EXPECT_EQ(player->GetTickIndex(), 0U);
    EXPECT_TRUE(player->IsStopped());

    // Outside the vamp: to its end, paused.
    player->Play();
    // The still clock keeps the player at tick 0, before the vamp, so the go jumps to the vamp end
    // (3840) and stops.
    bridge->OnEventGo("", "", "V1");
    EXPECT_EQ(player->GetTickIndex(), kVampEnd);
    EXPECT_FALSE(player->GetIsPlaying());

    // Inside the vamp: continues, no replay.
    bridge->OnEventGo("", "", "V1");
    EXPECT_TRUE(player->GetIsPlaying());
    EXPECT_EQ(replays.count(), 0);

    // A caesura elsewhere: to the caesura.
    bridge->OnEventGo("", "", "N1");
    EXPECT_EQ(player->GetTickIndex(), kCaesuraTick);
    EXPECT_FALSE(player->GetIsPlaying());

    // At the caesura: continues and replays the queued cues.
    bridge->OnEventGo("", "", "N1");
    EXPECT_TRUE(player->GetIsPlaying());
    EXPECT_EQ(replays.count(), 1);
}

TEST_F(Bridge, AJumpPastTheAudioEndContinuesOnlyIntoAnAttaccaSong)
{
    QSignalSpy replays(bridge.get(), &MivoOscCallbacks::RequestPlayQueudOscEvents);
    // Song 1 ends at tick 15360; a seek there moves on to song 2 but leaves it stopped while song
    // 2 has no attacca set.
    bridge->SeekToEventTick(osc_test::kSongEnd);
    EXPECT_EQ(player->GetCurrentSongNumber(), "2");
    EXPECT_FALSE(player->GetIsPlaying());
    EXPECT_EQ(replays.count(), 0);

    player->SetAttacca("2", 1);
    // With song 2 set to attacca, the same seek loads song 3, plays it and asks for one replay.
    bridge->SeekToEventTick(osc_test::kSongEnd);
    EXPECT_EQ(player->GetCurrentSongNumber(), "3");
    EXPECT_TRUE(player->GetIsPlaying());
    EXPECT_EQ(replays.count(), 1);
}

TEST_F(Bridge, EveryMessageLightsTheLamp)
{
    QSignalSpy lamp(bridge.get(), &MivoOscCallbacks::Notification);
    const QByteArray datagram = mivo::osc::OscUdpClient::BuildDatagram(QStringLiteral("/mivo/stop"));
    // The message is built from a command line as the UDP client would send it, then given to the
    // bridge directly without a socket.
    bridge->OnMessage(mivo::osc::OscMessage(datagram.constData(), static_cast<std::size_t>(datagram.size())));
    EXPECT_EQ(lamp.count(), 1);
}

// A UDP port nothing listens on just now.
int FreePort()
{
    // The probe socket closes on return, so another program could take the port before the server
    // binds it.
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

TEST_F(Bridge, SongPlayOverUdpLoadsAndPlaysTheSong)
{
    const int port = FreePort();
    // The server takes ownership of the handler, but the spy keeps watching it through the raw
    // pointer it was given, which stays valid while the server lives.
    auto handler = std::make_unique<MivoOscCallbacks>(player, "My Show!");
    QSignalSpy lamp(handler.get(), &MivoOscCallbacks::Notification);
    mivo::osc::OscServer server(port, std::move(handler), QHostAddress(QHostAddress::LocalHost));

    mivo::osc::OscUdpClient client;
    ASSERT_TRUE(
        client.Send(QStringLiteral("/mivo/song/3/play"), QHostAddress(QHostAddress::LocalHost), port));
    // Pumps the event loop for up to 20 seconds so the server can read the datagram; one
    // Notification shows that exactly one message arrived.
    const QDeadlineTimer limit(20000);
    while (player->GetCurrentSongNumber() != "3" && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(player->GetCurrentSongNumber(), "3");
    EXPECT_TRUE(player->GetIsPlaying());
    EXPECT_EQ(lamp.count(), 1);
}

} // namespace
