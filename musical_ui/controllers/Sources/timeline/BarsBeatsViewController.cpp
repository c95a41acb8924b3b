#include "BarsBeatsViewController.h"

#include "BarController.h"
#include "BarsBeatsEventSequence.h"
#include "EditModel.h"
#include "ShowManager.h"

#include <mivo_player_core/Interface.h>

#include <QQuickItem>
#include <QVariant>

#include <string>

namespace mivo::qt {

BarsBeatsViewController::BarsBeatsViewController(QObject* barsRegion, QQmlEngine* engine,
    double ticksPerPixel, EditModel* editModel, bool showAudioRegions)
    : engine(engine)
    , barsRegion(barsRegion)
    , editModel(editModel)
    , ticksPerPixel(ticksPerPixel)
    , showAudioRegions(showAudioRegions)
{
    if (barsRegion != nullptr) {
        audioFadeBox = barsRegion->property("audioFadeBoxControl").value<QObject*>();
    }
}

BarsBeatsViewController::~BarsBeatsViewController() = default;

void BarsBeatsViewController::Rebuild()
{
    if (editModel == nullptr || editModel->showManager == nullptr) {
        return;
    }
    SongGrid grid;
    grid.length = editModel->showManager->GetSongLength(editModel->songNumber);
    grid.barsBeats = editModel->barsBeats;
    grid.audioEnd = editModel->GetSongAudioEndTick();
    if (const std::shared_ptr<Interface> player = editModel->showManager->GetPlayer()) {
        grid.startTick = player->GetCurrentStartTickIndex();
    }
    Rebuild(grid);
}

void BarsBeatsViewController::AddLine(const std::string& label, std::uint32_t tick, bool isBar, int& z)
{
    auto line = std::make_unique<BarController>(
        label, static_cast<int>(tick / ticksPerPixel), isBar, scale, engine, barsRegion, &viewPool);
    line->SetZ(z);
    --z;
    lines.push_back(std::move(line));
}

bool BarsBeatsViewController::SongGrid::operator==(const SongGrid& other) const
{
    return length == other.length && barsBeats == other.barsBeats && audioEnd == other.audioEnd
        && startTick == other.startTick;
}

void BarsBeatsViewController::Rebuild(const SongGrid& grid)
{
    // Every edit clears the timeline twice; a long song has thousands of lines,
    // and they change only with the grid. The grid held here keeps its sequence
    // alive, so an equal pointer is the same sequence.
    if (!lines.empty() && grid == built) {
        return;
    }
    built = grid;
    // The new lines take the old ones' views where they can.
    for (const auto& line : lines) {
        line->ReleaseView();
    }
    lines.clear();
    int z = 0;
    if (grid.barsBeats != nullptr) {
        const BarsBeatsEventSequence& sequence = *grid.barsBeats;
        for (std::size_t b = 0; b < sequence.GetBarCount(); ++b) {
            const TL::BarRecord bar = sequence.GetBar(b);
            if (bar.GetTick() < grid.length) {
                AddLine(bar.GetName(), bar.GetTick(), true, z);
                // A bar that does not open on its downbeat is a pickup.
                lines.back()->SetIsPickup(bar.GetBeatCount() > 0 && bar.GetBeatLabel(0) != "1");
            }
            // Position 0 is the downbeat, which the bar line draws.
            for (std::size_t position = 1; position < bar.GetBeatCount(); ++position) {
                const std::string& label = bar.GetBeatLabel(position);
                const std::uint32_t tick = bar.GetBeatTick(label);
                if (tick < grid.length) {
                    AddLine(label, tick, false, z);
                }
            }
        }
    }
    auto end = std::make_unique<BarController>(std::string(), static_cast<int>(grid.length / ticksPerPixel),
        true, scale, engine, barsRegion, &viewPool);
    end->SetZ(z);
    end->SetIsEndBar(true);
    lines.push_back(std::move(end));

    double fadeWidth = 0;
    double fadePos = 0;
    double outWidth = 0;
    double outPos = 0;
    if (grid.audioEnd >= grid.length && showAudioRegions) {
        fadeWidth = grid.audioEnd - grid.length;
        fadePos = grid.length;
    } else {
        // Negative when the audio ends after the song: then no box shows.
        outWidth = static_cast<std::int32_t>(grid.length - grid.audioEnd);
        outPos = grid.audioEnd;
    }
    if (barsRegion != nullptr) {
        barsRegion->setProperty("audioFadeRegionWidth", fadeWidth / ticksPerPixel);
        barsRegion->setProperty("audioFadeRegionPos", fadePos / ticksPerPixel);
        if (auto* box = qobject_cast<QQuickItem*>(audioFadeBox)) {
            box->setZ(z - 1);
        }
        barsRegion->setProperty("audioOutRegionWidth", outWidth / ticksPerPixel);
        barsRegion->setProperty("audioOutRegionPos", outPos / ticksPerPixel);
        barsRegion->setProperty("audioInRegionWidth", grid.startTick / ticksPerPixel);
        barsRegion->setProperty("audioInRegionPos", 0);
    }
    UpdateLabels(true);
    ShowLinesInRange();
    // The old lines' views not used again go.
    viewPool.Clear();
}

void BarsBeatsViewController::SetViewScale(double value, bool immediate)
{
    if (value == scale) {
        return;
    }
    scale = value;
    for (const auto& line : lines) {
        line->SetViewScale(scale, immediate);
    }
    UpdateLabels(immediate);
    ShowLinesInRange();
}

void BarsBeatsViewController::ShowRange(double startUnit, double endUnit)
{
    rangeStart = startUnit;
    rangeEnd = endUnit;
    ShowLinesInRange();
}

void BarsBeatsViewController::ShowLinesInRange()
{
    TimelineItemController::ShowViewsWithin(lines, rangeStart, rangeEnd);
    viewPool.Trim(TimelineViewPool::kKeptBetweenMoves);
}

void BarsBeatsViewController::UpdateLabels(bool immediate)
{
    BarController* lastShown = nullptr;
    bool groupHidden = false;
    std::vector<BarController*> pending;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        BarController* line = lines[i].get();
        if (line->IsBar()) {
            // One beat label hidden by a beat hides every beat label of its bar;
            // otherwise each keeps what its placing gave it.
            for (BarController* beat : pending) {
                if (groupHidden) {
                    beat->SetShowLabel(false);
                }
            }
            pending.clear();
            groupHidden = false;
        } else {
            pending.push_back(line);
        }
        if (PlaceLine(line, i + 1 == lines.size(), immediate, lastShown)) {
            groupHidden = true;
        }
    }
}

