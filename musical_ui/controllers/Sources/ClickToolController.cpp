/*
 * Runs the click tool window. A click covers a region from an In bar and beat to an Out bar and
 * beat, and it carries a click count picked from the values the player offers for that region.
 * Opening the window, for a new click or an existing one, fills the inputs, rebuilds the list of
 * counts and shows the window. The window's requests come back through the slots wired in
 * ConnectSignals, which create a CL::Click or change the edited one through the base class.
 */
#include "ClickToolController.h"

#include <CL/Click.h>
#include <mivo_player_core/Interface.h>

#include <QVariantList>

#include <algorithm>
#include <exception>
#include <iostream>

namespace mivo::qt {

ClickToolController::ClickToolController(
    QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController, QObject* parent)
    : EditToolController(engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/ClickTool.qml")), editController,
        std::move(player), CL::Click::kCode, parent, false)
{
}

void ClickToolController::ConnectSignals()
{
    // The SIGNAL and SLOT texts must match the QML and slot signatures exactly, or Qt does not
    // make the connection at run time.
    ConnectWindowSignal(SIGNAL(changeClickRequest(QString, int, QString, int, int)),
        SLOT(onClickChangeRequest(QString, int, QString, int, int)));
    ConnectWindowSignal(SIGNAL(createClickRequest(QString, int, QString, int, int)),
        SLOT(onClickCreationRequest(QString, int, QString, int, int)));
    ConnectBeatRequests();
    ConnectWindowSignal(SIGNAL(updateAvailableClicks()), SLOT(updateClicksModel()));
    ConnectWindowSignal(SIGNAL(clickToolClosing()), SLOT(onClickToolClosing()));
}

// Reads the four position inputs straight from the window, so the counts follow what is typed now.
// A missing player or input gives an empty list. A player exception is written to standard error
// and also gives an empty list.
std::vector<int> ClickToolController::GetClickChoices() const
{
    QObject* inBar = FindWindowChild("inBarInput");
    QObject* inBeat = FindWindowChild("inBeatInput");
    QObject* outBar = FindWindowChild("outBarInput");
    QObject* outBeat = FindWindowChild("outBeatInput");
    if (!player || inBar == nullptr || inBeat == nullptr || outBar == nullptr || outBeat == nullptr) {
        return {};
    }
    // The bar goes through as the raw QVariant, while the beat text is turned into an int. Text
    // that is not a number becomes 0.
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
    // Rebuilding the list always resets the selection to its first entry. An edit must therefore
    // call SelectClickCount afterwards to pick the event's own count.
    SetWindowProperty("clickCountIndex", 0);
}

// If the player does not offer this count for the current region, the index stays where
// updateClicksModel put it, on the first entry.
void ClickToolController::SelectClickCount(int count)
{
    const std::vector<int> choices = GetClickChoices();
    const auto found = std::find(choices.begin(), choices.end(), count);
    if (found != choices.end()) {
        SetWindowProperty("clickCountIndex", static_cast<int>(found - choices.begin()));
    }
}

void ClickToolController::onClickButtonClicked(TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    if (GetQmlObject() == nullptr) {
        return;
    }
    // The inputs are filled before updateClicksModel, because it reads them back to ask the player
    // for counts.
    SetBarInputs(startBarsBeats, endBarsBeats);
    SetBeatInputs(startBarsBeats, endBarsBeats);
    updateClicksModel();
    ShowWindow();
}

void ClickToolController::onClickCreationRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, int count)
{
    if (!MayEdit(false)) {
        return;
    }
    // The start and end ticks come from the typed positions. The window's event id and the chosen
    // count go into the new event.
    const auto [start, end] = RegionTicks(startBar, startBeat, endBar, endBeat);
    AddEvent(CL::Click(start, end, WindowEventId(), count));
}

void ClickToolController::onClickEdit(cmn::MivoEvent* mivoEvent)
{
    // BeginEdit gets false here. When it refuses, the window is neither filled nor shown.
    if (!BeginEdit(mivoEvent, false)) {
        return;
    }
    // The order matters: the list must exist before the event's count can be selected in it.
    updateClicksModel();
    SelectClickCount(mivoEvent->int_value());
    ShowWindow();
}

void ClickToolController::onClickChangeRequest(
    QString startBar, int startBeat, QString endBar, int endBeat, int count)
{
    ChangeStartEndAndInt(startBar, startBeat, endBar, endBeat, count);
}

void ClickToolController::onClickToolClosing()
{
    emit clickToolClosing();
}

} // namespace mivo::qt
