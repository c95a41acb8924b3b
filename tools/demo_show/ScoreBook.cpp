/*
 * Turns each composed song into a list of bars, then deals those bars out onto pages. The bars
 * come from runs of equal labels in the beat grid. Each bar carries meter, key and tempo text
 * where one of them starts on its first beat, plus the soprano and bass note-ons that fall inside
 * it. LayOut numbers pages across all songs in the order given and rebuilds each song's info.pages
 * from scratch.
 */
#include "ScoreBook.h"

#include <mivo_core/Keys/Keys.h>

#include <cmath>

namespace mivo::demo {
namespace {

// Keeps note-ons in the half-open range [from, to), so a note on the next bar's first tick belongs
// only to that bar. Note-offs and lengths are dropped, and the order follows the track's event
// order.
std::vector<PageBar::Note> NotesIn(
    const mivo_midi::StandardMidiFile::Track& track, std::uint32_t from, std::uint32_t to)
{
    std::vector<PageBar::Note> notes;
    for (const auto& event : track.events) {
        if (event.IsNoteOn() && event.tick >= from && event.tick < to) {
            notes.push_back({ event.tick, event.Note() });
        }
    }
    return notes;
}

// The song's bars in order, each from its run of beats in the grid.
std::vector<PageBar> Bars(const ComposedSong& song)
{
    std::vector<PageBar> bars;
    for (std::size_t i = 0; i < song.grid.size(); ++i) {
        const TL::BarsBeats& beat = song.grid[i];
        // A bar starts wherever the label changes from the previous beat. For example, beats
        // labelled "1","1","1","1","2" open bar "2" at the fifth beat.
        if (bars.empty() || bars.back().label != beat.bar_number()) {
            PageBar bar;
            bar.label = beat.bar_number();
            bar.startTick = beat.tick;
            // A bar whose first beat is not a downbeat is a pickup; ScoreBook and the renderer
            // both give it special room.
            bar.pickup = !beat.IsDownbeat();
            const TL::Meter& meter = song.timeline.MeterAt(beat.tick);
            bar.numerator = meter.numerator;
            bar.denominator = meter.denominator;
            // The meter text appears only on the bar where that meter begins, not on every bar in
            // it.
            if (meter.tick == beat.tick) {
                bar.meterText = std::to_string(meter.numerator) + "/" + std::to_string(meter.denominator);
            }
            for (const TL::Key& key : song.timeline.GetKeys()) {
                if (key.tick == beat.tick) {
                    bar.keyText = "Key: " + Keys::keyNameFromSig(key.sharpsFlats, key.minor);
                }
            }
            for (const TL::Tempo& tempo : song.timeline.GetTempos()) {
                if (tempo.tick == beat.tick) {
                    // The tempo is rounded to whole beats per minute, so 95.6 shows as "Tempo 96".
                    bar.tempoText = "Tempo " + std::to_string(std::lround(tempo.bpm(24)));
                }
            }
            // A bar's end is only known when the next bar starts, so the previous bar is closed
            // here.
            if (!bars.empty()) {
                bars.back().endTick = beat.tick;
            }
            bars.push_back(bar);
        }
    }
    if (!bars.empty()) {
        bars.back().endTick = song.endTick;
    }
    // Notes are gathered only after every end tick is set, because NotesIn needs both bounds.
    for (PageBar& bar : bars) {
        bar.upper = NotesIn(song.midi.tracks[kSoprano], bar.startTick, bar.endTick);
        bar.lower = NotesIn(song.midi.tracks[kBass], bar.startTick, bar.endTick);
    }
    return bars;
}

} // namespace

std::vector<ScorePage> ScoreBook::LayOut(
    std::vector<ComposedSong>& songs, const std::string& showName, int barsPerPage)
{
    std::vector<ScorePage> pages;
    for (ComposedSong& song : songs) {
        const std::vector<PageBar> bars = Bars(song);
        // Cleared so a repeated layout does not append duplicate page entries; a song with no bars
        // ends up with none.
        song.info.pages.clear();
        std::size_t next = 0;
        while (next < bars.size()) {
            ScorePage page;
            page.showName = showName;
            page.songNumber = song.plan.number;
            page.songTitle = song.plan.title;
            page.firstPageOfSong = next == 0;
            // Page numbers run across the whole show, so song two's first page follows song one's
            // last.
            page.pageNumber = static_cast<unsigned>(pages.size() + 1);
            // A pickup shares the first page with the first full bars.
            const std::size_t count = static_cast<std::size_t>(barsPerPage) + (bars[next].pickup ? 1 : 0);
            for (std::size_t i = next; i < bars.size() && i < next + count; ++i) {
                page.bars.push_back(bars[i]);
            }
            next += page.bars.size();
            page.lastPageOfSong = next == bars.size();
            song.info.pages.push_back(
                { page.pageNumber, page.firstPageOfSong ? 0u : page.bars.front().startTick });
            pages.push_back(std::move(page));
        }
    }
    return pages;
}

} // namespace mivo::demo
