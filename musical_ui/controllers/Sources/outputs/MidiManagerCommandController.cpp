/*
 * Drives one QML row of the MIDI manager. It keeps the command's status, channel and note, mirrors
 * them into the row's properties, and sends the binding to the player when the user changes a
 * part. Updates from the player go through SetCommandState_ inside SetInitializing_(true/false).
 * User edits arrive through the slots, which check ranges, set the member and call
 * SendMidiCommand_. Picker indices map to status values through CommandProcessor's allowed list.
 */
#include "MidiManagerCommandController.h"

#include "ShowManager.h"
#include "StringValueListModel.h"

#include <mivo_midi/midi_commands/CommandProcessor.h>
#include <mivo_midi/std_midi/StatusNames.h>
#include <mivo_player_core/Interface.h>

#include <QVariant>

#include <algorithm>
#include <iostream>

namespace mivo::qt {

namespace {

const QUrl kRowUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/MidiManagerCommand.qml"));

// A status with no entry in status_names is shown as "Status " followed by its number.
QString StatusName(int status)
{
    const auto it = std_midi::sb::status_names.find(status);
    if (it == std_midi::sb::status_names.end()) {
        return QStringLiteral("Status %1").arg(status);
    }
    return QString::fromStdString(it->second);
}

} // namespace

MidiManagerCommandController::MidiManagerCommandController(QQmlEngine* engine,
    std::shared_ptr<mivo::ShowManager> showManager, int commandId, const QString& commandName, bool learned,
    bool learning, int midiStatus, int channel, int note, QObject* parent)
    : QmlController(engine, kRowUrl, parent, true)
    , statusModel(std::make_unique<StringValueListModel>())
    , showManager(std::move(showManager))
    , commandId(commandId)
    , channel(channel)
    , note(note)
    , midiStatus(midiStatus)
{
    SetRowProperty_("commandName", commandName);
    for (int status : midi_commands::CommandProcessor::GetAllowedCommandStatuses()) {
        statusModel->append(StatusName(status), status);
    }
    // The status model is in place before the status index below is set into it.
    SetRowProperty_("midiStatusModel", QVariant::fromValue(static_cast<QObject*>(statusModel.get())));

    SetInitializing_(true);
    SetCommandState_(midiStatus, channel, note, learned, learning, true);
    SetInitializing_(false);

    if (QObject* row = GetQmlObject()) {
        connect(row, SIGNAL(learnClicked()), this, SLOT(onLearnClicked_()));
        connect(row, SIGNAL(midiStatusChanged(int)), this, SLOT(onMidiStatusChanged_(int)));
        connect(row, SIGNAL(noteChanged(int)), this, SLOT(onNoteChanged_(int)));
        connect(row, SIGNAL(channelChanged(int)), this, SLOT(onChannelChanged_(int)));
    }
}

MidiManagerCommandController::~MidiManagerCommandController() = default;

std::shared_ptr<Interface> MidiManagerCommandController::Player_() const
{
    return showManager ? showManager->GetPlayer() : nullptr;
}

void MidiManagerCommandController::SetRowProperty_(const char* name, const QVariant& value)
{
    if (QObject* row = GetQmlObject()) {
        row->setProperty(name, value);
    }
}

void MidiManagerCommandController::SetInitializing_(bool initializing)
{
    SetRowProperty_("initializing", initializing);
}

void MidiManagerCommandController::SetCommandState_(
    int status, int channel, int note, bool learned, bool learning, bool enabled)
{
    SetChannel_(channel);
    SetNote_(note);
    SetLearned_(learned);
    SetEnabled_(enabled);
    // SetLearning_ runs after SetEnabled_, so enabledCommand ends as the opposite of learning,
    // whatever enabled was.
    SetLearning_(learning);
    SetMidiStatus_(status);
}

void MidiManagerCommandController::ClearCommand_()
{
    SetInitializing_(true);
    // A value of -1 in each part marks it unset, and SendMidiCommand_ refuses to send an unset
    // part.
    SetCommandState_(-1, -1, -1, false, false, true);
    SetInitializing_(false);
}

void MidiManagerCommandController::SetChannel_(int value)
{
    SetRowProperty_("channelIndex", value);
    channel = value;
}

void MidiManagerCommandController::SetNote_(int value)
{
    SetRowProperty_("midiNoteIndex", value);
    note = value;
}

void MidiManagerCommandController::SetLearned_(bool learned)
{
    SetRowProperty_("learnedCommand", learned);
}

void MidiManagerCommandController::SetEnabled_(bool enabled)
{
    SetRowProperty_("enabledCommand", enabled);
}

void MidiManagerCommandController::SetLearning_(bool learning)
{
    // A learning row is disabled, so its pickers cannot change the binding while the player waits
    // for a message.
    SetRowProperty_("enabledCommand", !learning);
    SetRowProperty_("learningCommand", learning);
}

void MidiManagerCommandController::SetMidiStatus_(int status)
{
    SetRowProperty_("midiStatusIndex", StatusIndexOf_(status));
    midiStatus = status;
}

int MidiManagerCommandController::StatusIndexOf_(int status) const
{
    const std::vector<int> allowed = midi_commands::CommandProcessor::GetAllowedCommandStatuses();
    // Gives the position of status in the allowed list, or the list's size when the status is
    // absent. For the unset -1 with three allowed statuses, this gives 3.
    return static_cast<int>(std::find(allowed.begin(), allowed.end(), status) - allowed.begin());
}

void MidiManagerCommandController::onMidiStatusChanged_(int status)
{
    const std::vector<int> allowed = midi_commands::CommandProcessor::GetAllowedCommandStatuses();
    if (std::find(allowed.begin(), allowed.end(), status) == allowed.end()) {
        return; // not a status a command can be bound to
    }
    midiStatus = status;
    SendMidiCommand_();
}

void MidiManagerCommandController::onNoteChanged_(int value)
{
    if (value < 0 || value > 127) {
        return;
    }
    note = value;
    SendMidiCommand_();
}

void MidiManagerCommandController::onChannelChanged_(int value)
{
    if (value < 0 || value > 15) {
        return; // the picker's entries 1 to 16 are the channels 0 to 15
    }
    channel = value;
    SendMidiCommand_();
}

void MidiManagerCommandController::onLearnClicked_()
{
    SetLearning_(true);
    if (const std::shared_ptr<Interface> current = Player_()) {
        // Only the learning state changes here. The row leaves it when the manager calls
        // SetCommandState_ with learning false (MidiLearned) or ClearCommand_ (MidiUnlearned).
        current->LearnMidiCommand(static_cast<unsigned char>(commandId));
    }
}

void MidiManagerCommandController::SendMidiCommand_()
{
    // Each slot reaches this, so the binding goes out only once status, channel and note have all
    // been set. After ClearCommand_, all three must be chosen again.
    if (channel < 0 || note < 0 || midiStatus < 0) {
        return; // a part is still unset
    }
    if (const std::shared_ptr<Interface> current = Player_()) {
        // Before they reach these casts, the slots keep note within 0–127, channel within 0–15 and
        // status within the allowed list.
        current->SetMidiCommand(static_cast<unsigned char>(commandId), static_cast<unsigned char>(midiStatus),
            static_cast<unsigned char>(channel), static_cast<unsigned char>(note));
    }
}

} // namespace mivo::qt
