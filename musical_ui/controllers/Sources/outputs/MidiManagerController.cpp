/*
 * Builds the MIDI manager window with one MidiManagerCommandController per command the player
 * names, and keeps those rows in step with the player. SourceWork_ lists and opens sources off the
 * GUI thread with its own player reference, then applies the returned closure on the GUI thread.
 * Bindings reach the rows through ShowLearnedCommands_ after a source opens or changes, and
 * through MidiLearned and MidiUnlearned one at a time. Each update is wrapped in SetInitializing_
 * so rows send nothing back.
 */
#include "MidiManagerController.h"

#include "AppSettings.h"
#include "GuiThreadPoster.h"
#include "ShowManager.h"

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_player_core/Interface.h>

#include <QStringList>
#include <QVariant>

#include <iostream>

namespace mivo::qt {

namespace {

const QUrl kWindowUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/MidiManager.qml"));

QString Text(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

MidiManagerController::MidiManagerController(QQmlEngine* engine,
    std::shared_ptr<mivo::ShowManager> showManager, std::shared_ptr<mivo::AppSettings> settings,
    QObject* parent)
    : QmlController(engine, kWindowUrl, parent, true)
    , showManager(std::move(showManager))
    , settings(std::move(settings))
    , poster(std::make_shared<GuiThreadPoster>(this))
{
    // The player is used without a check: the show manager must have one when the window opens.
    const std::shared_ptr<Interface> current = Player_();
    QObject* window = GetQmlObject();
    // Without a window or column, the rows are still made, with no parent item.
    QObject* column = window != nullptr ? window->property("commandColumnObject").value<QObject*>() : nullptr;

    const auto names = current->GetCommandNames();
    const auto learned = current->GetLearnedCommands();
    for (const auto& [id, name] : names) {
        const auto it = learned.find(id);
        const bool isLearned = it != learned.end();
        // A command absent from the learned map gets -1 for status, channel and note, which its
        // row treats as unset.
        rows.push_back(std::make_unique<MidiManagerCommandController>(engine, this->showManager, id,
            Text(name), isLearned, current->IsMidiCommandLearning(id), isLearned ? it->second.status : -1,
            isLearned ? it->second.channel : -1, isLearned ? it->second.note : -1, column));
    }

    if (window != nullptr) {
        connect(window, SIGNAL(sourceSelected(int)), this, SLOT(onSourceSelected_(int)));
        // The lamp is set at once from the player's state. The callback registered next re-reads
        // it on the GUI thread through its own copy of poster.
        ShowSourceStatus_();
        // Said by the player as a MIDI input problem; the lamp follows here.
        notify::callbackDispatcher.AddCallback(this, notify::names::midiSourceClosed,
            [this, poster = poster](void*) { poster->Post([this] { ShowSourceStatus_(); }); });
        ListSources_();
    }
}

std::shared_ptr<Interface> MidiManagerController::Player_() const
{
    return showManager->GetPlayer();
}

MidiManagerController::~MidiManagerController()
{
    // The callbacks are removed first, so no new report is posted while the poster is being
    // detached.
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
    // A report on its way from the player's threads reaches this window no more.
    poster->Detach();
    // The rows' items live in the window's column: they go before the window.
    rows.clear();
}

void MidiManagerController::SourceWork_(std::function<std::function<void()>(Interface& player)> work)
{
    // The player is taken on the GUI thread when the work is queued. The work holds it for its
    // whole run, so the player stays alive even if the window closes meanwhile.
    sourceWork.Run<std::function<void()>>(
        [work = std::move(work), player = Player_()](const OffGuiWork::Piece&) { return work(*player); },
        [](std::function<void()> done) {
            if (done) {
                done();
            }
        });
}

void MidiManagerController::ListSources_()
{
    // This runs off the GUI thread and touches only the player it is given; the window is touched
    // only in the returned closure.
    SourceWork_([this](Interface& player) -> std::function<void()> {
        QStringList names;
        for (const mivo_midi::MidiEndPoint& source : player.GetMidiSources()) {
            names.append(Text(source.GetSourceName()));
        }
        bool openedFirst = false;
        if (!player.HasMidiSource() && !names.isEmpty()) {
            // A failed open is only logged. openedFirst then stays false, so the rows are not
            // refreshed.
            try {
                player.SetMidiSource(0);
                openedFirst = true;
            } catch (const std::exception& e) {
                std::cout << "Exception opening MIDI Source: " << e.what() << "\n";
            }
        }
        return [this, names, openedFirst] { ShowSources_(names, openedFirst); };
    });
}

void MidiManagerController::ShowSources_(const QStringList& names, bool openedFirst)
{
    QObject* window = GetQmlObject();
    if (window == nullptr) {
        return;
    }
    window->setProperty("sourceModel", names);
    const std::shared_ptr<Interface> current = Player_();
    // The selected index is read from the player here, on the GUI thread, after the work is done.
    // With no source open, the first entry is shown selected.
    if (current->HasMidiSource()) {
        const int index = current->GetConnectedSourceIndex();
        std::cout << "The MIDI source is already open and is index: " << index << "\n";
        window->setProperty("sourceIndex", index);
    } else if (!names.isEmpty()) {
        window->setProperty("sourceIndex", 0);
    }
    // openedFirst is true only when this listing opened source 0 itself.
    if (openedFirst) {
        // The source brings the commands kept for it in the show.
        ShowLearnedCommands_();
    }
    ShowSourceStatus_();
}

void MidiManagerController::ShowSourceStatus_()
{
    if (QObject* window = GetQmlObject()) {
        window->setProperty("sourceStatus", Player_()->HasMidiSource());
    }
}

void MidiManagerController::ShowLearnedCommands_()
{
    const std::shared_ptr<Interface> current = Player_();
    const auto learned = current->GetLearnedCommands();
    for (const auto& row : rows) {
        const auto id = static_cast<unsigned char>(row->GetCommandId());
        const auto it = learned.find(id);
        row->SetInitializing_(true);
        if (it != learned.end()) {
            row->SetCommandState_(it->second.status, it->second.channel, it->second.note, true,
                current->IsMidiCommandLearning(id), true);
        } else {
            // A command with no binding for this source is cleared, but its learning state is
            // still taken from the player.
            row->SetCommandState_(-1, -1, -1, false, current->IsMidiCommandLearning(id), true);
        }
        row->SetInitializing_(false);
    }
}

int MidiManagerController::FindCommandRow_(int commandId) const
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->GetCommandId() == commandId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void MidiManagerController::MidiLearned(int commandId, int midiStatus, int channel, int note)
{
    const int row = FindCommandRow_(commandId);
    if (row < 0) {
        return;
    }
    MidiManagerCommandController& command = *rows[static_cast<std::size_t>(row)];
    command.SetInitializing_(true);
    // A learned binding also ends learning, which re-enables the row.
    command.SetCommandState_(midiStatus, channel, note, true, false, true);
    command.SetInitializing_(false);
}

void MidiManagerController::MidiUnlearned(int commandId)
{
    const int row = FindCommandRow_(commandId);
    if (row < 0) {
        return;
    }
    rows[static_cast<std::size_t>(row)]->ClearCommand_();
}

void MidiManagerController::onSourceSelected_(int index)
{
    SourceWork_([this, index](Interface& player) -> std::function<void()> {
        bool changed = false;
        try {
            // The source is reopened only when none is open or another index was chosen, so
            // picking the open source again changes nothing.
            if (!player.HasMidiSource() || index != player.GetConnectedSourceIndex()) {
                std::cout << "MIDI source is being set to: " << index << "\n";
                // changed is set before the call, so a source that throws while opening still
                // refreshes the rows.
                changed = true;
                player.SetMidiSource(index);
            } else {
                std::cout << "MIDI source would have been set to " << index
                          << " but the MIDI source is already set to that value.\n";
            }
        } catch (const std::exception& e) {
            std::cout << "Exception opening MIDI Source: " << e.what() << "\n";
        }
        return [this, changed] {
            if (changed) {
                // Each source has its own commands.
                ShowLearnedCommands_();
            }
            ShowSourceStatus_();
        };
    });
}

} // namespace mivo::qt
