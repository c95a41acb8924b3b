/*
 * Checks the two views of a song's changelog: panel events and markers. Panel events are owned
 * copies of every edit except markers, in tick order. Markers are pointers into the changelog
 * itself. Mixed builds one song with events added out of order, including an inverted vamp and a
 * caesura for the sibling product. The AllSongs tests map both views over each song of a show,
 * keyed in byte order.
 */
#include "QueriesFixture.h"

#include <mivo_player_core/queries/Markers.h>
#include <mivo_player_core/queries/PanelEvents.h>

#include <kit/Path.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>

#include <gtest/gtest.h>

using namespace mivo_ext::queries;

namespace {

// Collects the ids of owned events, as the panel query returns them.
std::vector<std::string> Ids(const std::vector<std::unique_ptr<cmn::MivoEvent>>& events)
{
    std::vector<std::string> ids;
    for (const auto& e : events) {
        ids.push_back(e->EventId());
    }
    return ids;
}

// The same for lists of raw pointers, const or not, such as the markers; for a vector of
// unique_ptr the non-template overload above is chosen.
template <typename Pointer> std::vector<std::string> Ids(const std::vector<Pointer>& events)
{
    std::vector<std::string> ids;
    for (const auto* e : events) {
        ids.push_back(e->EventId());
    }
    return ids;
}

// Song 1 holds one event of most kinds, a caesura for the sibling product only
// and markers out of order.
CL::ChangeLog Mixed()
{
    CL::ChangeLog changelog;
    CL::SongLog& log = changelog.GetOrAddSongLog("1");
    // Markers go in out of tick order, and two share tick 3840, so the queries have to sort them.
    log.Add(std::make_unique<CL::Marker>(3840, "MARKER3", "Chorus"));
    log.Add(std::make_unique<CL::Cut>(1920, 3840, "CUT2", 0));
    log.Add(std::make_unique<CL::Marker>(0, "MARKER1", "Top"));
    auto caesura = std::make_unique<CL::Caesura>(2400, "CAESURA2", 0);
    // A target of 2 marks the caesura for the sibling product only, yet the panel still lists it.
    caesura->SetVersionTarget(2);
    log.Add(std::move(caesura));
    log.Add(std::make_unique<CL::Osc>(960, "OSC1", CL::OscProperties("/cue/1/go", "NETWORK0")));
    log.Add(std::make_unique<CL::Vamp>(5760, 3840, "VAMP4", 0)); // inverted: listed as it is
    log.Add(std::make_unique<CL::Marker>(3840, "MARKER3B", "Also here"));
    return changelog;
}

TEST(PanelEvents, EveryEditButTheMarkersInTickOrder)
{
    const CL::ChangeLog changelog = Mixed();
    const auto events = GetChangeLogPanelEvents(changelog, "1");
    // Events come in start-tick order: OSC1 at 960, CUT2 at 1920, CAESURA2 at 2400, VAMP4 at 5760.
    // VAMP4 keeps its inverted start as stored.
    EXPECT_EQ(Ids(events), (std::vector<std::string> { "OSC1", "CUT2", "CAESURA2", "VAMP4" }));
}

TEST(PanelEvents, AreCopiesThatOutliveTheChangelog)
{
    auto changelog = std::make_unique<CL::ChangeLog>(Mixed());
    const cmn::MivoEvent* stored = changelog->FindSongLog("1")->FindEvent(CL::Caesura::kCode, "CAESURA2");
    auto events = GetChangeLogPanelEvents(*changelog, "1");
    ASSERT_EQ(events.size(), 4u);
    // A different address with an equal value shows the panel event is a copy, and it keeps its
    // version target.
    EXPECT_NE(events[2].get(), stored);
    EXPECT_EQ(*events[2], *stored);
    EXPECT_EQ(events[2]->VersionTarget(), 2);
    changelog.reset();
    EXPECT_EQ(events[1]->code(), CL::Cut::kCode);
    EXPECT_EQ(events[1]->end(), 3840u);
}

TEST(PanelEvents, ASongWithoutEditsHasNone)
{
    // Mixed has no log for song 2, and both queries return an empty list for it.
    EXPECT_TRUE(GetChangeLogPanelEvents(Mixed(), "2").empty());
    EXPECT_TRUE(GetMarkers(Mixed(), "2").empty());
}

TEST(Markers, InTickOrderPointingIntoTheChangelog)
{
    CL::ChangeLog changelog = Mixed();
    const std::vector<cmn::MivoEvent*> markers = GetMarkers(changelog, "1");
    // MARKER3 and MARKER3B share tick 3840 and come in the order they were added.
    EXPECT_EQ(Ids(markers), (std::vector<std::string> { "MARKER1", "MARKER3", "MARKER3B" }));
    CL::SongLog& log = *changelog.FindSongLog("1");
    // The list points at the stored events themselves, so a change made through it lands in the
    // changelog.
    EXPECT_EQ(markers[1], log.FindEvent(CL::Marker::kCode, "MARKER3"));

    const CL::ChangeLog& readOnly = changelog;
    // The const overload returns the same addresses as const pointers.
    const std::vector<const cmn::MivoEvent*> same = GetMarkers(readOnly, "1");
    EXPECT_EQ(same, (std::vector<const cmn::MivoEvent*>(markers.begin(), markers.end())));
}

TEST(AllSongs, EverySongOfTheShowInByteOrderOthersLeftOut)
{
    CL::ChangeLog changelog = Mixed();
    // Song 99 has edits but is not in the show, so it is left out of both maps.
    changelog.GetOrAddSongLog("99").Add(std::make_unique<CL::Cut>(0, 480, "CUT1", 0));
    const auto show = queries_test::MakeShow({ { "1" }, { "2" }, { "10" } });

    const EventsBySong events = GetChangeLogPanelEventsForAllSongs(changelog, show);
    std::vector<std::string> songs;
    for (const auto& [number, list] : events) {
        songs.push_back(number);
    }
    // Keys sort as strings, byte by byte, so "10" comes between "1" and "2".
    EXPECT_EQ(songs, (std::vector<std::string> { "1", "10", "2" }));
    EXPECT_EQ(Ids(events.at("1")), (std::vector<std::string> { "OSC1", "CUT2", "CAESURA2", "VAMP4" }));
    // A song of the show without edits still gets an entry, holding an empty list.
    EXPECT_TRUE(events.at("2").empty());

    const EventsBySong markers = GetMarkersForAllSongs(changelog, show);
    EXPECT_EQ(markers.size(), 3u);
    EXPECT_EQ(Ids(markers.at("1")), (std::vector<std::string> { "MARKER1", "MARKER3", "MARKER3B" }));
    EXPECT_TRUE(markers.at("10").empty());
}

TEST(AllSongs, TheDemoShowsFirstSongListsItsEditsAndItsMarker)
{
    if (queries_test::DemoShowFolder().empty()) {
        GTEST_SKIP() << "this build has no demo show";
    }
    const std::string folder = queries_test::DemoShowFolder();
    const auto show = mivo_midi::ShowDataReader::Read(folder);
    const CL::ChangeLog changelog(
        kit::path::Join(folder, "Lantern Street-1.0.logdata"), kit::path::Join(folder, "show.key"));
    const EventsBySong events = GetChangeLogPanelEventsForAllSongs(changelog, show);
    const EventsBySong markers = GetMarkersForAllSongs(changelog, show);
    // The demo changelog covers four songs, and their keys again sort as strings.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events.begin()->first, "1");
    EXPECT_EQ(std::next(events.begin())->first, "10");
    EXPECT_EQ(
        Ids(events.at("1")), (std::vector<std::string> { "VAMP3", "REPEAT4", "CUT5", "TEMPO6", "CAESURA7" }));
    EXPECT_EQ(Ids(markers.at("1")), (std::vector<std::string> { "MARKER2" }));
    EXPECT_EQ(markers.at("1").front()->value(), "Verse");
}

} // namespace