bool BarsBeatsViewController::PlaceLine(
    BarController* line, bool isLast, bool immediate, BarController*& lastShown)
{
    if (lastShown == nullptr) {
        Show(line, immediate);
        lastShown = line;
        return false;
    }
    // A bar line keeps labelGap pixels clear of the last bar's label. Where a beat
    // is one of the two, only the labels must not run together: a label stands
    // kLabelInset pixels right of its line, and a line's right edge lies one
    // pixel past its label's end.
    const bool crowded = lastShown->IsBar() && line->IsBar()
        ? labelGap + lastShown->GetRightEdge() >= line->GetX()
        : lastShown->GetRightEdge() - 1 + kBeatLabelGap > line->GetX() + kLabelInset;
    if (!crowded) {
        Show(line, immediate);
        lastShown = line;
        return false;
    }
    if (isLast || (line->IsBar() && (!lastShown->IsBar() || lastShown->IsPickup()))) {
        Show(line, immediate);
        BarController* pushedOut = lastShown;
        lastShown = line;
        if (pushedOut->IsBar()) {
            Hide(pushedOut, immediate);
            return false;
        }
        return HideBeat(pushedOut, immediate);
    }
    if (line->IsBar()) {
        Hide(line, immediate);
        return false;
    }
    HideBeat(line, immediate);
    // A wide bar number ("128") covers only the first beat's label: the bar's
    // other beats keep theirs. A beat crowded by a beat hides them all.
    return !lastShown->IsBar();
}

void BarsBeatsViewController::Show(BarController* line, bool immediate)
{
    line->SetShowLabel(true);
    if (immediate) {
        // Below scale 1.0 beat lines stay hidden however much room they have, as
        // the fade-in keeps them.
        line->SetVisible(line->IsBar() || scale >= 1.0);
    } else {
        line->FadeIn();
    }
}

void BarsBeatsViewController::Hide(BarController* line, bool immediate)
{
    if (immediate) {
        line->SetVisible(false);
    } else {
        line->FadeOut();
    }
}

bool BarsBeatsViewController::HideBeat(BarController* line, bool immediate)
{
    line->SetShowLabel(false);
    if (scale >= 1.0) {
        if (immediate) {
            line->SetVisible(true);
        } else {
            line->FadeIn();
        }
    } else {
        Hide(line, immediate);
    }
    return true;
}

} // namespace mivo::qt
