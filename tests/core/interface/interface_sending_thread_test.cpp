// The demo show played by the real player on a real clock through every kind of
// edit, an attacca, mixer changes, fades, seeks, tempo and transposition changes
// and caesuras, while what the engine's sending thread does that a real-time
// thread must not (allocate, take a lock) is counted on that thread alone.

#include "InterfaceTestShow.h"

#include <ThreadProbe.h>

#include <mivo_core/CL/Caesura.h>
#include <mivo_core/CL/Click.h>
#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/CL/Fermata.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/Osc.h>
#include <mivo_core/CL/Repeat.h>
#include <mivo_core/CL/TempoScale.h>
#include <mivo_core/CL/Transpose.h>
#include <mivo_core/CL/Vamp.h>
#include <mivo_midi/MidiOutput.h>
#include <mivo_midi/RecorderSink.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace interface_test;
using mivo_midi::test::ThreadProbe;
using namespace std::chrono_literals;

namespace {

std::thread::id SendingThreadOf(const mivo_midi::MidiOutput& output)
{
    for (int i = 0; i < 2000 && output.GetSendingThreadId() == std::thread::id(); ++i) {
        std::this_thread::sleep_for(1ms);
    }
    return output.GetSendingThreadId();
}

// Every kind of edit in the song, at quarters of its length (on beats).
void AddEveryEditKind(mivo::Bellwyn2Interface& player, const std::string& song)
{
    const unsigned int length = player.GetSongLength(song);
    auto at = [length](unsigned int eighths) { return (length / 8 * eighths) / 480 * 480; };
    CL::Editor& editor = *player.GetChangeLogEditor();
    editor.SelectSongLogForEditing(song);
    editor.AddEvent(CL::Marker(at(1), "E1", "Letter A"));
    editor.AddEvent(CL::Vamp(at(1), at(1) + 1920, "V1", 2));
    editor.AddEvent(CL::Repeat(at(2), at(2) + 1920, "R1", 1));
    editor.AddEvent(CL::Click(at(2), at(3), "L1", 1));
    editor.AddEvent(CL::TempoScale(at(3), at(4), "D1", 1.25));
    editor.AddEvent(CL::Transpose(at(4), at(5), "C1", 2));
    editor.AddEvent(CL::Caesura(at(5), "N1", 0));
    editor.AddEvent(CL::Osc(at(5) + 480, "S1", CL::OscProperties("/cue/1/go", "NETWORK0")));
    editor.AddEvent(CL::Fermata(at(6), at(6) + 1920, "M1", 0));
    editor.AddEvent(CL::Cut(at(7), at(7) + 960, "B1", 0));
    player.LoadNewChangeLog();
}

TEST(InterfaceSendingThread, TheSendingThreadNeitherAllocatesNorLocksThroughAWholeRehearsal)
{
    TempFolder temp;
    const std::string folder = CopyDemoShow(temp);
    if (folder.empty()) {
        GTEST_SKIP() << "this build has no demo show";
    }
    auto player = MakeRealTimePlayer(folder);
    mivo_midi::MidiOutput& output = player->GetMidiOutput();
    ASSERT_TRUE(output.HasSendingThread());
    const auto songs = player->GetSongNamesBySongNumber();
    ASSERT_GE(songs.size(), 2u);
    const std::string first = songs.begin()->first;
    const std::string second = std::next(songs.begin())->first;
    AddEveryEditKind(*player, first);
    player->SetAttacca(first, 1);
    player->LoadSong(first);
    const bool watched = ThreadProbe::Watch(SendingThreadOf(output));
    if (ThreadProbe::Available()) {
        ASSERT_TRUE(watched) << "the sending thread was not found: nothing would be counted";
    }

    const unsigned int length = player->GetSongLength(first);
    const auto tracks = player->GetTrackNamesByTrackId();
    ASSERT_FALSE(tracks.empty());
    const unsigned short track = tracks.begin()->first;
    // Through each eighth of the song with its edit, changing what is heard on the way.
    for (unsigned int eighth = 0; eighth < 8; ++eighth) {
        SCOPED_TRACE(eighth);
        player->Seek(length / 8 * eighth / 480 * 480);
        player->Play();
        std::this_thread::sleep_for(250ms);
        player->SetTrackVolume(track, static_cast<std::uint8_t>(60 + eighth * 5));
        player->SetTrackIsMuted(track, eighth % 2 == 0);
        player->SetTrackIsSoloed(track, eighth % 3 == 0);
        // The mixer window's solo: every other track muted by it, or heard again.
        for (const auto& [other, name] : tracks) {
            if (other != track) {
                player->SetTrackIsMutedByOtherSolo(other, eighth % 3 == 0);
            }
        }
        player->SetClickVolume(static_cast<std::uint8_t>(eighth % 2 == 0 ? 40 : 127));
        std::this_thread::sleep_for(50ms);
        player->SetTrackIsMuted(track, eighth % 2 != 0);
        if (eighth % 4 == 3) {
            player->ResetMixerToDefaultSettings(); // the whole mix at once
        }
        player->SetTempoScale(eighth % 2 == 0 ? 1.2 : 0.9);
        player->SetTransposition(static_cast<int>(eighth % 3) - 1);
        std::this_thread::sleep_for(150ms);
        if (player->GetIsPaused()) {
            player->Continue(); // stopped at the caesura
        }
        player->FlowControlExit(); // out of the vamp
        player->FadeTo([] {}, 0.1F, 50.0F);
        std::this_thread::sleep_for(200ms);
        player->CancelFade();
        player->Pause();
        player->Continue();
        std::this_thread::sleep_for(100ms);
        player->Stop();
    }
    // Into the next song without a break.
    player->SetTempoScale(1.0);
    player->LoadSong(first);
    player->Seek(length > 960 ? length - 960 : 0);
    player->Play();
    for (int i = 0; i < 300 && player->GetCurrentSongNumber() != second; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(player->GetCurrentSongNumber(), second);
    std::this_thread::sleep_for(300ms);
    player->Fade([] {}, 0.1F);
    std::this_thread::sleep_for(300ms);
    player->Stop();
    EXPECT_TRUE(output.WaitUntilIdle());
    ThreadProbe::Unwatch();

    EXPECT_GT(output.GetRecorder()->GetCount(), 100u);
    if (!ThreadProbe::Available()) {
        GTEST_SKIP() << "no allocation and lock probe in this build";
    }
    EXPECT_EQ(ThreadProbe::Allocations(), 0u);
    EXPECT_EQ(ThreadProbe::Locks(), 0u);
    EXPECT_EQ(ThreadProbe::PageFaults(), 0);
    player->Shutdown();
}

} // namespace
