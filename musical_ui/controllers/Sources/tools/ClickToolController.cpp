/*
 * Fills the click tool's resolution choices from the player for the region in the window's In and
 * Out inputs, and notes when the song has no click track. The window's updateAvailableClicks
 * signal refills the choices. Opening for an existing click refills them and then selects its
 * stored count. Player errors are printed to stderr and leave the choices empty or the note
 * hidden.
 */
#include "ClickToolController.h"

#include <mivo_player_core/Interface.h>

#include <QVariantList>

#include <algorithm>
#include <exception>
#include <iostream>

namespace mivo::qt {

ClickToolController::ClickToolController(
    QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController, QObject* parent)
    : RangeToolController(engine, std::move(player), editController, parent, RangeToolKind::kClick)
{
}

void ClickToolController::ConnectSignals()
{
    EditToolController::ConnectSignals();
    // The base connections come first, then the window's own signal for refilling the choices.
    ConnectWindowSignal(SIGNAL(updateAvailableClicks()), SLOT(updateClicksModel()));
}

std::vector<int> ClickToolController::GetClickChoices() const
{
    QObject* inBar = FindWindowChild("inBarInput");
    QObject* inBeat = FindWindowChild("inBeatInput");
    QObject* outBar = FindWindowChild("outBarInput");
    QObject* outBeat = FindWindowChild("outBeatInput");
    // A missing input or no player gives no choices.
    if (!player || inBar == nullptr || inBeat == nullptr || outBar == nullptr || outBeat == nullptr) {
        return {};
    }
    // Positions come from the inputs' displayed text. A beat text that is not a number reads as 0
    // through toInt.
    const std::uint32_t start
        = TickOf(inBar->property("displayText"), inBeat->property("displayText").toString().toInt());
    const std::uint32_t end
        = TickOf(outBar->property("displayText"), outBeat->property("displayText").toString().toInt());
    try {
        return player->GetClickValues(start, end);
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << '\n';
        return {};
    }
}

void ClickToolController::updateClicksModel()
{
    QVariantList choices;
    for (int value : GetClickChoices()) {
        choices.append(value);
    }
    SetWindowProperty("clickCountModel", choices);
    // Every refill chooses the first offered resolution.
    SetWindowProperty("clickCountIndex", 0);
}

void ClickToolController::SelectClickCount(int count)
{
    // The choices are asked of the player again, not read back from the window.
    const std::vector<int> choices = GetClickChoices();
    const auto found = std::find(choices.begin(), choices.end(), count);
    if (found != choices.end()) {
        SetWindowProperty("clickCountIndex", static_cast<int>(found - choices.begin()));
    }
}

void ClickToolController::ShowClickTrackNote()
{
    // hasClick starts true, so with no player or a failed query no note shows.
    bool hasClick = true;
    if (player) {
        try {
            hasClick = player->HasClickTrack(GetSongNumber());
        } catch (const std::exception& e) {
            std::cerr << "Error: " << e.what() << '\n';
        }
    }
    SetWindowProperty("toolNote",
        hasClick ? QString()
                 : QStringLiteral("Note: This song has no click track, so the click will not sound."));
}

void ClickToolController::OpenForNewEvent(const TL::BarsBeats& start, const TL::BarsBeats& end, UInt32)
{
    if (GetQmlObject() == nullptr) {
        return;
    }
    // The inputs must hold the new region before updateClicksModel, which reads the region from
    // them.
    SetBarInputs(start, end);
    SetBeatInputs(start, end);
    updateClicksModel();
    ShowClickTrackNote();
    ShowWindow();
}

void ClickToolController::OpenForEvent(cmn::MivoEvent* event, UInt32)
{
    // Nothing shows when BeginEdit refuses.
    if (!BeginEdit(event, false)) {
        return;
    }
    updateClicksModel();
    // Selected after the refill, which would otherwise reset the choice to the first resolution.
    SelectClickCount(event->int_value());
    ShowClickTrackNote();
    ShowWindow();
}

} // namespace mivo::qt
